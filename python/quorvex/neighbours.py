"""Adaptive neighbour selection on a point cloud."""

from __future__ import annotations

import ctypes
from typing import TYPE_CHECKING, Optional

import numpy as np
from numpy.typing import ArrayLike

if TYPE_CHECKING:
    import scipy.sparse

from . import _validate as check
from ._abi import STATUS_UNWRITTEN, double_scalar, doubles, int32_scalar, int32s, status_error
from ._loader import lib
from ._progress import Progress, flag
from . import _dask
from ._threads import checked_n_jobs, run_each, worker_count

# The library's stated limit: every distance below 2**53.
_DISTANCE_LIMIT = 2.0**53
_NO_WEIGHTS = np.array([-1.0])


def _point_limit(n, factor, name):
    """n*dim and n*k_max below 2**31, the limits quorvex.h states for
    estimK_RML. The library forms these positions in 64 bits, so this is no
    overflow guard: the wrapper keeps its calls within what the header
    promises. n*n is limited only with a weight matrix, whose own check
    covers it."""
    if n * factor > check.INT32_MAX:
        raise ValueError(f"points: n*{name} must be below 2**31, that is at most "
                         f"{check.INT32_MAX // factor} points with {name} = {factor}, got n = {n}")


def adaptive_neighbours(points: ArrayLike, k_min: int, k_max: int, angle_limit: float = 0.0,
                        weights: Optional[ArrayLike] = None, *, n_jobs: Optional[int] = None,
                        progress: bool = False) -> np.ndarray:
    """Select an adaptive set of neighbours for every point of a cloud.

    For each point the ``k_max`` nearest points are candidates, nearest
    first; a candidate f is dropped when a closer candidate c sees the
    point and f at an angle whose cosine is below ``-angle_limit`` (0 drops
    what lies beyond a right angle at c, 1 drops nothing). Dropped
    candidates come back, nearest first, until the row holds ``k_min``;
    then far members beyond ``k_min`` whose measure is at least 1.5 times
    the mean of the row (1.8 with ``weights``) are trimmed from the end.

    Parameters
    ----------
    points : array_like, shape (n, dim)
        Finite coordinates, dim >= 1, all points within a distance of
        2**53 of each other.
    k_min, k_max : int
        0 <= k_min <= k_max <= n - 1.
    angle_limit : float, default 0.0
        Not NaN; infinities are taken (-inf drops nothing, inf every tested
        candidate).
    weights : array_like or scipy.sparse matrix, shape (n, n), optional
        The trimming measure: entry (i, g) instead of the Euclidean
        distance; ``weights[0, 0]`` must be >= 0 and no entry NaN (a
        sparse matrix is densified).
    n_jobs : int or None, default None
        Threads, as joblib counts them: None is 1 (or the ``n_jobs`` of an
        active ``joblib.parallel_backend`` context; only the number is taken
        from it), -1 every CPU, -2 all but one; never more than n. The
        result is the same for every ``n_jobs``. Threads need library 1.7
        (the shared index); with an older one the call runs on one. Inside
        ``joblib.parallel_backend("dask")`` with a ``distributed.Client``
        the blocks of rows run on the cluster instead.
    progress : bool, default False
        Show a bar on standard error (tqdm, when it is installed; otherwise
        a counter line) that advances per finished block of rows: one
        block per thread, so with ``n_jobs=1`` it only shows the end.

    Returns
    -------
    neighbours : numpy.ndarray of int32, shape (n, k_max)
        Row i lists point i's neighbours as 0-based point positions,
        followed by -1 padding: ``row[row >= 0]`` are the neighbours (mask
        before indexing, since ``points[-1]`` is the last point).

    Raises
    ------
    ValueError
        For points that are not a 2-D real array, of dimension 0, with a
        NaN or infinite coordinate or spread beyond 2**53; k_min or k_max
        out of their range; a NaN ``angle_limit``; ``weights`` of the wrong
        shape, with a negative first entry or a NaN; a masked array with
        masked entries; n*dim or n*k_max not below 2**31, or n*n with
        ``weights``; ``n_jobs=0``. Every size is checked before anything is
        copied.
    MemoryError
        When the library cannot obtain its working storage.
    KeyboardInterrupt
        Ctrl-C stops the call once the blocks under way are done.

    Notes
    -----
    With one thread, one call of the library's estimK_RML_rows over every
    row: close to n log n distances in few dimensions (a k-d tree), all
    n**2 in many. With t threads the library first builds one spatial
    index of the cloud into an array of this process (its top levels in one
    call, one subtree a thread), then each thread reads it for
    one block of n/t rows taken in the index's order, so that each keeps to
    one region of the cloud. Every thread holds O(n + k_max) scratch of its
    own besides the index, 1 + 1.125 dim to 1 + 1.25 dim doubles a point.

    On a Dask cluster the index is built here, then the cloud, the weights
    and the index are scattered to every worker once, and each task is a
    block of rows that reads them; the result is the same table.

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> line = np.array([[0.0], [1.0], [2.0], [3.0]])
    >>> quorvex.adaptive_neighbours(line, k_min=1, k_max=3)
    array([[ 1, -1, -1],
           [ 2,  0, -1],
           [ 1,  3, -1],
           [ 2, -1, -1]], dtype=int32)
    """
    shown = flag(progress)
    n_jobs = checked_n_jobs(n_jobs)
    array = check.real_array("points", points, 2)
    n, dim = array.shape
    if dim == 0:
        raise ValueError(f"points must have at least one coordinate, got shape {array.shape}: "
                         f"without coordinates every distance is 0 and no row is defined")
    _point_limit(n, dim, "dim")
    k_max = check.integer("k_max", k_max, minimum=0)
    if k_max > max(n - 1, 0):
        raise ValueError(f"k_max must be at most n - 1 = {n - 1} (n = {n} points), got {k_max}")
    _point_limit(n, k_max, "k_max")
    k_min = check.integer("k_min", k_min, minimum=0)
    if k_min > k_max:
        raise ValueError(f"k_min must be at most k_max = {k_max}, got {k_min}")
    angle = check.real("angle_limit", angle_limit, allow_nan=False)
    measure = _weight_matrix(weights, n)
    array = check.for_library(array, np.float64)
    if not np.all(np.isfinite(array)):
        raise ValueError("points must hold finite coordinates, found NaN or infinity")
    if n:
        with np.errstate(over="ignore"):
            extent = float(np.sqrt(np.sum(np.square(array.max(axis=0) - array.min(axis=0)))))
        if not extent < _DISTANCE_LIMIT:
            raise ValueError("points must lie within a distance of 2**53 of each other")
    neighbours = np.full((n, k_max), -1, dtype=np.int32)
    if n == 0 or k_max == 0:
        return neighbours
    arguments = (array, measure, n, dim, k_min, k_max, angle)
    workers = worker_count(n_jobs, n)
    if _dask.active():
        with Progress(1, "adaptive_neighbours", "blocks", shown) as bar:
            _on_dask(*arguments, neighbours, workers, bar)
    else:
        if workers > 1 and not lib().has("estimK_RML_index_rows"):
            # A library before 1.7 has no shared index; each block would
            # build its own, so the blocks run one after the other instead.
            workers = 1
        with Progress(workers, "adaptive_neighbours", "blocks", shown) as bar:
            if workers == 1:
                _rows(lib().estimK_RML_rows, *arguments, 0, n, neighbours)
                bar.advance()
            else:
                index = shared_index(array, n, dim, k_max, workers)
                _by_index_blocks(*arguments, index, neighbours, workers, bar)
    # The library numbers points from 1 with 0 for "none".
    neighbours -= 1
    return neighbours


