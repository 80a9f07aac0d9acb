"""Randomised agglomerative clustering: the histogram of final cluster sizes."""

import numpy as np

from . import _validate as check
from ._abi import double_scalar, doubles, int32_scalar, int32s
from ._loader import lib


def cluster_size_histogram(distances, missing=None, counts=None, *, max_distance=None):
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
    clusters of size s. With ``counts`` (a caller's C-contiguous int32 array
    of length n) the counts are added to it in place and it is returned, so
    that repeated calls accumulate a distribution.

    The draws come from the C library's process-wide generator, reseeded from
    the calendar time in whole seconds at every call: two calls within the
    same second on the same input give the same result.

    >>> import numpy as np, quorvex
    >>> d = np.ones((4, 4)) - np.eye(4)
    >>> d[:2, 2:] = d[2:, :2] = -1.0
    >>> quorvex.cluster_size_histogram(d, missing=-1.0)
    array([0, 2, 0, 0], dtype=int32)
    """
    matrix, n = _square_distances(distances)
    marker = np.nan if missing is None else check.real("missing", missing)
    if max_distance is not None:
        matrix, marker = _beyond_as_missing(matrix, marker, max_distance)
    if counts is None:
        sizes = np.zeros(n, dtype=np.int32)
    else:
        sizes = check.int32_output("counts", counts, n)
    if n == 0:
        return sizes
    lib().rand_hclust(doubles(matrix), int32_scalar(n), double_scalar(marker), int32s(sizes))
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
