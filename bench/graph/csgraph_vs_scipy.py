"""quorvex.csgraph's drop-ins against scipy.sparse.csgraph through the Python
call, one core, the same run, on the graphs of sparse_vs_peers.py.

    PYTHONPATH=python /usr/bin/python3 bench/graph/csgraph_vs_scipy.py
        [--repeat 3] [--quick]

Graphs: random ones with n = 1e4, 1e5, 1e6 nodes and mean degree 10
(directed), and the symmetrised adaptive-neighbour graph of 1e6 points in
3-D with Euclidean lengths; each a canonical CSR matrix built before timing,
handed to both functions alike. Timed, best of --repeat: connected_components
(directed=True, connection="weak"); dijkstra from node 0 with predecessors;
dijkstra from node 0 with directed=False (the library's side symmetrises the
rows first); dijkstra from 8 sources (n_jobs=1). The distances must agree.
Ratios are quorvex / SciPy: below 1 quorvex is faster.
"""

import argparse
import os
import sys
import time
from pathlib import Path

import numpy as np
from scipy.sparse import csgraph as scipy_csgraph

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE.parents[1] / "python"))
sys.path.insert(0, str(HERE))

import quorvex  # noqa: E402
from quorvex import csgraph  # noqa: E402
from sparse_vs_peers import canonical, neighbour_graph, random_entries  # noqa: E402

SOURCES = list(range(8))


def best_of_pair(first, second, repeat):
    times = [[], []]
    results = [None, None]
    for _ in range(repeat):
        for at, function in enumerate((first, second)):
            start = time.perf_counter()
            results[at] = function()
            times[at].append(time.perf_counter() - start)
    return min(times[0]), min(times[1]), results


def distances_of(result):
    return result[0] if isinstance(result, tuple) else result


def compare(name, graph, repeat):
    calls = [
        ("connected_components",
         lambda m: m.connected_components(graph, directed=True, connection="weak")),
        ("dijkstra, 1 source, preds",
         lambda m: m.dijkstra(graph, indices=0, return_predecessors=True)),
        ("dijkstra, 1 source, undirected", lambda m: m.dijkstra(graph, directed=False, indices=0)),
        ("dijkstra, 8 sources", lambda m: m.dijkstra(graph, indices=SOURCES)),
    ]
    for label, call in calls:
        if "8 sources" in label:
            mine_call = lambda: csgraph.dijkstra(graph, indices=SOURCES, n_jobs=1)  # noqa: E731
        else:
            mine_call = lambda: call(csgraph)  # noqa: E731
        mine, theirs, (got, expected) = best_of_pair(mine_call, lambda: call(scipy_csgraph),
                                                     repeat)
        if label == "connected_components":
            agree = got[0] == expected[0] and np.array_equal(got[1], expected[1])
        else:
            agree = np.allclose(distances_of(got), distances_of(expected), rtol=1e-12, atol=0)
        print(f"{name:<20}{label:<32}{mine * 1e3:>11.2f}{theirs * 1e3:>11.2f}"
              f"{mine / theirs:>9.2f}{'' if agree else '   DIFFER':>9}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="n up to 1e5, no neighbour graph")
    options = parser.parse_args()
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})
    print(f"quorvex {quorvex.__version__} (library {quorvex.library_version}), one core, "
          f"best of {options.repeat}")
    print(f"{'graph':<20}{'call':<32}{'quorvex ms':>11}{'scipy ms':>11}{'q/scipy':>9}")
    for n in [10**4, 10**5] + ([] if options.quick else [10**6]):
        compare(f"random {n:.0e}", canonical(*random_entries(n, 10, seed=1), n), options.repeat)
    if not options.quick:
        compare("neighbours 1e6", neighbour_graph(10**6), options.repeat)


if __name__ == "__main__":
    main()