def _size(n, k_max):
    return f"O(n * dim + n + k_max) at n = {n}"


def _raise_for(export, status, n, k_max):
    error = status_error(export, status.value, _size(n, k_max))
    if error is not None:
        raise error


def _rows(function, array, measure, n, dim, k_min, k_max, angle, first, count, out):
    """Rows first .. first + count - 1 of the table into ``out`` by
    estimK_RML_rows."""
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    function(doubles(array), doubles(measure), int32_scalar(n), int32_scalar(dim),
             int32_scalar(k_min), int32_scalar(k_max), double_scalar(angle),
             int32_scalar(first), int32_scalar(count), int32s(out), ctypes.byref(status))
    _raise_for("estimK_RML_rows", status, n, k_max)


def shared_index(array, n, dim, k_max, workers=1):
    """The library's spatial index of the cloud in an array of float64: its
    top levels in one call, its parts shared out over ``workers`` threads,
    then sealed. The array holds no pointers and may be copied, pickled or
    sent to other processes."""
    raw = lib()
    length = ctypes.c_double(0.0)
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    raw.estimK_RML_index_size(int32_scalar(n), int32_scalar(dim), int32_scalar(k_max),
                              ctypes.byref(length), ctypes.byref(status))
    _raise_for("estimK_RML_index_size", status, n, k_max)
    index = np.empty(int(length.value), dtype=np.float64)
    # Each level of the top is one pass over the cloud on one thread, so the
    # parts are as few as give every thread one (the library rounds up to a
    # power of two).
    parts = ctypes.c_int32(1 if workers <= 1 else workers)
    status.value = STATUS_UNWRITTEN
    raw.estimK_RML_index_build(doubles(array), int32_scalar(n), int32_scalar(dim),
                               int32_scalar(k_max), ctypes.byref(parts), doubles(index),
                               ctypes.byref(length), ctypes.byref(status))
    _raise_for("estimK_RML_index_build", status, n, k_max)
    if parts.value == 0:
        return index
    function = raw.estimK_RML_index_part

    def one(part):
        code = ctypes.c_int32(STATUS_UNWRITTEN)
        function(int32_scalar(n), int32_scalar(dim), int32_scalar(k_max), ctypes.byref(parts),
                 int32_scalar(part), doubles(index), ctypes.byref(length), ctypes.byref(code))
        _raise_for("estimK_RML_index_part", code, n, k_max)

    run_each(one, parts.value, workers)
    status.value = STATUS_UNWRITTEN
    raw.estimK_RML_index_seal(doubles(array), int32_scalar(n), int32_scalar(dim),
                              int32_scalar(k_max), doubles(index), ctypes.byref(length),
                              ctypes.byref(status))
    _raise_for("estimK_RML_index_seal", status, n, k_max)
    return index


