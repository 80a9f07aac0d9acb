"""Adaptive neighbour selection on a point cloud."""

import numpy as np

from . import _validate as check
from ._abi import double_scalar, doubles, int32_scalar, int32s
from ._loader import lib

# Beyond this the library's distance to "itself" sentinel (largest distance
# + 1.0) no longer exceeds every distance.
_DISTANCE_LIMIT = 2.0**53
_NO_WEIGHTS = np.array([-1.0])


def _point_limit(n, factor, name):
    """The library forms n*dim and n*k_max in 32-bit arithmetic; n*n only with
    a weight matrix, whose own check covers it."""
    if n * factor > check.INT32_MAX:
        raise ValueError(f"points: n*{name} must be below 2**31, that is at most "
                         f"{check.INT32_MAX // factor} points with {name} = {factor}, got n = {n}")


def adaptive_neighbours(points, k_min, k_max, angle_limit=0.0, weights=None):
    """Select an adaptive set of neighbours for every point of a cloud.

    ``points`` is an (n, dim) array of finite coordinates. For each point the
    ``k_max`` nearest points are candidates, nearest first; a candidate f is
    dropped when a closer candidate c sees the point and f at an angle whose
    cosine is below ``-angle_limit`` (0 drops what lies beyond a right angle
    at c, 1 drops nothing). Dropped candidates come back, nearest first, until
    the row holds ``k_min``; then far members beyond ``k_min`` whose measure
    is at least 1.5 times the mean of the row (1.8 with ``weights``) are
    trimmed from the end. The measure is the Euclidean distance, or entry
    (i, g) of the n x n matrix ``weights`` when that is given.

    Returns an int32 (n, k_max) array: row i lists point i's neighbours as
    1-based point numbers, followed by zeros. Requires 0 <= k_max <= n - 1
    and k_min >= 0, n*dim and n*k_max below 2**31, and n*n below 2**31 with
    ``weights``.

    >>> import numpy as np, quorvex
    >>> line = np.array([[0.0], [1.0], [2.0], [3.0]])
    >>> quorvex.adaptive_neighbours(line, k_min=1, k_max=3)
    array([[2, 0, 0],
           [3, 1, 0],
           [2, 4, 0],
           [3, 0, 0]], dtype=int32)
    """
    array = check.real_matrix("points", points)
    n, dim = array.shape
    _point_limit(n, dim, "dim")
    if not np.all(np.isfinite(array)):
        raise ValueError("points must hold finite coordinates, found NaN or infinity")
    if n:
        with np.errstate(over="ignore"):
            extent = float(np.sqrt(np.sum(np.square(array.max(axis=0) - array.min(axis=0)))))
        if not extent < _DISTANCE_LIMIT:
            raise ValueError("points must lie within a distance of 2**53 of each other")
    k_max = check.integer("k_max", k_max, minimum=0)
    if k_max > max(n - 1, 0):
        raise ValueError(f"k_max must be at most n - 1 = {n - 1} (n = {n} points), got {k_max}")
    _point_limit(n, k_max, "k_max")
    k_min = check.integer("k_min", k_min, minimum=0, maximum=check.INT32_MAX)
    angle = check.real("angle_limit", angle_limit)
    measure = _NO_WEIGHTS
    if weights is not None:
        measure, size = check.square_matrix("weights", weights)
        if size != n:
            raise ValueError(f"weights must be ({n}, {n}) to match points, got {measure.shape}")
        if n and not measure[0, 0] >= 0.0:
            # The library reads a negative or NaN first entry as "no matrix".
            raise ValueError(
                f"weights[0, 0] must be >= 0 (a negative or NaN first entry means "
                f"no weight matrix), got {measure[0, 0]}"
            )
        if n == 0:
            measure = _NO_WEIGHTS
    neighbours = np.zeros((n, k_max), dtype=np.int32)
    if n == 0 or k_max == 0:
        return neighbours
    lib().estimK_RML(doubles(array), doubles(measure), int32_scalar(n), int32_scalar(dim),
                     int32_scalar(k_min), int32_scalar(k_max), double_scalar(angle),
                     int32s(neighbours))
    return neighbours


def neighbour_graph(neighbours, weights=None):
    """Symmetric n x n adjacency matrix of a neighbour table.

    Entry (i, j) is 1 (or ``weights[i, j]``) when j + 1 is in row i or i + 1
    is in row j of ``neighbours`` (as returned by ``adaptive_neighbours``).

    >>> import numpy as np, quorvex
    >>> quorvex.neighbour_graph(np.array([[2], [1], [2]]))
    array([[0., 1., 0.],
           [1., 0., 1.],
           [0., 1., 0.]])
    """
    table = np.asarray(neighbours)
    if table.ndim != 2:
        raise ValueError(f"neighbours must be a 2-D (n, k) table, got {table.ndim} dimension(s)")
    n = table.shape[0]
    if table.size and (table.min() < 0 or table.max() > n):
        raise ValueError(f"neighbours must hold point numbers 0..{n}")
    rows, slots = np.nonzero(table)
    cols = table[rows, slots].astype(np.intp) - 1
    adjacency = np.zeros((n, n))
    adjacency[rows, cols] = 1.0
    adjacency = np.maximum(adjacency, adjacency.T)
    if weights is not None:
        scale, size = check.square_matrix("weights", weights)
        if size != n:
            raise ValueError(f"weights must be ({n}, {n}) to match neighbours, got {scale.shape}")
        adjacency = adjacency * scale
    return adjacency
