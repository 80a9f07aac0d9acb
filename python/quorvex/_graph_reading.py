"""A graph read as scipy.sparse.csgraph reads it, as canonical rows.

Dense arrays: an entry is an edge unless it lies within 1e-8 of 0, is NaN
or is infinite. Masked arrays: every unmasked entry is one. scipy.sparse:
every stored entry is one, explicit zeros included.
"""

import numpy as np

from . import _csr
from . import _validate as check

# csgraph's null tolerance for dense input.
NULL_TOLERANCE = 1e-8

# Above this share of edges among its n * n cells, a dense graph's shortest
# paths go to the dense dijkstra, which reads each row in one sweep; below
# it to dijkstraSparse, which reads only the edges but pays a heap step for
# each. Whole csgraph.dijkstra calls take the same time by either export
# between 3/8 and 1/2 of the cells (bench/run graph dense_crossover, n = 2000
# and 4000, 16 and 64 sources); the R package switches at 1/2 as well.
DENSE_SHARE = 0.5


def prefer_dense(n, edges):
    """Whether a dense graph of n nodes with this many edges goes to the
    dense dijkstra (which also needs n * n < 2**31)."""
    return n * n < 2**31 and edges > DENSE_SHARE * n * n


def _dense_array(name, graph):
    try:
        array = np.asarray(graph)
    except (TypeError, ValueError) as error:
        raise ValueError(f"{name} must be a numeric array ({error})") from None
    check.real_dtype(name, array.dtype)
    check.square_shape(name, array.shape)
    return array


def rows_of_cells(mask, values):
    """Rows of the cells where ``mask`` holds, in row-major order already."""
    n = mask.shape[0]
    rows, columns = np.nonzero(mask)
    if rows.size > check.INT32_MAX:
        raise ValueError(f"the graph must have at most 2**31 - 1 edges, got {rows.size}")
    return _csr.Rows(_csr.row_offsets(rows, n), columns.astype(np.int32),
                     check.for_library(values[rows, columns], np.float64), n)


def _smallest_of_duplicates(name, graph):
    n = _csr.sizes(name, graph)
    entries = graph.tocoo()
    return _csr.from_entries(entries.row, entries.col, entries.data, n)


def edges(name, graph, smallest_duplicate=False):
    """(canonical rows of the edges, True when the input was dense).

    Duplicates of a sparse input are summed, as converting it to CSR does;
    with ``smallest_duplicate`` a non-canonical CSR or CSC input keeps the
    smallest of them instead, which is what csgraph's traversals see.
    """
    if check.is_sparse(graph):
        # has_canonical_format reads the arrays, so they are checked first.
        _csr.check_compressed(name, graph, _csr.sizes(name, graph))
        if (smallest_duplicate and graph.format in ("csr", "csc")
                and not graph.has_canonical_format):
            return _smallest_of_duplicates(name, graph), False
        return _csr.canonical_rows(name, graph, keep_zeros=True), False
    if np.ma.isMaskedArray(graph):
        array = _dense_array(name, graph.data)
        return rows_of_cells(~np.ma.getmaskarray(graph), array), False
    array, edge = dense_edges(name, graph)
    return rows_of_cells(edge, array), True


def dense_edges(name, graph):
    """(the array, its n x n bool mask of edges) of a dense, unmasked graph."""
    array = _dense_array(name, graph)
    if array.dtype.kind == "f":
        edge = np.isfinite(array) & (np.abs(array) > NULL_TOLERANCE)
    else:
        edge = array != 0
    return array, edge
