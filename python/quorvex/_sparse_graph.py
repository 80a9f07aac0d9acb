"""Library calls on a graph in canonical compressed rows (``_csr.Rows``).

Each returns what the export writes, in the library's own numbering, and
turns the status the export writes into an exception.
"""

import ctypes
import threading

import numpy as np

from ._abi import STATUS_UNWRITTEN, double_scalar, doubles, int32_scalar, int32s, status_error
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


def strong_components(rows):
    """1 + the smallest node of each node's strong component."""
    return _labels("strongComponentsSparse", rows, lib().strongComponentsSparse)


def propagation(rows):
    """The propagation method's labels, 1-based."""
    def call(row_start, columns, values, n, labels, status):
        lib().getConnexSparse(row_start, columns, values, n, int32_scalar(0), labels, status)
    return _labels("getConnexSparse", rows, call)


def _search(pointers, n, sources, limit, paths, origins):
    """dijkstraSparseSources from the 1-based int32 ``sources`` at once."""
    status = _status()
    lib().dijkstraSparseSources(*pointers, int32_scalar(n), int32s(sources),
                                int32_scalar(sources.size), double_scalar(limit), doubles(paths),
                                int32s(origins), ctypes.byref(status))
    _raise_for("dijkstraSparseSources", status, f"O(n) at n = {n}")


def nearest(rows, sources, limit=np.inf):
    """One search from every 0-based node of ``sources``, no path longer than
    ``limit``: (the library's 3 n reals, the n 1-based origins, 0 for none)."""
    paths = np.empty(3 * rows.n)
    origins = np.empty(rows.n, dtype=np.int32)
    starts = np.asarray(sources, dtype=np.int64) + 1
    _search(_rows(rows), rows.n, starts.astype(np.int32), limit, paths, origins)
    return paths, origins


def each_source(rows, sources, take, n_jobs, limit=np.inf, progress=None):
    """A search from each 0-based source in turn, no path longer than
    ``limit``, on the workers that ``n_jobs`` gives: ``take(row, paths,
    origins)`` reads the library's 3 n reals and n origins of source
    ``sources[row]`` from buffers that each worker reuses for all its
    sources, so that no (sources, 3 n) block is ever held."""
    pointers = _rows(rows)
    n = rows.n
    local = threading.local()

    def one(row):
        buffers = getattr(local, "buffers", None)
        if buffers is None:
            buffers = local.buffers = (np.empty(3 * n), np.empty(n, dtype=np.int32),
                                       np.empty(1, dtype=np.int32))
        paths, origins, start = buffers
        start[0] = sources[row] + 1
        _search(pointers, n, start, limit, paths, origins)
        take(row, paths, origins)

    run_each(one, len(sources), worker_count(n_jobs, len(sources)), progress)


def _block_task(rows, sources, limit):
    """On a worker: the 3 n reals and n origins of each source of a block."""
    out = np.empty((len(sources), 3 * rows.n))
    found = np.empty((len(sources), rows.n), dtype=np.int32)

    def take(row, paths, origins):
        out[row] = paths
        found[row] = origins

    each_source(rows, sources, take, 1, limit)
    return out, found


def _each_source_on_dask(rows, sources, take, limit):
    """each_source on the Dask cluster of an active joblib context: the graph
    scattered once, a block of sources a task, each row handed to ``take``
    in order as the blocks come back."""
    done = 0
    for paths, origins in _dask.run_blocks(_block_task, (rows,), len(sources),
                                           lambda block: (sources[block.start:block.stop], limit)):
        for row in range(len(paths)):
            take(done + row, paths[row], origins[row])
        done += len(paths)


def paths(rows, sources, n_jobs, progress=None, limit=np.inf):
    """dijkstraSparse's 3 n reals for each 0-based source, one row each, on
    the workers that ``n_jobs`` gives; a node farther than ``limit`` is
    written as unreached."""
    out = np.empty((len(sources), 3 * rows.n))

    def take(row, paths, origins):
        out[row] = paths

    each_source(rows, sources, take, n_jobs, limit, progress)
    return out
