"""Randomised agglomerative clustering: the histogram of final cluster sizes."""

from __future__ import annotations

import ctypes
import sys
from typing import NamedTuple, Optional, Union

import numpy as np
from numpy.typing import ArrayLike

from . import _validate as check
from ._abi import STATUS_UNWRITTEN, double_scalar, doubles, int32_scalar, int32s, status_error
from ._loader import lib
from ._progress import Progress, flag
from ._seeds import run_seeds
from ._threads import joblib_context, run_each, worker_count

RandomState = Union[None, int, np.random.SeedSequence, np.random.Generator]


def cluster_size_histogram(distances: ArrayLike, missing: Optional[float] = None,
                           counts: Optional[np.ndarray] = None, *,
                           max_distance: Optional[float] = None, repeats: int = 1,
                           random_state: RandomState = None, n_jobs: Optional[int] = None,
                           progress: bool = False) -> np.ndarray:
    """Cluster n objects at random and count the final cluster sizes.

    Starting from singletons, each pass merges one pair of clusters drawn
    with a probability that grows with the inverse of their mean distance;
    a pair is never merged while a distance between their members is
    missing. It stops when no pair can merge.

    Parameters
    ----------
    distances : array_like or scipy.sparse matrix
        An n x n matrix, symmetric (d[i, j] == d[j, i] for every i != j,
        any NaN equal to any other NaN; the diagonal is not read), or the
        condensed form that ``scipy.spatial.distance.pdist`` returns: the
        n(n - 1)/2 distances of the pairs (0, 1), (0, 2), ...,
        (n - 2, n - 1); a condensed vector of length 0 stands for a single
        object. A condensed vector reaches the library as it is (no n x n
        matrix is built) when it is float64 and contiguous. A scipy.sparse matrix is densified (an absent entry is a
        distance 0). NaN distances, and the masked entries of a masked
        array, are missing.
    missing : float, optional
        A marker: distances equal to it are missing too.
    counts : numpy.ndarray of int32, shape (n,), optional
        A caller's C-contiguous array to which the sum is added in place,
        once, and which is returned. A count that would pass 2**31 - 1
        raises OverflowError and leaves it as it was.
    max_distance : float, optional
        Every distance greater than it is missing too.
    repeats : int, default 1
        Independent runs, summed.
    random_state : None, int, numpy.random.SeedSequence or numpy.random.Generator
        As NumPy's ``default_rng`` takes it: None draws fresh entropy from
        the operating system on every call, so that calls are independent
        of one another; anything else than the four raises TypeError, a
        legacy ``RandomState`` included.
    n_jobs : int or None, default None
        Runs at once, as joblib counts them: None is 1 (or the ``n_jobs`` of
        an active ``joblib.parallel_backend`` context), -1 every CPU, -2
        all but one; never more than ``repeats``.
    progress : bool, default False
        Show a bar on standard error (tqdm, when it is installed; otherwise
        a counter line). It advances per finished run when the runs are
        serial or on threads, and per finished batch under another joblib
        backend (see Notes).

    Returns
    -------
    counts : numpy.ndarray of int32, shape (n,)
        Entry s - 1 is the number of final clusters of size s, summed over
        the runs (``counts`` itself when it is given).

    Raises
    ------
    ValueError
        For a matrix that is not square, not symmetric or not real; a
        condensed vector of a length that is no n(n - 1)/2; n*n not below
        2**31 (checked before anything is copied); a negative distance
        other than the marker (the first one is named; -0.0 is a zero);
        distances so large that
        the sums of a pair's distances could overflow (n**2/4 times the
        largest |distance| not below the largest double, about 1.8e308);
        a NaN ``max_distance``; ``repeats`` below 1; ``n_jobs=0``; a bad
        ``counts``.
    TypeError
        For a ``random_state`` of another kind.
    OverflowError
        When a count would pass 2**31 - 1.
    MemoryError
        When a run cannot obtain its working storage.
    KeyboardInterrupt
        Ctrl-C stops the call once the runs under way (one per worker) are
        done; ``counts`` is then left as it was.

    Notes
    -----
    Run i (0-based) is the C call ``rand_hclust_condensed`` (condensed
    input) or ``rand_hclust_seeded_status`` (a matrix), which give the same
    histogram for the same pairs, with the int32 seed ``seeds[i]``, where ``seeds`` is
    ``SeedSequence(random_state).generate_state(repeats, numpy.uint32)``
    for an int (the SeedSequence itself when one is given), and
    ``random_state.integers(0, 2**32, size=repeats, dtype=numpy.uint32)``
    for a Generator (which advances it), each word read as a two's-complement
    int32 (``seeds.view(numpy.int32)``). So the same int gives the same
    histogram in every process, within one version of the library; run 0
    of ``repeats=k`` is the ``repeats=1`` run; and a host can reproduce any
    run from its seed. Seeds are 32-bit: among many thousands of runs a
    few may share a seed and repeat a run exactly, a share of about
    repeats / 2**33 of the runs, which leaves the summed histogram
    practically unaffected.

    Missing distances: NaN and the masked entries are handed to the library
    as the marker, or, without one, as a value that no distance equals;
    so are the distances beyond ``max_distance``. That takes one copy of
    the distances; cells that already hold the marker need none.

    Parallel runs go to threads of this process (the C call releases the
    GIL), also inside a ``joblib.parallel_backend("threading")`` context.
    Inside a context of another backend (``"loky"``, ``"dask"`` with a
    ``distributed.Client``) they go through ``joblib.Parallel`` on that
    backend, which Debian's joblib 1.2 cannot make hand back results one
    by one: with ``progress`` the runs are then handed over in batches of
    about a twentieth of them (at least ``n_jobs``), and the bar advances
    per finished batch. The result equals the serial one for the same
    ``random_state``, whatever ``n_jobs`` and backend. Memory: every run in
    progress reads the one copy of the distances and holds working storage
    of its own, about 4.8 * n**2 bytes from condensed input (43 MB at n =
    3000) and 9 * n**2 bytes from a matrix; process-based backends also
    copy ``distances`` to each worker.

    Examples
    --------
    >>> import numpy as np, quorvex
    >>> d = np.ones((4, 4)) - np.eye(4)
    >>> d[:2, 2:] = d[2:, :2] = -1.0
    >>> quorvex.cluster_size_histogram(d, missing=-1.0, repeats=3, random_state=1)
    array([0, 6, 0, 0], dtype=int32)
    >>> d[:2, 2:] = d[2:, :2] = np.nan
    >>> quorvex.cluster_size_histogram(d, repeats=3, random_state=1)
    array([0, 6, 0, 0], dtype=int32)
    """
    shown = flag(progress)
    form = _distances_form(distances)
    n = form.n
    marker = np.nan if missing is None else check.real("missing", missing)
    limit = None
    if max_distance is not None:
        limit = check.real("max_distance", max_distance, allow_nan=False)
    repeats = check.integer("repeats", repeats, minimum=1)
    workers = worker_count(n_jobs, repeats)
    if counts is None:
        sizes = np.zeros(n, dtype=np.int32)
    else:
        sizes = check.int32_output("counts", counts, n)
    seeds = run_seeds(random_state, repeats)
    if n == 0:
        return sizes
    if not form.condensed:
        _refuse_asymmetric(form.values)
    form, marker = _marked_missing(form, marker, limit)
    _refuse_overflowing_sums(form, marker)
    _refuse_negative(form, marker)
    with Progress(repeats, "cluster_size_histogram", "runs", shown) as bar:
        total = _histograms(form, marker, seeds, workers, bar)
    summed = sizes + total
    if summed.max() > check.INT32_MAX:
        # numpy's int32 addition would wrap to negative counts without a word.
        raise OverflowError(
            f"cluster_size_histogram: a count would reach {int(summed.max())}, beyond the "
            f"int32 limit 2**31 - 1; split the repeats over several counts arrays")
    sizes[...] = summed
    return sizes


