"""The sparse-graph exports against scipy.sparse.csgraph and igraph, one core,
the same run, on the same graphs.

    PYTHONPATH=python /usr/bin/python3 bench/graph/sparse_vs_peers.py
        [--library build/libquorvex.so] [--repeat 3] [--quick] [--no-memory]

Graphs: random ones with n = 1e4, 1e5, 1e6 nodes and mean degree 10 (10 n
entries (row, column) drawn uniformly, weights uniform in [0.01, 1),
duplicates summed), taken as they are (directed) and symmetrised (the larger
of the two directions, about 20 n entries); and the symmetrised
adaptive-neighbour graph of 1e6 points in 3-D (Gaussian blobs,
estimK_RML with kMin 4, kMax 10) with the Euclidean distances as lengths.
Every peer gets its input prebuilt before timing: csgraph the same
canonical CSR matrix the library reads, igraph a Graph with a "weight"
attribute.

Timed, best of --repeat:
- weak components: weakComponentsSparse on the directed graph and the sweep
  of getConnexSparse on the symmetric one, against
  connected_components(csr, directed=True, connection="weak") and igraph's
  connected_components(mode="weak"); the propagation method of
  getConnexSparse beside them;
- one source (node 0) with predecessors: dijkstraSparse against
  csgraph.dijkstra(csr, indices=0, return_predecessors=True) and igraph's
  distances(source=0, weights="weight") (which gives no predecessors);
- the Python functions (components, shortest_paths) on the canonical CSR
  against the raw call, and their fixed overhead in microseconds; bringing a
  non-canonical input (the same entries as COO, duplicates included) to
  canonical CSR is timed apart.

Ratios are quorvex / peer: below 1 quorvex is faster.

Scratch memory: a child process loads the graph (saved beforehand), allocates
and touches the outputs, resets its peak resident size (VmHWM; ru_maxrss
cannot be reset) and reads how far one call raises it over the resident
size before the call, with a fixed mmap threshold so that scratch blocks
are fresh pages. Done on two random graphs of 1e6 nodes with mean
degree 10 and 20, the difference gives the bytes per stored entry and the
rest the bytes per node.
"""

import argparse
import ctypes
import os
import subprocess
import sys
import tempfile
from pathlib import Path

import numpy as np
from scipy import sparse
from scipy.sparse import csgraph

sys.path.insert(0, str(Path(__file__).resolve().parent))

from sparse_inputs import (P_D, P_I, ROOT, canonical_csr, igraph_of,  # noqa: E402
                           load_library, neighbour_graph)
import quorvex  # noqa: E402
from quorvex import _csr  # noqa: E402
from timing import best_of_pair, best_time as best, pin_one_core  # noqa: E402


def load(path):
    return load_library(path, {
        "weakComponentsSparse": [P_I, P_I, P_D, P_I, P_I, P_I],
        "getConnexSparse": [P_I, P_I, P_D, P_I, P_I, P_I, P_I],
        "dijkstraSparse": [P_I, P_I, P_D, P_I, P_I, P_D, P_I],
    })


# ---- graphs ------------------------------------------------------------------

def random_entries(n, degree, seed):
    rng = np.random.default_rng(seed + n + degree)
    m = degree * n
    rows = rng.integers(0, n, size=m).astype(np.int32)
    cols = rng.integers(0, n, size=m).astype(np.int32)
    return rows, cols, rng.uniform(0.01, 1.0, size=m)


def canonical(rows, cols, values, n):
    m = sparse.coo_array((values, (rows, cols)), shape=(n, n)).tocsr()
    m.sum_duplicates()
    assert m.indices.dtype == np.int32 and m.has_canonical_format
    return m


def symmetrised(m):
    return canonical_csr(m.maximum(m.T))


# ---- calls --------------------------------------------------------------------

class Raw:
    """The three exports on one canonical CSR matrix, pointers made once."""

    def __init__(self, lib, m):
        self.lib, self.m, self.n = lib, m, m.shape[0]
        self.args = (m.indptr.ctypes.data_as(P_I), m.indices.ctypes.data_as(P_I),
                     m.data.ctypes.data_as(P_D))
        self.n_ref = ctypes.byref(ctypes.c_int32(self.n))
        self.labels = np.zeros(self.n, dtype=np.int32)
        self.paths = np.zeros(3 * self.n)
        self.status = ctypes.c_int32(-1)

    def _checked(self):
        assert self.status.value == 0, self.status.value

    def weak(self):
        self.lib.weakComponentsSparse(*self.args, self.n_ref,
                                      self.labels.ctypes.data_as(P_I), ctypes.byref(self.status))
        self._checked()

    def connex(self, symmetric):
        self.lib.getConnexSparse(*self.args, self.n_ref, ctypes.byref(ctypes.c_int32(symmetric)),
                                 self.labels.ctypes.data_as(P_I), ctypes.byref(self.status))
        self._checked()

    def dijkstra(self, source=0):
        self.lib.dijkstraSparse(*self.args, self.n_ref, ctypes.byref(ctypes.c_int32(source + 1)),
                                self.paths.ctypes.data_as(P_D), ctypes.byref(self.status))
        self._checked()


