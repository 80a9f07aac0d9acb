"""Randomised agglomerative clustering: the histogram of final cluster sizes."""

import numpy as np

from . import _validate as check
from ._abi import double_scalar, doubles, int32_scalar, int32s, storage_failure
from ._loader import lib
from ._seeds import run_seeds


def cluster_size_histogram(distances, missing=None, counts=None, *, max_distance=None,
                           repeats=1, random_state=None, n_jobs=None):
    """Cluster n objects at random and count the final cluster sizes.

    ``distances`` is an n x n matrix, or the condensed form that
    ``scipy.spatial.distance.pdist`` returns: the n(n - 1)/2 distances of
    the pairs (0, 1), (0, 2), ..., (n - 2, n - 1). A condensed vector of
    length 0 stands for a single object (pdist of one point), giving [1].
    A scipy.sparse matrix is densified (an absent entry is a distance 0).
    Starting from singletons, each pass
    merges one pair of clusters drawn with a probability that grows with the
    inverse of their mean distance; a pair is never merged while a distance
    between their members equals ``missing`` (compared by equality, so NaN,
    the default, marks nothing: use a value such as -1.0 to mark missing
    distances). With ``max_distance`` every distance greater than it counts
    as missing too, whether or not ``missing`` is given. It stops when no
    pair can merge.

    Returns an int32 array of n counts: entry s - 1 is the number of final
    clusters of size s, summed over ``repeats`` independent runs (default 1).
    With ``counts`` (a caller's C-contiguous int32 array of length n) the sum
    is added to it in place, once, and it is returned. A count that would
    pass 2**31 - 1 raises OverflowError and leaves ``counts`` as it was.

    Randomness, as NumPy's ``default_rng`` takes it: ``random_state`` is
    ``None`` (fresh entropy from the operating system on every call, so
    that calls are independent of one another), an int, a
    ``numpy.random.SeedSequence`` or a ``numpy.random.Generator``; anything
    else, a legacy ``RandomState`` included, raises ``TypeError``. Run i
    (0-based) is the C call ``rand_hclust_seeded`` with the int32 seed
    ``seeds[i]``, where ``seeds`` is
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

    ``n_jobs`` runs the repeats in parallel through joblib (an optional
    dependency; Debian's ``python3-joblib``), as ``joblib.Parallel(n_jobs,
    prefer="threads")``: threads by default, since the C call releases the
    GIL, while a backend chosen by the caller with
    ``joblib.parallel_backend`` still applies, Dask's included
    (``joblib.parallel_backend("dask")`` with a ``distributed.Client``).
    The result equals the serial one for the same ``random_state``, whatever
    ``n_jobs`` and backend. ``None`` (the default) runs them one after the
    other without joblib. Memory: every run in progress holds working
    storage of its own, about 9.2 * n**2 bytes (83 MB at n = 3000), so
    ``n_jobs`` concurrent runs hold ``n_jobs`` times that; process-based
    backends (loky, Dask workers) also copy ``distances`` to each worker.
    A run that cannot obtain its working storage raises MemoryError.

    >>> import numpy as np, quorvex
    >>> d = np.ones((4, 4)) - np.eye(4)
    >>> d[:2, 2:] = d[2:, :2] = -1.0
    >>> quorvex.cluster_size_histogram(d, missing=-1.0, repeats=3, random_state=1)
    array([0, 6, 0, 0], dtype=int32)
    """
    matrix, n = _square_distances(distances)
    marker = np.nan if missing is None else check.real("missing", missing)
    if max_distance is not None:
        matrix, marker = _beyond_as_missing(matrix, marker, max_distance)
    repeats = check.integer("repeats", repeats, minimum=1)
    if n_jobs is not None:
        n_jobs = check.integer("n_jobs", n_jobs)
        if n_jobs == 0:
            raise ValueError("n_jobs must be a positive number of workers, or negative as joblib counts them, not 0")
    if counts is None:
        sizes = np.zeros(n, dtype=np.int32)
    else:
        sizes = check.int32_output("counts", counts, n)
    seeds = run_seeds(random_state, repeats)
    if n == 0:
        return sizes
    if n_jobs is None:
        total = _runs(matrix, n, marker, seeds)
    else:
        total = _parallel_runs(matrix, n, marker, seeds, n_jobs)
    summed = sizes + total
    if summed.max() > check.INT32_MAX:
        # numpy's int32 addition would wrap to negative counts without a word.
        raise OverflowError(
            f"cluster_size_histogram: a count would reach {int(summed.max())}, beyond the "
            f"int32 limit 2**31 - 1; split the repeats over several counts arrays")
    sizes[...] = summed
    return sizes


def _square_distances(distances):
    """(float64 n x n matrix, n) from a square matrix or a condensed vector."""
    if check.is_sparse(distances) or np.ndim(distances) != 1:
        return check.square_matrix("distances", distances)
    condensed = check.real_vector("distances", distances)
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
    matrix = np.zeros((n, n))
    upper = np.triu_indices(n, 1)
    matrix[upper] = condensed
    matrix.T[upper] = condensed
    return matrix, n


def _beyond_as_missing(matrix, marker, max_distance):
    """The matrix with distances above max_distance set to the missing marker."""
    limit = check.real("max_distance", max_distance, allow_nan=False)
    beyond = matrix > limit
    if not beyond.any():
        return matrix, marker
    if marker != marker:
        # No marker yet: pick a value that no distance equals, so that only
        # the distances beyond the limit match it.
        marker = _unused_value(matrix)
    matrix = matrix.copy()
    matrix[beyond] = marker
    return matrix, marker


def _unused_value(matrix):
    used = np.unique(matrix[~np.isnan(matrix)])
    for candidate in (-np.inf, np.inf):
        if candidate not in used:
            return candidate
    # Both infinities occur: take the double just above the first value
    # that has a gap after it (n*n values cannot fill every gap).
    above = np.nextafter(used[:-1], np.inf)
    return float(above[above < used[1:]][0])


def _runs(matrix, n, marker, seeds):
    """The histograms of the runs with these seeds, summed in int64."""
    # Each run counts into a cleared int32 buffer, so that the library's
    # int32 additions stay far from overflow however many runs are summed.
    total = np.zeros(n, dtype=np.int64)
    run = np.empty(n, dtype=np.int32)
    function = lib().rand_hclust_seeded
    for seed in seeds:
        run[:] = 0
        function(doubles(matrix), int32_scalar(n), double_scalar(marker), int32s(run), int32_scalar(int(seed)))
        if not run.any():
            # A finished run counts every one of the n objects somewhere.
            raise storage_failure("rand_hclust_seeded", f"about 9.2 * n**2 bytes at n = {n}")
        total += run
    return total


def _parallel_runs(matrix, n, marker, seeds, n_jobs):
    try:
        import joblib
    except ImportError:
        raise ImportError(
            "n_jobs needs joblib (Debian's python3-joblib); leave n_jobs=None to run the repeats one after the other"
        ) from None
    # One task per run, batched by joblib; integer sums do not depend on the
    # order in which the tasks finish.
    histograms = joblib.Parallel(n_jobs=n_jobs, prefer="threads")(
        joblib.delayed(_runs)(matrix, n, marker, seeds[i:i + 1]) for i in range(seeds.size))
    return np.sum(histograms, axis=0, dtype=np.int64)
