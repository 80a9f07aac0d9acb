"""Strong components, the search from many sources and the limited search,
and the csgraph drop-ins, against scipy.sparse.csgraph and igraph: one core,
the same run, the same graphs.

    PYTHONPATH=python /usr/bin/python3 bench/graph/sparse_searches_vs_peers.py
        [--library build/libquorvex.so] [--repeat 3] [--quick]

Graphs: random directed ones with n = 1e4, 1e5, 1e6 and mean degree 10
(10 n entries drawn uniformly, lengths uniform in [0.01, 1), duplicates
summed), and the symmetrised adaptive-neighbour graph of 1e6 points in 3-D
(Gaussian blobs, kMin 4, kMax 10, Euclidean lengths). Every peer gets its
input prebuilt: csgraph the canonical CSR matrix the library reads, igraph a
Graph with a "weight" attribute.

Rows, best of --repeat, each pair of calls run in turn:
- strong components: strongComponentsSparse (raw) and
  quorvex.csgraph.connected_components(connection="strong") against csgraph's
  and igraph's connected_components(mode="strong");
- min_only from 200 sources (1e5 and the others): dijkstraSparseSources
  (raw, one search) and quorvex.csgraph.dijkstra(min_only=True) against
  csgraph.dijkstra(min_only=True);
- one source with a limit that reaches about 1 % of the nodes: the raw
  search and the drop-in against csgraph with the same limit, and the same
  search with limit 0, which reaches the source alone: what is left there
  is the fixed part, the row checks and the largest length in one pass over
  the entries and the O(n) outputs;
- the drop-ins: weak components, one source and 64 sources, with and
  without predecessors, against csgraph with the same arguments.

Ratios are quorvex / peer: below 1 quorvex is faster.
"""

import argparse
import ctypes
import os
import sys
from pathlib import Path

import numpy as np
from scipy import sparse
from scipy.sparse import csgraph

sys.path.insert(0, str(Path(__file__).resolve().parent))

from sparse_inputs import (P_D, P_I, ROOT, canonical_csr, igraph_of,  # noqa: E402
                           load_library, neighbour_graph)
from quorvex import csgraph as dropin  # noqa: E402
from timing import best_of_pair, pin_one_core  # noqa: E402


def load(path):
    return load_library(path, {
        "strongComponentsSparse": [P_I, P_I, P_D, P_I, P_I, P_I],
        "dijkstraSparseSources": [P_I, P_I, P_D, P_I, P_I, P_I, P_D, P_D, P_I, P_I],
    })


def random_graph(n, degree=10, seed=7):
    rng = np.random.default_rng(seed + n)
    m = degree * n
    rows, cols = rng.integers(0, n, size=m), rng.integers(0, n, size=m)
    return canonical_csr(sparse.coo_array((rng.uniform(0.01, 1.0, size=m), (rows, cols)),
                                          shape=(n, n)))


class Raw:
    """The two exports on one canonical CSR matrix, pointers made once."""

    def __init__(self, lib, m):
        self.lib, self.n = lib, m.shape[0]
        self.args = (m.indptr.ctypes.data_as(P_I), m.indices.ctypes.data_as(P_I),
                     m.data.ctypes.data_as(P_D))
        self.n_ref = ctypes.byref(ctypes.c_int32(self.n))
        self.labels = np.zeros(self.n, dtype=np.int32)
        self.paths = np.zeros(3 * self.n)
        self.origins = np.zeros(self.n, dtype=np.int32)
        self.status = ctypes.c_int32(-1)

    def strong(self):
        self.lib.strongComponentsSparse(*self.args, self.n_ref, self.labels.ctypes.data_as(P_I),
                                        ctypes.byref(self.status))
        assert self.status.value == 0

    def search(self, sources, limit=np.inf):
        starts = (np.asarray(sources) + 1).astype(np.int32)
        self.lib.dijkstraSparseSources(*self.args, self.n_ref, starts.ctypes.data_as(P_I),
                                       ctypes.byref(ctypes.c_int32(starts.size)),
                                       ctypes.byref(ctypes.c_double(limit)),
                                       self.paths.ctypes.data_as(P_D),
                                       self.origins.ctypes.data_as(P_I), ctypes.byref(self.status))
        assert self.status.value == 0


def row(graph, operation, mine, theirs, peer="csgraph"):
    print(f"| {graph} | {operation} | {mine * 1e3:.2f} | {theirs * 1e3:.2f} | {peer} "
          f"| {mine / theirs:.2f} |", flush=True)