def ms(seconds):
    return f"{seconds * 1e3:10.2f}"


def ratio(a, b):
    return f"{a / b:7.2f}" if b else "      -"


def header():
    print(f"{'graph':<26}{'operation':<28}{'quorvex ms':>11}{'csgraph ms':>11}"
          f"{'igraph ms':>11}{'q/csgraph':>10}{'q/igraph':>9}")


def row(graph, operation, mine, theirs=None, igraph=None):
    print(f"{graph:<26}{operation:<28}{ms(mine):>11}"
          f"{ms(theirs) if theirs is not None else '':>11}"
          f"{ms(igraph) if igraph is not None else '':>11}"
          f"{ratio(mine, theirs) if theirs is not None else '':>10}"
          f"{ratio(mine, igraph) if igraph is not None else '':>9}")


def compare(lib, name, directed_m, symmetric_m, repeat, with_igraph=True):
    d = Raw(lib, directed_m) if directed_m is not None else None
    s = Raw(lib, symmetric_m)
    gd = igraph_of(directed_m, True) if with_igraph and directed_m is not None else None
    gs = igraph_of(symmetric_m, False) if with_igraph else None
    if directed_m is not None:
        label = f"{name} directed"
        peer = best(lambda: csgraph.connected_components(directed_m, directed=True,
                                                         connection="weak"), repeat)
        ig = best(lambda: gd.connected_components(mode="weak"), repeat) if gd else None
        row(label, "weakComponentsSparse", best(d.weak, repeat), peer, ig)
        row(label, "  propagation (beside)", best(lambda: d.connex(0), repeat), peer, ig)
    label = f"{name} symmetric"
    peer = best(lambda: csgraph.connected_components(symmetric_m, directed=True,
                                                     connection="weak"), repeat)
    ig = best(lambda: gs.connected_components(mode="weak"), repeat) if gs else None
    row(label, "getConnexSparse sweep", best(lambda: s.connex(1), repeat), peer, ig)
    row(label, "  propagation (beside)", best(lambda: s.connex(0), repeat), peer, ig)
    row(label, "  weakComponentsSparse", best(s.weak, repeat), peer, ig)
    for graph, raw, ig_graph in [(directed_m, d, gd), (symmetric_m, s, gs)]:
        if graph is None:
            continue
        label = f"{name} {'directed' if graph is directed_m else 'symmetric'}"
        peer = best(lambda: csgraph.dijkstra(graph, directed=True, indices=0,
                                             return_predecessors=True), repeat)
        ig = (best(lambda: ig_graph.distances(source=0, weights="weight", mode="out"), repeat)
              if ig_graph else None)
        row(label, "dijkstraSparse, 1 source", best(raw.dijkstra, repeat), peer, ig)
    return d, s


def wrappers(name, raw, repeat):
    """Python function on the canonical CSR against the raw call, in turn."""
    m = raw.m
    pairs = [("components", lambda: quorvex.components(m), raw.weak),
             ("propagation_labels", lambda: quorvex.propagation_labels(m), lambda: raw.connex(0)),
             ("shortest_paths, 1 source", lambda: quorvex.shortest_paths(m, 0), raw.dijkstra)]
    for label, wrapped, bare in pairs:
        w, r = best_of_pair(wrapped, bare, repeat)
        print(f"{name:<26}{label:<28}{ms(w):>11}{ms(r):>11}{w / r:>10.3f}"
              f"{(w - r) * 1e6:>12.0f}")
    coo = m.tocoo()
    # the same entries with every one split in two halves: a COO with duplicates
    halves = sparse.coo_array((np.concatenate([coo.data, coo.data]) / 2,
                               (np.concatenate([coo.row, coo.row]),
                                np.concatenate([coo.col, coo.col]))), shape=m.shape)
    t = best(lambda: _csr.canonical_rows("adjacency", halves), repeat)
    print(f"{name:<26}{'canonicalising COO, dups':<28}{ms(t):>11}")


# ---- scratch memory -------------------------------------------------------------

