"""quorvex from Python, end to end, on a generated data set with known groups.

Selects adaptive neighbours, builds the neighbour graph, labels its
components, matches them to the known groups, follows shortest paths along
the graph from one point and accumulates a cluster-size histogram over
repeated clustering calls. Writes a picture of it all.

    PYTHONPATH=python /usr/bin/python3 examples/demo.py [--out build/demo.png]
"""

import argparse
import sys
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "python"))

import quorvex  # noqa: E402

SEED = 7
CENTRES = np.array([[0.0, 0.0], [4.2, 0.4], [1.8, 3.9], [5.8, 4.4]])
SIZES = [70, 55, 45, 30]
SPREAD = [0.8, 0.65, 0.6, 0.5]


def make_data(rng):
    points = np.concatenate([
        rng.normal(centre, spread, size=(size, 2))
        for centre, size, spread in zip(CENTRES, SIZES, SPREAD)])
    groups = np.repeat(np.arange(len(SIZES)), SIZES)
    return points, groups


def distance_matrix(points):
    return np.sqrt(((points[:, None, :] - points[None, :, :]) ** 2).sum(axis=-1))


def path_to(predecessors, node):
    """Node positions from the source to ``node``, following the predecessors."""
    path = [node]
    while predecessors[path[-1]] != quorvex.NO_PREDECESSOR:
        path.append(int(predecessors[path[-1]]))
    return path[::-1]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", type=Path, default=ROOT / "build" / "demo.png",
                        help="where to write the picture (default: build/demo.png)")
    parser.add_argument("--calls", type=int, default=40,
                        help="clustering calls to accumulate (default: 40)")
    args = parser.parse_args()

    rng = np.random.default_rng(SEED)
    points, groups = make_data(rng)
    n = len(points)
    distances = distance_matrix(points)
    print(f"quorvex {quorvex.__version__} demo (library {quorvex.library_version}): "
          f"{n} points in {len(SIZES)} known groups (seed {SEED}), library {quorvex.raw.path}")

    # 1. adaptive neighbours and the graph they span
    neighbours = quorvex.adaptive_neighbours(points, k_min=2, k_max=8, angle_limit=0.0)
    per_point = np.count_nonzero(neighbours >= 0, axis=1)
    graph = quorvex.neighbour_graph(neighbours, weights=distances)
    edges = graph.nnz // 2
    print(f"neighbours per point: {per_point.min()}..{per_point.max()} "
          f"(mean {per_point.mean():.2f}); graph edges: {edges}")

    # 2. components, matched to the known groups
    count, components = quorvex.components(graph)
    sizes = np.bincount(components)
    print(f"components: {count}, sizes {sorted(sizes.tolist(), reverse=True)}")
    match = quorvex.optimal_matching(components, groups)
    agree = quorvex.matched_agreement(components, groups, match)
    for c in range(count):
        g = match.get(c)
        share = np.count_nonzero((components == c) & (groups == g))
        where = f"group {g}" if g is not None else "no group"
        print(f"  component {c:2d} ({sizes[c]:3d} points) -> {where}: {share} agree")
    print(f"agreement with the known groups: {agree}/{n} ({100.0 * agree / n:.1f}%)")

    # 3. shortest paths along the graph from point 0
    source = 0
    dist, pred, hops = quorvex.shortest_paths(graph, source)
    reached = np.isfinite(dist)
    far = int(np.argmax(np.where(reached, dist, -1.0)))
    route = path_to(pred, far)
    print(f"shortest paths from point {source}: {np.count_nonzero(reached)} points reached; "
          f"farthest is point {far} at {dist[far]:.3f} over {hops[far]} edges "
          f"(straight line {distances[source, far]:.3f})")
    print(f"  route: {' -> '.join(map(str, route))}")

    # 4. cluster-size histogram accumulated over repeated clustering calls, each
    #    on its own random subset, its draws seeded from the demo's generator
    #    so that the whole demo is reproducible; far pairs are marked missing,
    #    so no cluster spans more than the radius
    subset = 60
    radius = 1.5
    histogram = np.zeros(subset, dtype=np.int32)
    for _ in range(args.calls):
        pick = np.sort(rng.choice(n, size=subset, replace=False))
        d = distances[np.ix_(pick, pick)]
        quorvex.cluster_size_histogram(d, max_distance=radius, counts=histogram, random_state=rng)
    clusters = int(histogram.sum())
    top = int(np.flatnonzero(histogram).max()) + 1
    print(f"clustering: {args.calls} calls on {subset}-point subsets, radius {radius}: "
          f"{clusters} clusters, sizes 1..{top}, most common size {int(np.argmax(histogram)) + 1}")
    assert (np.arange(1, subset + 1) * histogram).sum() == args.calls * subset

    note = f"{args.calls} calls on {subset}-point subsets, distances > {radius} missing"
    draw(args.out, points, groups, graph, components, source, route, reached, histogram,
         agree, n, count, note)
    print(f"wrote {args.out.resolve()}")


def draw(out, points, groups, graph, components, source, route, reached, histogram,
         agree, n, count, note):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    from matplotlib.collections import LineCollection

    fig, axes = plt.subplots(1, 3, figsize=(17, 5.6), gridspec_kw={"width_ratios": [1, 1, 0.9]})
    markers = "osD^v<>p"

    ax = axes[0]
    for g in range(groups.max() + 1):
        at = groups == g
        ax.scatter(points[at, 0], points[at, 1], s=18, marker=markers[g % len(markers)],
                   label=f"group {g}")
    ax.set_title("Generated points and their known groups")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.06), ncol=4, fontsize=8, frameon=False)
    ax.set_aspect("equal")

    ax = axes[1]
    colours = plt.get_cmap("tab10" if count <= 10 else "tab20")
    upper = graph.tocoo()
    i, j = upper.row[upper.row < upper.col], upper.col[upper.row < upper.col]
    segments = np.stack([points[i], points[j]], axis=1)
    ax.add_collection(LineCollection(segments, colors=colours(components[i] % colours.N),
                                     linewidths=0.8, alpha=0.7))
    ax.scatter(points[:, 0], points[:, 1], s=10, c=colours(components % colours.N),
               zorder=2)
    path = points[np.array(route)]
    ax.plot(path[:, 0], path[:, 1], color="black", linewidth=2.2, zorder=4,
            label=f"shortest path to the farthest reached point ({np.count_nonzero(reached)} reached)")
    ax.scatter(*points[source], marker="*", s=260, color="gold", edgecolors="black",
               zorder=5, label=f"source (point {source})")
    ax.set_title(f"Adaptive-neighbour graph: {count} components\n"
                 f"matched to the groups: {agree}/{n} agree ({100.0 * agree / n:.1f}%)")
    ax.legend(loc="upper center", bbox_to_anchor=(0.5, -0.06), ncol=2, fontsize=8, frameon=False)
    ax.set_aspect("equal")
    ax.autoscale_view()

    ax = axes[2]
    top = int(np.flatnonzero(histogram).max()) + 1
    sizes = np.arange(1, top + 1)
    ax.bar(sizes, histogram[:top], color="tab:blue", edgecolor="black", linewidth=0.5)
    ax.set_xlabel("cluster size")
    ax.set_ylabel("number of clusters (all calls)")
    ax.set_title(f"Randomised clustering: cluster-size histogram\n({note})", fontsize=10)
    ax.set_xticks(sizes if top <= 20 else sizes[::max(1, top // 15)])

    fig.tight_layout()
    out.parent.mkdir(parents=True, exist_ok=True)
    fig.savefig(out, dpi=110)
    plt.close(fig)


if __name__ == "__main__":
    main()
