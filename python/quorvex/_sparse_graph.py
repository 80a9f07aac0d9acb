"""Library calls on a graph in canonical compressed rows (``_csr.Rows``).

Each returns what the export writes, in the library's own numbering, and
turns the status the export writes into an exception.
"""

import ctypes

import numpy as np

from ._abi import STATUS_UNWRITTEN, doubles, int32_scalar, int32s, status_error
from ._loader import lib
from . import _dask
from ._threads import run_each, worker_count


def _status():
    return ctypes.c_int32(STATUS_UNWRITTEN)


def _raise_for(export, status, size):
    error = status_error(export, status.value, size)
    if error is not None:
        raise error


def _rows(rows):
    return int32s(rows.row_start), int32s(rows.columns), doubles(rows.values)


def _labels(export, rows, call):
    labels = np.zeros(rows.n, dtype=np.int32)
    if rows.n:
        status = _status()
        call(*_rows(rows), int32_scalar(rows.n), int32s(labels), ctypes.byref(status))
        _raise_for(export, status, f"O(n) at n = {rows.n}")
    return labels


def weak_components(rows):
    """1 + the smallest node of each node's weak component."""
    return _labels("weakComponentsSparse", rows, lib().weakComponentsSparse)


def propagation(rows):
    """The propagation method's labels, 1-based."""
    def call(row_start, columns, values, n, labels, status):
        lib().getConnexSparse(row_start, columns, values, n, int32_scalar(0), labels, status)
    return _labels("getConnexSparse", rows, call)


def _paths_task(rows, sources):
    return paths(rows, sources, 1)


def paths(rows, sources, n_jobs, progress=None):
    """dijkstraSparse's 3 n reals for each 0-based source, one row each, on
    the workers that ``n_jobs`` gives, or on the Dask cluster of an active
    joblib context (the graph scattered once, a block of sources a task)."""
    if _dask.active():
        return np.concatenate(_dask.run_blocks(
            _paths_task, (rows,), len(sources), lambda block: (sources[block.start:block.stop],)))
    out = np.empty((len(sources), 3 * rows.n))
    pointers = _rows(rows)

    def one(row):
        status = _status()
        lib().dijkstraSparse(*pointers, int32_scalar(rows.n), int32_scalar(sources[row] + 1),
                             doubles(out[row]), ctypes.byref(status))
        _raise_for("dijkstraSparse", status, f"O(n) at n = {rows.n}")

    run_each(one, len(sources), worker_count(n_jobs, len(sources)), progress)
    return out