def _index_rows(array, measure, n, dim, k_min, k_max, angle, index, first, count, out,
                in_index_order):
    """estimK_RML_index_rows: rows first .. first + count - 1 into ``out``
    (the caller's order, out holds those rows), or positions of the index's
    order (out is the whole table)."""
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    length = ctypes.c_double(index.size)
    lib().estimK_RML_index_rows(
        doubles(array), doubles(measure), int32_scalar(n), int32_scalar(dim),
        int32_scalar(k_min), int32_scalar(k_max), double_scalar(angle), doubles(index),
        ctypes.byref(length), int32_scalar(first), int32_scalar(count),
        int32_scalar(1 if in_index_order else 0), int32s(out), ctypes.byref(status))
    _raise_for("estimK_RML_index_rows", status, n, k_max)


def _by_index_blocks(array, measure, n, dim, k_min, k_max, angle, index, neighbours, workers,
                     bar):
    """One block of the index's order per worker: points near in space, so
    that each thread keeps to one region of the cloud; each call writes its
    rows in their places of the one table."""
    bounds = [block * n // workers for block in range(workers + 1)]

    def one(block):
        _index_rows(array, measure, n, dim, k_min, k_max, angle, index, bounds[block],
                    bounds[block + 1] - bounds[block], neighbours, True)

    run_each(one, workers, workers, bar)


def _dask_block(array, measure, index, k_min, k_max, angle, first, count):
    """The task a Dask worker runs: rows first .. first + count - 1 through
    the scattered index, in the library's numbering."""
    n, dim = array.shape
    out = np.empty((count, k_max), dtype=np.int32)
    _index_rows(array, measure, n, dim, k_min, k_max, angle, index, first, count, out, False)
    return out


def _on_dask(array, measure, n, dim, k_min, k_max, angle, neighbours, workers, bar):
    """Blocks of rows as tasks of the active Dask client, the cloud, the
    weights and the index (built here, once, on this machine's threads)
    scattered to every worker once."""
    index = shared_index(array, n, dim, k_max, max(workers, 1))
    results = _dask.run_blocks(_dask_block, (array, measure, index), n,
                               lambda block: (k_min, k_max, angle, block.start, len(block)))
    first = 0
    for rows in results:
        neighbours[first:first + len(rows)] = rows
        first += len(rows)
    bar.advance()


def _weight_matrix(weights, n):
    """The n x n trimming measure as the library reads it, or the single
    negative value that stands for none."""
    if weights is None:
        return _NO_WEIGHTS
    measure, size = check.square_matrix("weights", weights)
    if size != n:
        raise ValueError(f"weights must be ({n}, {n}) to match points, got {measure.shape}")
    if n == 0:
        return _NO_WEIGHTS
    if not measure[0, 0] >= 0.0:
        # The library reads a negative or NaN first entry as "no matrix".
        raise ValueError(
            f"weights[0, 0] must be >= 0 (a negative or NaN first entry means "
            f"no weight matrix), got {measure[0, 0]}"
        )
    nan = np.isnan(measure)
    if nan.any():
        # One NaN in a row's mean stops that row's trimming without a word.
        i, j = np.argwhere(nan)[0]
        raise ValueError(f"weights must not hold NaN, found one at ({i}, {j})")
    return measure


def neighbour_graph(neighbours: ArrayLike,
                    weights: Optional[ArrayLike] = None) -> scipy.sparse.csr_array:
    """Symmetric sparse adjacency matrix of a neighbour table.

    Parameters
    ----------
    neighbours : array_like of int, shape (n, k)
        0-based point positions padded with -1, as ``adaptive_neighbours``
        returns them.
    weights : array_like or scipy.sparse matrix, shape (n, n), optional
        The value of each pair; without it every pair weighs 1.0.

    Returns
    -------
    graph : scipy.sparse.csr_array, shape (n, n)
        Entry (i, j) is stored when j is in row i or i is in row j, and
        equals entry (j, i): 1.0, or the smaller of ``weights[i, j]`` and
        ``weights[j, i]`` (the one that is not NaN when only one is).
        Pairs whose weight is 0 are left out, because the graph functions
        read a zero as no edge. At most 2 n k entries; no dense n x n
        matrix is built.

    Raises
    ------
    ValueError
        For a table that is not 2-D, not integer or holds positions outside
        -1 .. n - 1, and ``weights`` of another shape than (n, n) or masked.
    ImportError
        Without SciPy.

    Notes
    -----
    O(n k log(n k)) time and O(n k) memory; no library call.

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> quorvex.neighbour_graph(np.array([[1], [0], [1]])).toarray()
    array([[0., 1., 0.],
           [1., 0., 1.],
           [0., 1., 0.]])
    >>> w = np.array([[0, 3.0, 0], [2.0, 0, 0], [0, 0, 0]])
    >>> quorvex.neighbour_graph(np.array([[1], [0], [-1]]), weights=w).toarray()
    array([[0., 2., 0.],
           [2., 0., 0.],
           [0., 0., 0.]])
    """
    from scipy import sparse

    table = np.asarray(check.unmasked("neighbours", neighbours))
    if table.ndim != 2:
        raise ValueError(f"neighbours must be a 2-D (n, k) table, got {table.ndim} dimension(s)")
    if table.size and table.dtype.kind not in "iu":
        raise ValueError(f"neighbours must hold integer point positions, got dtype {table.dtype}")
    n = table.shape[0]
    if table.size and (table.min() < -1 or table.max() >= n):
        raise ValueError(f"neighbours must hold point positions 0..{n - 1} or -1 for padding")
    rows = np.repeat(np.arange(n, dtype=np.int64), table.shape[1])
    cols = table.reshape(-1).astype(np.int64)
    kept = cols >= 0
    rows, cols = rows[kept], cols[kept]
    # Both directions of every listed pair, each cell once.
    cells = np.unique(np.concatenate([rows * n + cols, cols * n + rows]))
    rows, cols = cells // n, cells % n
    if weights is None:
        values = np.ones(cells.size)
    else:
        # Each pair's two cells take the smaller of its two weights, so
        # that an asymmetric matrix still gives a symmetric graph.
        values = np.fmin(_picked_weights(weights, n, rows, cols),
                         _picked_weights(weights, n, cols, rows))
        kept = values != 0.0
        rows, cols, values = rows[kept], cols[kept], values[kept]
    return sparse.csr_array((values, (rows, cols)), shape=(n, n))


def _picked_weights(weights, n, rows, cols):
    """weights[rows, cols] as float64, without densifying a sparse matrix."""
    if check.is_sparse(weights):
        if weights.shape != (n, n):
            raise ValueError(f"weights must be ({n}, {n}) to match neighbours, got {weights.shape}")
        picked = weights.tocsr()[rows, cols]
        return np.asarray(picked, dtype=np.float64).reshape(-1)
    array = check.real_array("weights", weights, 2)
    if array.shape != (n, n):
        raise ValueError(f"weights must be ({n}, {n}) to match neighbours, got {array.shape}")
    return np.asarray(array[rows, cols], dtype=np.float64)
