"""The graphs the sparse-graph benchmarks share, and their peer forms."""

import numpy as np
from scipy import sparse

import quorvex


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
