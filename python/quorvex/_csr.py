"""scipy.sparse graphs as the compressed rows that the library reads.

The library takes canonical rows (columns strictly increasing within a row,
so no duplicates) with int32 offsets and columns and float64 values. A CSR
matrix that is already in that form is handed over without a copy, as
``neighbour_graph``'s output is; anything else is converted once, with
duplicates summed, as SciPy's canonical form sums them.
"""

from dataclasses import dataclass

import numpy as np

from . import _validate as check


@dataclass(frozen=True)
class Rows:
    """A square graph of ``n`` nodes in canonical compressed rows."""

    row_start: np.ndarray   # int32, n + 1 offsets
    columns: np.ndarray     # int32, one per stored entry
    values: np.ndarray      # float64, one per stored entry
    n: int

    @property
    def stored(self):
        return self.values.size


def _index_array(array):
    """int32 as the library reads it; the callers' bounds make every value fit."""
    return check.for_library(array, np.int32)


def _check_shape(name, value):
    n = check.square_shape(name, value.shape)
    if n > check.INT32_MAX:
        raise ValueError(f"{name} must have at most 2**31 - 1 nodes, got n = {n}")
    if value.nnz > check.INT32_MAX:
        raise ValueError(f"{name} must store at most 2**31 - 1 entries, got {value.nnz}")
    check.real_dtype(name, value.dtype)
    return n


def refuse_explicit_zeros(name, values):
    """A stored 0.0 is an edge for scipy.sparse.csgraph and none for this library."""
    # One read when every entry is positive (a NaN makes the minimum NaN);
    # otherwise NaN counts as non-zero, -0.0 as zero, as the library reads them.
    if values.size == 0 or values.min() > 0:
        return
    zeros = int(np.count_nonzero(values == 0))
    if zeros:
        raise ValueError(
            f"{name} holds {zeros} explicit zero(s): scipy.sparse.csgraph counts them as "
            f"edges, but this library reads a stored 0.0 as no edge; remove them with "
            f"eliminate_zeros() or store a positive weight"
        )


def check_compressed(name, value, n):
    """``check_row_arrays`` for a CSR or CSC matrix (the arrays of a square
    one obey the same rules); other formats have no offsets."""
    if value.format in ("csr", "csc"):
        check_row_arrays(name, value, n)


def check_row_arrays(name, rows, n):
    """The arrays of a CSR matrix as its shape says they must be.

    SciPy trusts them once the matrix exists, and a caller may have changed
    them since (``m.indptr[-1] += 1``); an offset past the end of
    ``indices`` or ``data`` would make SciPy's own routines and the library
    read beyond the arrays. Each check reads the arrays as they are, before
    any of them is used.
    """
    indptr, indices, data = rows.indptr, rows.indices, rows.data
    if indptr.ndim != 1 or indptr.size != n + 1:
        raise ValueError(f"{name}.indptr must hold n + 1 = {n + 1} offsets, got {indptr.size}")
    if indptr.dtype.kind not in "iu" or indices.dtype.kind not in "iu":
        raise ValueError(f"{name}.indptr and {name}.indices must be integer arrays, got "
                         f"{indptr.dtype} and {indices.dtype}")
    if indptr[0] != 0:
        raise ValueError(f"{name}.indptr must start at 0, got {indptr[0]}")
    if n and np.any(indptr[1:] < indptr[:-1]):
        at = int(np.flatnonzero(indptr[1:] < indptr[:-1])[0])
        raise ValueError(f"{name}.indptr must not decrease, but indptr[{at + 1}] = {indptr[at + 1]} "
                         f"< indptr[{at}] = {indptr[at]}")
    last = int(indptr[-1])
    for part, array in (("indices", indices), ("data", data)):
        if array.ndim != 1 or last > array.size:
            raise ValueError(f"{name}.indptr ends at {last}, past the {array.size} entries of "
                             f"{name}.{part}")
    if last and (indices[:last].min() < 0 or indices[:last].max() >= n):
        raise ValueError(f"{name}.indices must hold columns in 0..{n - 1}")


def canonical_rows(name, value, *, keep_zeros=False):
    """Rows of a square scipy.sparse matrix or array of any format.

    The sizes are checked before anything is copied, and a CSR matrix's
    arrays before anything reads them. Explicit zeros, also those that
    summed duplicates leave, are refused unless ``keep_zeros``.
    """
    n = _check_shape(name, value)
    check_compressed(name, value, n)
    rows = value.tocsr()
    check_row_arrays(name, rows, n)
    if not rows.has_canonical_format:
        # tocsr() may return the caller's own matrix, or arrays it shares,
        # and sum_duplicates() works in place.
        rows = rows.copy()
        rows.sum_duplicates()
    stored = int(rows.indptr[-1])
    values = check.for_library(rows.data[:stored], np.float64)
    if not keep_zeros:
        refuse_explicit_zeros(name, values)
    return Rows(_index_array(rows.indptr), _index_array(rows.indices[:stored]), values, n)


def sizes(name, value):
    """n of a square scipy.sparse matrix, its sizes, kind and compressed
    arrays checked."""
    n = _check_shape(name, value)
    check_compressed(name, value, n)
    return n


def from_entries(rows, columns, values, n):
    """Canonical rows of entries in any order; a cell given more than once
    keeps the smallest of its values that is not NaN (NaN when all are)."""
    rows = np.asarray(rows, dtype=np.int64)
    columns = np.asarray(columns, dtype=np.int64)
    # Stable, so that runs already in order (as the two halves of a
    # symmetrised graph are) merge in linear time.
    order = np.argsort(rows * n + columns, kind="stable")
    rows, columns, values = rows[order], columns[order], np.asarray(values, np.float64)[order]
    if rows.size:
        first = np.flatnonzero(np.concatenate(
            ([True], (rows[1:] != rows[:-1]) | (columns[1:] != columns[:-1]))))
        values = np.fmin.reduceat(values, first)
        rows, columns = rows[first], columns[first]
    if rows.size > check.INT32_MAX:
        raise ValueError(f"the graph must have at most 2**31 - 1 entries, got {rows.size}")
    return Rows(row_offsets(rows, n), _index_array(columns), check.for_library(values, np.float64), n)


def row_offsets(rows, n):
    """The n + 1 int32 offsets of compressed rows whose entries, in row
    order, lie in the rows ``rows`` (non-negative ints below n, fewer than
    2**31 of them)."""
    row_start = np.zeros(n + 1, dtype=np.int32)
    np.cumsum(np.bincount(rows, minlength=n), out=row_start[1:])
    return row_start
