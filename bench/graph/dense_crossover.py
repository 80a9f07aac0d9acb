"""Where a dense input's shortest paths should change export: the whole
quorvex.csgraph.dijkstra call on a dense array, once through the dense
dijkstra and once through dijkstraSparse, on the same graphs in the same
run, by the share of the n * n cells that are edges. The ratio dense /
sparse below 1 means the dense export is the faster; the share where it
crosses 1 is the DENSE_SHARE of quorvex/_graph_reading.py.

    PYTHONPATH=python /usr/bin/python3 bench/graph/dense_crossover.py [--n 2000 4000]
        [--sources 16] [--repeat 3]
"""
import argparse
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[2] / "python"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from quorvex import _graph_reading, csgraph  # noqa: E402
from timing import best_time  # noqa: E402

SHARES = (1 / 16, 1 / 8, 1 / 4, 3 / 8, 1 / 2, 5 / 8, 3 / 4, 1.0)


def timed(graph, sources, share, repeat):
    saved = _graph_reading.DENSE_SHARE
    try:
        _graph_reading.DENSE_SHARE = share
        return best_time(lambda: csgraph.dijkstra(graph, indices=sources), repeat)
    finally:
        _graph_reading.DENSE_SHARE = saved


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--n", type=int, nargs="+", default=[2000, 4000])
    parser.add_argument("--sources", type=int, default=16)
    parser.add_argument("--repeat", type=int, default=3)
    options = parser.parse_args()
    rng = np.random.default_rng(1)
    print(f"rule in use: dense export above a share of {_graph_reading.DENSE_SHARE:g} of the cells")
    print(f"{'n':>6} {'share':>7} {'dense s':>9} {'sparse s':>9} {'dense/sparse':>13}")
    for n in options.n:
        sources = rng.choice(n, size=min(options.sources, n), replace=False)
        for share in SHARES:
            graph = rng.uniform(1.0, 2.0, size=(n, n))
            graph[rng.random((n, n)) >= share] = 0.0
            dense = timed(graph, sources, -1.0, options.repeat)     # every graph dense
            sparse = timed(graph, sources, 2.0, options.repeat)     # none dense
            print(f"{n:6d} {share:7.3f} {dense:9.3f} {sparse:9.3f} {dense / sparse:13.2f}")


if __name__ == "__main__":
    main()