class _Form(NamedTuple):
    """The distances as the library reads them: an n x n float64 matrix, or
    the n(n - 1)/2 pairs of the condensed form, which the library reads in
    place (``rand_hclust_condensed``)."""
    values: np.ndarray
    n: int
    condensed: bool


def _distances_form(distances):
    """The form of the caller's distances: a square matrix, a masked one
    (masked entries become NaN, in a copy), or a condensed vector, passed
    as it is when it is float64, aligned and contiguous."""
    if np.ma.isMaskedArray(distances):
        data, n = check.square_array("distances", np.ma.getdata(distances))
        return _Form(np.where(np.ma.getmaskarray(distances), np.nan, data.astype(np.float64)), n, False)
    if check.is_sparse(distances) or np.ndim(distances) != 1:
        matrix, n = check.square_matrix("distances", distances)
        return _Form(matrix, n, False)
    condensed = check.real_array("distances", distances, 1)
    pairs = condensed.size
    n = int((1 + np.sqrt(1 + 8 * pairs)) // 2)
    while n * (n - 1) // 2 > pairs:
        n -= 1
    while n * (n - 1) // 2 < pairs:
        n += 1
    if n * (n - 1) // 2 != pairs:
        raise ValueError(
            f"distances: a condensed vector holds n(n - 1)/2 distances, got {pairs}, which "
            f"lies between {(n - 1) * (n - 2) // 2} (n = {n - 1}) and {n * (n - 1) // 2} (n = {n})"
        )
    check.count_limit("distances", n)
    return _Form(check.for_library(condensed, np.float64), n, True)


_BLOCK_CELLS = 2**18


def _blocks(form):
    """(first position, block) over the stored cells in blocks of about a
    quarter million (a few MB of temporaries for the checks, small beside
    the library's own storage): row blocks of a matrix, runs of a condensed
    vector."""
    if form.condensed:
        step = _BLOCK_CELLS
        for first in range(0, form.values.size, step):
            yield first, form.values[first:first + step]
        return
    n = form.n
    rows = max(1, _BLOCK_CELLS // max(n, 1))
    for first in range(0, n, rows):
        yield first, form.values[first:min(first + rows, n)]


def _off_diagonal(form, first, block):
    """Whether each cell of the block is read by the library: every pair of
    a condensed vector, the cells off the diagonal of a matrix."""
    read = np.ones(block.shape, dtype=bool)
    if not form.condensed:
        rows = np.arange(block.shape[0])
        read[rows, rows + first] = False
    return read


def _cell_name(form, first, position):
    """How the caller names the cell at ``position`` of a block."""
    if not form.condensed:
        i, j = (int(v) for v in position)
        return f"d[{i + first}, {j}]"
    k = first + int(position[0])
    n = form.n
    # Row i of the pairs starts at i n - i (i + 1) / 2.
    i = int(n - 2 - np.floor(np.sqrt(-8 * k + 4 * n * (n - 1) - 7) / 2 - 0.5))
    j = int(k + i + 1 - n * (n - 1) // 2 + (n - i) * (n - i - 1) // 2)
    return f"distances[{k}] (the pair {i}, {j})"

def _row_blocks(n):
    """Row ranges of about a million cells, so that the checks' temporaries
    stay small beside the library's own n**2 storage."""
    rows = max(1, 2**20 // max(n, 1))
    return ((first, min(first + rows, n)) for first in range(0, n, rows))


def _refuse_asymmetric(matrix):
    """The library reads both triangles, in an order of its own: a matrix
    that differs from its transpose would answer by which triangle holds
    what, so it is refused."""
    n = matrix.shape[0]
    for first, last in _row_blocks(n):
        rows, mirrored = matrix[first:last], matrix[:, first:last].T
        same = rows == mirrored
        if same.all():
            continue
        same |= np.isnan(rows) & np.isnan(mirrored)
        same[np.arange(last - first), np.arange(first, last)] = True
        if same.all():
            continue
        i, j = (int(v) for v in np.argwhere(~same)[0])
        i += first
        raise ValueError(
            f"distances must be symmetric (d[i, j] == d[j, i] for every i != j, any NaN equal "
            f"to any other): d[{i}, {j}] = {matrix[i, j]!r} but d[{j}, {i}] = {matrix[j, i]!r}")


def _marked_missing(form, marker, limit):
    """The distances with their NaN cells and the cells above ``limit`` set
    to the marker, and the marker.

    Without a marker, one is chosen that no distance equals. A matrix's
    diagonal, which the library never reads, is left as it is. Only when
    some cell is to change are the distances copied, once: a marker that
    the caller's array already holds costs nothing.
    """
    lost_any = False
    for first, block in _blocks(form):
        lost = np.isnan(block)
        if limit is not None:
            lost |= block > limit
        lost &= _off_diagonal(form, first, block)
        if lost.any():
            lost_any = True
            break
    if not lost_any:
        return form, marker
    if marker != marker:
        marker = _unused_value(form)
    values = form.values.copy()
    marked = form._replace(values=values)
    for first, block in _blocks(marked):
        lost = np.isnan(block)
        if limit is not None:
            lost |= block > limit
        lost &= _off_diagonal(marked, first, block)
        block[lost] = marker
    return marked, marker


def _refuse_negative(form, marker):
    """A negative distance (other than the marker; -0.0 is a zero) would be
    clustered as the library defines it, giving a negative mean that never
    merges; as a distance it is a mistake, refused with its first cell."""
    for first, block in _blocks(form):
        negative = block < 0
        if marker == marker:
            negative &= block != marker
        negative &= _off_diagonal(form, first, block)
        if negative.any():
            position = np.argwhere(negative)[0]
            raise ValueError(
                f"distances must not be negative: {_cell_name(form, first, position)} = "
                f"{float(block[tuple(position)])!r} (pass missing= to mark missing distances)")


_LARGEST_DOUBLE = sys.float_info.max


def _refuse_overflowing_sums(form, marker):
    """A pair of clusters of a and b objects sums a * b <= n**2/4 distances;
    the sum must stay finite for its mean to mean anything."""
    n = form.n
    if n < 2:
        return
    largest = 0.0
    for first, block in _blocks(form):
        magnitude = np.abs(block)
        magnitude[~np.isfinite(magnitude)] = 0.0
        if marker == marker:
            magnitude[block == marker] = 0.0
        magnitude[~_off_diagonal(form, first, block)] = 0.0
        largest = max(largest, float(magnitude.max()))
    if not n * n / 4 * largest < _LARGEST_DOUBLE:
        raise ValueError(
            f"distances are too large: a pair of clusters sums up to n**2/4 = {n * n / 4:g} "
            f"of them, and n**2/4 times the largest |distance| ({largest:.6g}) must be below "
            f"the largest double, {_LARGEST_DOUBLE:.6g}; scale the distances down")


def _unused_value(form):
    """A value that no cell holds: -inf or inf where one is absent (found a
    block at a time, without a copy), else the double just above the first
    value that has a gap after it (n*n values cannot fill every gap)."""
    for candidate in (-np.inf, np.inf):
        if not any((block == candidate).any() for _, block in _blocks(form)):
            return candidate
    values = form.values
    used = np.unique(values[~np.isnan(values)])
    above = np.nextafter(used[:-1], np.inf)
    return float(above[above < used[1:]][0])


def _export(form):
    return "rand_hclust_condensed" if form.condensed else "rand_hclust_seeded_status"


def _storage(form):
    per_cell = 4.8 if form.condensed else 9
    return f"about {per_cell} * n**2 bytes at n = {form.n}"


def _one_run(function, form, marker, seed):
    """The histogram of one run, in a cleared int32 buffer of its own, so
    that the library's int32 additions stay far from overflow however many
    runs are summed."""
    run = np.zeros(form.n, dtype=np.int32)
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    function(doubles(form.values), int32_scalar(form.n), double_scalar(marker), int32s(run),
             int32_scalar(int(seed)), ctypes.byref(status))
    error = status_error(_export(form), status.value, _storage(form))
    if error is not None:
        raise error
    return run


def _runs(form, marker, seeds):
    """The histograms of the runs with these seeds, summed in int64 (also
    the task that other joblib backends run, in their own processes)."""
    total = np.zeros(form.n, dtype=np.int64)
    function = getattr(lib(), _export(form))
    for seed in seeds:
        total += _one_run(function, form, marker, seed)
    return total


def _histograms(form, marker, seeds, workers, bar):
    context = joblib_context()
    if context is not None and not getattr(context[0], "uses_threads", False):
        return _joblib_runs(form, marker, seeds, workers, bar)
    if context is not None and type(context[0]).__name__ == "SequentialBackend":
        workers = 1
    total = np.zeros(form.n, dtype=np.int64)
    function = getattr(lib(), _export(form))

    def add(run):
        total[...] += run

    run_each(lambda i: _one_run(function, form, marker, seeds[i]), seeds.size, workers,
             bar, add)
    return total


def _joblib_runs(form, marker, seeds, workers, bar):
    import joblib
    # One task per run; integer sums do not depend on the order in which
    # the tasks finish. Without a bar to advance, one batch of them all.
    batch = max(workers, -(-seeds.size // 20)) if bar.enabled else seeds.size
    total = np.zeros(form.n, dtype=np.int64)
    for first in range(0, seeds.size, batch):
        part = seeds[first:first + batch]
        histograms = joblib.Parallel(n_jobs=workers, prefer="threads")(
            joblib.delayed(_runs)(form, marker, part[i:i + 1]) for i in range(part.size))
        total += np.sum(histograms, axis=0, dtype=np.int64)
        bar.advance(part.size)
    return total
