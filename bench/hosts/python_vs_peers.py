"""Each quorvex host entry point against its nearest peer, same inputs, same process.

    PYTHONPATH=python /usr/bin/python3 bench/hosts/python_vs_peers.py [--repeat 7] [--quick]

Times are medians over the repetitions of the whole call as a NumPy user
makes it (argument checks and conversions included, on both sides; the
solver row calls the raw handle: init, solve and free). The
ratio is quorvex / peer: below 1 quorvex is faster. The peers do related but
not identical work; the last column says what each one computes. SciPy's
graph routines turn a dense matrix into a sparse one first; the rows marked
"CSR given" hand them the sparse matrix ready-made, so that only the search
is timed on their side.
"""

import argparse
import ctypes
import statistics
import sys
import time
from pathlib import Path

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.optimize import linear_sum_assignment
from scipy.sparse import csgraph, csr_matrix
from scipy.spatial.distance import pdist

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python"))

import quorvex  # noqa: E402

try:
    from sklearn.neighbors import NearestNeighbors
except ImportError:  # the peer falls back to SciPy's k-d tree
    NearestNeighbors = None
    from scipy.spatial import cKDTree


def median_seconds(call, repeat):
    call()  # warm caches and lazy loading outside the timing
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def symmetric_graph(rng, n, degree):
    a = rng.random((n, n)) * (rng.random((n, n)) < degree / n)
    return np.triu(a, 1) + np.triu(a, 1).T


def directed_weights(rng, n, degree):
    return rng.uniform(0.1, 10.0, size=(n, n)) * (rng.random((n, n)) < degree / n)


def hungarian_round(costs):
    """init, solve and free on a square int32 matrix: the solver's own work."""
    raw = quorvex.lib()
    size = costs.shape[0]
    problem = quorvex.HungarianProblem()
    raw.hungarian_init(ctypes.byref(problem), costs.ctypes.data_as(quorvex.P_int32), size, size, 0)
    raw.hungarian_solve(ctypes.byref(problem))
    raw.hungarian_free(ctypes.byref(problem))


def cases(rng, quick):
    scale = 0.4 if quick else 1.0

    def sizes(*values):
        return [max(8, int(v * scale)) for v in values]

    for n in sizes(200, 1000):
        a = symmetric_graph(rng, n, degree=1.5)
        yield ("getConnex sweep", f"n={n}", lambda a=a: quorvex.components(a),
               "connected_components", lambda a=a: csgraph.connected_components(a, directed=False))
        yield ("getConnex propagation", f"n={n}", lambda a=a: quorvex.propagation_labels(a),
               "connected_components", lambda a=a: csgraph.connected_components(a, directed=False))
        sparse = csr_matrix(a)
        yield ("getConnex sweep", f"n={n}", lambda a=a: quorvex.components(a),
               "connected_components, CSR given",
               lambda s=sparse: csgraph.connected_components(s, directed=False))
    for n in sizes(200, 1000):
        w = directed_weights(rng, n, degree=6)
        yield ("dijkstra", f"n={n}", lambda w=w: quorvex.shortest_paths(w, 0),
               "csgraph.dijkstra", lambda w=w: csgraph.dijkstra(w, directed=True, indices=0,
                                                                return_predecessors=True))
        sparse = csr_matrix(w)
        yield ("dijkstra", f"n={n}", lambda w=w: quorvex.shortest_paths(w, 0),
               "csgraph.dijkstra, CSR given",
               lambda s=sparse: csgraph.dijkstra(s, directed=True, indices=0, return_predecessors=True))
    for k, length in [(10, 100000), (60, 100000)]:
        length = int(length * scale)
        a = rng.integers(1, k + 1, size=length).astype(np.int32)
        b = np.where(rng.random(length) < 0.6, a, rng.integers(1, k + 1, size=length)).astype(np.int32)

        def peer(a=a, b=b, k=k):
            table = np.bincount((a - 1) * k + (b - 1), minlength=k * k).reshape(k, k)
            return linear_sum_assignment(table, maximize=True)

        yield ("getOptAssign", f"k={k} len={length}", lambda a=a, b=b: quorvex.optimal_matching(a, b),
               "bincount + linear_sum_assignment", peer)
    for size in sizes(100, 400):
        costs = rng.integers(0, 1000, size=(size, size)).astype(np.int32)
        yield ("hungarian init+solve+free", f"{size}x{size}", lambda c=costs: hungarian_round(c),
               "linear_sum_assignment", lambda c=costs: linear_sum_assignment(c))
    for n in sizes(500, 2000):
        points = rng.normal(size=(n, 2))
        k_max = 10
        if NearestNeighbors is not None:
            def peer(p=points, k=k_max):
                return NearestNeighbors(n_neighbors=k + 1).fit(p).kneighbors(p)
            name = "sklearn NearestNeighbors"
        else:
            def peer(p=points, k=k_max):
                return cKDTree(p).query(p, k=k + 1)
            name = "cKDTree.query"
        yield ("estimK_RML", f"n={n} dim=2 kMax={k_max}",
               lambda p=points, k=k_max: quorvex.adaptive_neighbours(p, 2, k), name, peer)
    for n in sizes(100, 250):
        points = rng.normal(size=(n, 3))
        d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))
        yield ("rand_hclust", f"n={n}", lambda d=d: quorvex.cluster_size_histogram(d),
               "linkage average", lambda p=points: linkage(pdist(p), method="average"))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repeat", type=int, default=7, help="timed repetitions (default 7)")
    parser.add_argument("--quick", action="store_true", help="smaller inputs")
    args = parser.parse_args()
    rng = np.random.default_rng(11)
    rows = []
    for routine, size, ours, peer_name, peer in cases(rng, args.quick):
        mine = median_seconds(ours, args.repeat)
        theirs = median_seconds(peer, args.repeat)
        rows.append((routine, size, f"{mine * 1e3:.3f}", f"{theirs * 1e3:.3f}",
                     f"{mine / theirs:.2f}", peer_name))
        print(".", end="", flush=True, file=sys.stderr)
    print(file=sys.stderr)
    header = ("routine", "size", "quorvex ms", "peer ms", "ratio", "peer")
    widths = [max(len(str(r[i])) for r in rows + [header]) for i in range(len(header))]
    line = " | ".join(h.ljust(w) for h, w in zip(header, widths))
    print(f"library: {quorvex.lib().path}; medians of {args.repeat} runs; ratio = quorvex / peer")
    print(line)
    print("-|-".join("-" * w for w in widths))
    for r in rows:
        print(" | ".join(str(v).rjust(w) if 2 <= i <= 4 else str(v).ljust(w)
                         for i, (v, w) in enumerate(zip(r, widths))))


if __name__ == "__main__":
    main()