def strong_rows(name, m, raw, repeat):
    expected = csgraph.connected_components(m, directed=True, connection="strong")
    assert dropin.connected_components(m, connection="strong")[0] == expected[0]
    peer = lambda: csgraph.connected_components(m, directed=True, connection="strong")  # noqa: E731
    row(name, "strong components, raw", *best_of_pair(raw.strong, peer, repeat))
    row(name, "strong components, drop-in",
        *best_of_pair(lambda: dropin.connected_components(m, connection="strong"), peer, repeat))
    try:
        graph = igraph_of(m)
    except ImportError:
        return
    assert len(graph.connected_components(mode="strong")) == expected[0]
    row(name, "strong components, raw", *best_of_pair(
        raw.strong, lambda: graph.connected_components(mode="strong"), repeat), "igraph")


def nearest_rows(name, m, raw, repeat, count=200):
    sources = np.random.default_rng(3).choice(m.shape[0], size=count, replace=False)
    theirs = csgraph.dijkstra(m, indices=sources, min_only=True)
    assert np.array_equal(dropin.dijkstra(m, indices=sources, min_only=True), theirs)
    peer = lambda: csgraph.dijkstra(m, indices=sources, min_only=True)  # noqa: E731
    row(name, f"min_only, {count} sources, raw", *best_of_pair(lambda: raw.search(sources), peer,
                                                              repeat))
    row(name, f"min_only, {count} sources, drop-in", *best_of_pair(
        lambda: dropin.dijkstra(m, indices=sources, min_only=True), peer, repeat))
    peer = lambda: csgraph.dijkstra(m, indices=sources, min_only=True,  # noqa: E731
                                    return_predecessors=True)
    row(name, f"min_only, {count} sources, preds, drop-in", *best_of_pair(
        lambda: dropin.dijkstra(m, indices=sources, min_only=True, return_predecessors=True),
        peer, repeat))


def limited_rows(name, m, raw, repeat, share=0.01):
    full = csgraph.dijkstra(m, indices=0)
    reached = np.sort(full[np.isfinite(full)])
    limit = float(reached[min(len(reached) - 1, int(share * m.shape[0]))])
    assert np.array_equal(dropin.dijkstra(m, indices=0, limit=limit),
                          csgraph.dijkstra(m, indices=0, limit=limit))
    raw.search([0], limit)
    within = int(np.count_nonzero(raw.origins))
    peer = lambda: csgraph.dijkstra(m, indices=0, limit=limit)  # noqa: E731
    label = f"one source, limit reaching {within / m.shape[0]:.1%}"
    row(name, label + ", raw", *best_of_pair(lambda: raw.search([0], limit), peer, repeat))
    row(name, label + ", drop-in",
        *best_of_pair(lambda: dropin.dijkstra(m, indices=0, limit=limit), peer, repeat))
    row(name, "one source, limit 0 (fixed part), raw",
        *best_of_pair(lambda: raw.search([0], 0.0), peer, repeat))


def dropin_rows(name, m, repeat):
    peer = lambda: csgraph.connected_components(m, directed=True)  # noqa: E731
    row(name, "weak components, drop-in",
        *best_of_pair(lambda: dropin.connected_components(m), peer, repeat))
    many = np.random.default_rng(4).choice(m.shape[0], size=64, replace=False)
    for label, indices in (("one source", 0), ("64 sources", many)):
        for predecessors in (False, True):
            kwargs = {"indices": indices, "return_predecessors": predecessors}
            operation = f"{label}{', preds' if predecessors else ''}, drop-in"
            row(name, operation, *best_of_pair(lambda: dropin.dijkstra(m, **kwargs),
                                               lambda: csgraph.dijkstra(m, **kwargs), repeat))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--library", default=str(ROOT / "build" / "libquorvex.so"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="n = 1e4 and 1e5 only")
    parser.add_argument("--graphs", choices=["all", "random", "neighbours"], default="all",
                        help="which graphs to run (default all)")
    parser.add_argument("--core", type=int, help="the core to run on (default the first allowed)")
    args = parser.parse_args()
    os.environ["QUORVEX_LIBRARY"] = args.library
    if args.core is None:
        pin_one_core()
    else:
        os.sched_setaffinity(0, {args.core})
    lib = load(args.library)
    sizes = [10**4, 10**5] if args.quick else [10**4, 10**5, 10**6]
    graphs = []
    if args.graphs != "neighbours":
        graphs += [(f"random n = {n:.0e}", lambda n=n: random_graph(n)) for n in sizes]
    if not args.quick and args.graphs != "random":
        graphs.append(("neighbours n = 1e6, 3-D", lambda: neighbour_graph(10**6)))
    print("| graph | operation | quorvex ms | peer ms | peer | quorvex / peer |")
    print("|---|---|---|---|---|---|")
    for name, build in graphs:
        m = build()
        raw = Raw(lib, m)
        strong_rows(name, m, raw, args.repeat)
        nearest_rows(name, m, raw, args.repeat)
        limited_rows(name, m, raw, args.repeat)
        dropin_rows(name, m, args.repeat)


if __name__ == "__main__":
    main()
