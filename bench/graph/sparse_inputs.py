"""What the sparse-graph benchmarks share: the checkout's package and timing
helpers on the path, the library loaded through ctypes, the graphs and their
peer forms."""

import ctypes
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
# The checkout's package, not an installed one, and bench/timing.py.
sys.path.insert(0, str(ROOT / "python"))
sys.path.insert(0, str(ROOT / "bench"))

import numpy as np  # noqa: E402
from scipy import sparse  # noqa: E402

import quorvex  # noqa: E402

P_I, P_D = ctypes.POINTER(ctypes.c_int32), ctypes.POINTER(ctypes.c_double)


def load_library(path, argtypes):
    """The library at `path`, each export named in `argtypes` given its
    argument types; the exports return nothing."""
    lib = ctypes.CDLL(str(path))
    for name, types in argtypes.items():
        getattr(lib, name).argtypes = types
        getattr(lib, name).restype = None
    return lib


def canonical_csr(m):
    m = sparse.csr_array(m)
    m.sum_duplicates()
    m.indptr, m.indices = m.indptr.astype(np.int32), m.indices.astype(np.int32)
    assert m.has_canonical_format
    return m


def neighbour_graph(n, seed=2026):
    rng = np.random.default_rng(seed)
    centres = np.array([[0, 0, 0], [12, 0, 0], [0, 12, 0], [0, 0, 12], [12, 12, 12]], float)
    points = centres[rng.integers(0, 5, size=n)] + rng.normal(size=(n, 3))
    pattern = quorvex.neighbour_graph(quorvex.adaptive_neighbours(points, 4, 10))
    rows = np.repeat(np.arange(n, dtype=np.int32), np.diff(pattern.indptr))
    lengths = np.sqrt(np.sum((points[rows] - points[pattern.indices]) ** 2, axis=1))
    return canonical_csr(sparse.csr_array((lengths, pattern.indices, pattern.indptr),
                                          shape=(n, n)))


def igraph_of(m, directed=True):
    import igraph
    coo = m.tocoo()
    keep = slice(None) if directed else coo.row <= coo.col
    edges = np.column_stack([coo.row[keep], coo.col[keep]]).tolist()
    graph = igraph.Graph(n=m.shape[0], edges=edges, directed=directed)
    graph.es["weight"] = coo.data[keep].tolist()
    return graph
