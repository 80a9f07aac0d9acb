"""Adaptive neighbour selection on a point cloud."""

import numpy as np

from . import _validate as check
from ._abi import double_scalar, doubles, int32_scalar, int32s, storage_failure
from ._loader import lib

# The library's stated limit: every distance below 2**53.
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
    0-based point positions, followed by -1 padding: ``row[row >= 0]`` are
    the neighbours (mask before indexing, since ``points[-1]`` is the last
    point).
    Requires 0 <= k_min <= k_max <= n - 1, an angle_limit that is not NaN,
    n*dim and n*k_max below 2**31, and n*n below 2**31 with ``weights``.

    >>> import numpy as np, quorvex
    >>> line = np.array([[0.0], [1.0], [2.0], [3.0]])
    >>> quorvex.adaptive_neighbours(line, k_min=1, k_max=3)
    array([[ 1, -1, -1],
           [ 2,  0, -1],
           [ 1,  3, -1],
           [ 2, -1, -1]], dtype=int32)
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
    k_min = check.integer("k_min", k_min, minimum=0)
    if k_min > k_max:
        raise ValueError(f"k_min must be at most k_max = {k_max}, got {k_min}")
    angle = check.real("angle_limit", angle_limit, allow_nan=False)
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
    neighbours = np.full((n, k_max), -1, dtype=np.int32)
    if n == 0 or k_max == 0:
        return neighbours
    lib().estimK_RML(doubles(array), doubles(measure), int32_scalar(n), int32_scalar(dim),
                     int32_scalar(k_min), int32_scalar(k_max), double_scalar(angle),
                     int32s(neighbours))
    if neighbours[0, 0] < 0:
        # The library writes every position (0 for padding), or none when it
        # cannot obtain its scratch storage.
        raise storage_failure("estimK_RML", f"O(n + k_max) at n = {n}")
    # The library numbers points from 1 with 0 for "none".
    neighbours -= 1
    return neighbours


def neighbour_graph(neighbours, weights=None):
    """Symmetric sparse adjacency matrix of a neighbour table.

    ``neighbours`` is an (n, k) table of 0-based point positions padded with
    -1, as ``adaptive_neighbours`` returns it. Entry (i, j) of the result is
    stored when j is in row i or i is in row j; its value is 1.0, or
    ``weights[i, j]`` when an n x n matrix ``weights`` (dense or
    scipy.sparse) is given. Entries whose weight is 0 are left out, because
    the graph functions read a zero as no edge.

    Returns a ``scipy.sparse.csr_array`` of shape (n, n) holding at most
    2 n k entries; no dense n x n matrix is built. Needs SciPy.

    >>> import numpy as np, quorvex
    >>> quorvex.neighbour_graph(np.array([[1], [0], [1]])).toarray()
    array([[0., 1., 0.],
           [1., 0., 1.],
           [0., 1., 0.]])
    """
    from scipy import sparse

    table = np.asarray(neighbours)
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
        values = _picked_weights(weights, n, rows, cols)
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
    array = check.real_matrix("weights", weights)
    if array.shape != (n, n):
        raise ValueError(f"weights must be ({n}, {n}) to match neighbours, got {array.shape}")
    return array[rows, cols]