CHILD = r"""
import ctypes, sys
import numpy as np
sys.path.insert(0, sys.argv[4])
folder, export, library = sys.argv[1], sys.argv[2], sys.argv[3]
indptr = np.load(folder + "/indptr.npy"); indices = np.load(folder + "/indices.npy")
data = np.load(folder + "/data.npy")
n = indptr.size - 1
P_I, P_D = ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double)
lib = ctypes.CDLL(library)
labels = np.ones(n, dtype=np.int32); paths = np.ones(3 * n); status = ctypes.c_int32(-1)
args = [indptr.ctypes.data_as(P_I), indices.ctypes.data_as(P_I), data.ctypes.data_as(P_D),
        ctypes.byref(ctypes.c_int32(n))]
def status_kib(field):
    for line in open("/proc/self/status"):
        if line.startswith(field + ":"):
            return int(line.split()[1])
ctypes.CDLL(None).malloc_trim(0)
open("/proc/self/clear_refs", "w").write("5")   # the peak restarts from here
before = status_kib("VmRSS")
if export == "weakComponentsSparse":
    lib.weakComponentsSparse(*args, labels.ctypes.data_as(P_I), ctypes.byref(status))
elif export.startswith("getConnexSparse"):
    symmetric = ctypes.c_int32(1 if export.endswith("sweep") else 0)
    lib.getConnexSparse(*args, ctypes.byref(symmetric), labels.ctypes.data_as(P_I), ctypes.byref(status))
else:
    lib.dijkstraSparse(*args, ctypes.byref(ctypes.c_int32(1)), paths.ctypes.data_as(P_D), ctypes.byref(status))
after = status_kib("VmHWM")
assert status.value == 0, status.value
print((after - before) * 1024)
"""


def scratch_bytes(library, folder, export):
    # A fixed mmap threshold: every large scratch block is fresh pages, not
    # heap that earlier frees left behind.
    environment = dict(os.environ, MALLOC_MMAP_THRESHOLD_="65536")
    result = subprocess.run([sys.executable, "-c", CHILD, str(folder), export, str(library),
                             str(ROOT / "python")],
                            capture_output=True, text=True, check=True, env=environment)
    return int(result.stdout.strip())


def memory(library, n):
    exports = ["weakComponentsSparse", "getConnexSparse sweep", "getConnexSparse propagation",
               "dijkstraSparse"]
    measured = {}
    with tempfile.TemporaryDirectory() as folder:
        for degree in (10, 20):
            m = canonical(*random_entries(n, degree, seed=99), n)
            m = symmetrised(m)
            for part in ("indptr", "indices", "data"):
                np.save(f"{folder}/{part}.npy", getattr(m, part))
            for export in exports:
                measured[export, degree] = (scratch_bytes(library, folder, export), m.nnz)
    print(f"\nscratch memory, measured (peak rise over one call), n = {n}, "
          f"symmetrised random graphs of mean degree 10 and 20")
    print(f"{'export':<30}{'bytes at deg 10':>16}{'bytes at deg 20':>16}"
          f"{'per node':>10}{'per entry':>11}")
    for export in exports:
        (b1, m1), (b2, m2) = measured[export, 10], measured[export, 20]
        per_entry = (b2 - b1) / (m2 - m1)
        per_node = (b1 - per_entry * m1) / n
        print(f"{export:<30}{b1:>16}{b2:>16}{per_node:>10.1f}{per_entry:>11.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--library", default=str(ROOT / "build" / "libquorvex.so"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="n up to 1e5, no neighbour graph")
    parser.add_argument("--no-memory", action="store_true")
    options = parser.parse_args()
    os.environ.setdefault(quorvex.ENV_VARIABLE, options.library)
    pin_one_core()
    lib = load(options.library)
    sizes = [10**4, 10**5] if options.quick else [10**4, 10**5, 10**6]

    print(f"quorvex {quorvex.__version__} (library {quorvex.library_version}), one core, "
          f"best of {options.repeat}")
    header()
    raws = {}
    for n in sizes:
        directed_m = canonical(*random_entries(n, 10, seed=1), n)
        raws[n] = compare(lib, f"random {n:.0e}", directed_m, symmetrised(directed_m),
                          options.repeat)
    if not options.quick:
        knn = neighbour_graph(10**6)
        compare(lib, "neighbours 1e6", None, knn, options.repeat)

    print(f"\n{'graph':<26}{'Python function':<28}{'wrapper ms':>11}{'raw ms':>11}"
          f"{'w/raw':>10}{'overhead us':>12}")
    for n in sizes:
        for raw in raws[n]:
            kind = "directed" if raw is raws[n][0] else "symmetric"
            # small calls are repeated more, so that their difference shows
            wrappers(f"random {n:.0e} {kind}", raw, max(options.repeat, 10**6 // n))
    if not options.no_memory:
        memory(options.library, 10**6 if not options.quick else 10**5)


if __name__ == "__main__":
    main()
