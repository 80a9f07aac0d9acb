"""Randomised agglomerative clustering: the histogram of final cluster sizes."""

import numpy as np

from . import _validate as check
from ._abi import double_scalar, doubles, int32_scalar, int32s
from ._loader import lib


def cluster_size_histogram(distances, missing=None, counts=None):
    """Cluster n objects at random and count the final cluster sizes.

    ``distances`` is an n x n matrix. Starting from singletons, each pass
    merges one pair of clusters drawn with a probability that grows with the
    inverse of their mean distance; a pair is never merged while a distance
    between their members equals ``missing`` (compared by equality, so NaN,
    the default, marks nothing: use a value such as -1.0 to mark missing
    distances). It stops when no pair can merge.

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
    matrix, n = check.square_matrix("distances", distances)
    marker = np.nan if missing is None else check.real("missing", missing)
    if counts is None:
        sizes = np.zeros(n, dtype=np.int32)
    else:
        sizes = check.int32_output("counts", counts, n)
    if n == 0:
        return sizes
    lib().rand_hclust(doubles(matrix), int32_scalar(n), double_scalar(marker), int32s(sizes))
    return sizes
