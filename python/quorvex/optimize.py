"""The library's assignment solver with scipy.optimize's signature."""

from __future__ import annotations

import ctypes
from typing import Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _validate as check
from ._abi import HungarianProblem, int32s, storage_failure
from ._loader import lib

_MINIMISE, _MAXIMISE = 0, 1
_INT32_MIN = -(2**31)


def _whole_costs(cost_matrix):
    """(the costs as a 2-D array, their min and max), or ValueError saying why
    not; every entry is a whole number within int32."""
    try:
        array = np.asarray(check.unmasked("cost_matrix", cost_matrix))
    except (TypeError, ValueError) as error:
        raise ValueError(f"cost_matrix must be a numeric array ({error})") from None
    if array.ndim != 2:
        raise ValueError(f"expected a matrix (2-D array), got a {array.ndim}-D array")
    if array.dtype.kind not in "biuf":
        raise ValueError(f"cost_matrix must hold whole numbers (bool, integer or float), "
                         f"got dtype {array.dtype}")
    if array.size == 0:
        return array, 0, 0
    if array.dtype.kind == "f":
        if not np.all(np.isfinite(array)):
            raise ValueError("cost_matrix contains NaN or infinite entries: the solver takes "
                             "whole-number costs only (SciPy's would take infinities as "
                             "forbidden cells)")
        if not np.all(array == np.trunc(array)):
            raise ValueError("cost_matrix contains fractional entries: the solver takes "
                             "whole-number costs within int32 only; scale and round them "
                             "first if that is what you mean")
    low, high = int(array.min()), int(array.max())
    if low < _INT32_MIN or high > check.INT32_MAX:
        raise ValueError(f"cost_matrix entries must lie within int32 "
                         f"(-2**31 .. 2**31 - 1), found {low} .. {high}")
    return array, low, high


def _strided(costs, low, high, maximize):
    """int32 rows with stride max(rows, cols), as hungarian_init reads them."""
    rows, cols = costs.shape
    if maximize:
        # The solver maximises by minimising max(0, max) - cost, which must
        # fit int32 for every entry.
        spread = max(0, high) - low
        if spread > check.INT32_MAX:
            raise ValueError(f"with maximize=True, max(0, max) - min of cost_matrix must be "
                             f"at most 2**31 - 1, got {spread}: the solver maximises through "
                             f"max(0, max) - cost in int32")
    size = max(rows, cols)
    # Every entry is a whole number within int32, so the casts are exact.
    if size == cols:
        return check.for_library(costs, np.int32), size
    strided = np.empty((rows, size), dtype=np.int32)
    np.copyto(strided[:, :cols], costs, casting="unsafe")
    strided[:, cols:] = 0
    return strided, size


def _chosen_columns(problem, rows):
    """The column chosen in each of the first ``rows`` rows, -1 for none."""
    size = problem.cols
    pointers = ctypes.cast(problem.assignment, ctypes.POINTER(ctypes.c_void_p * rows)).contents
    # A few rows at a time through one small buffer, which stays in cache.
    chunk = max(1, 2**18 // size)
    marks = np.empty((chunk, size), dtype=np.int32)
    line, at = size * marks.itemsize, marks.ctypes.data
    chosen = np.empty(rows, dtype=np.int64)
    for first in range(0, rows, chunk):
        count = min(chunk, rows - first)
        for i in range(count):
            ctypes.memmove(at + i * line, pointers[first + i], line)
        best = np.argmax(marks[:count], axis=1)
        best[marks[np.arange(count), best] != 1] = -1
        chosen[first:first + count] = best
    return chosen


def linear_sum_assignment(cost_matrix: ArrayLike,
                          maximize: bool = False) -> Tuple[np.ndarray, np.ndarray]:
    """Solve the linear sum assignment problem, as scipy.optimize's function.

    Parameters
    ----------
    cost_matrix : array_like, shape (rows, cols)
        Whole-number costs within int32 (-2**31 .. 2**31 - 1), as integer,
        bool or float arrays. Rectangular matrices are solved with
        zero-cost padding to a square one (k x k for k = max(rows, cols)).
    maximize : bool, default False
        Maximise the total instead.

    Returns
    -------
    row_ind, col_ind : numpy.ndarray of intp, shape (min(rows, cols),)
        Row ``row_ind[i]`` is assigned column ``col_ind[i]``, rows in
        ascending order, so that ``cost_matrix[row_ind, col_ind].sum()`` is
        minimal (maximal with ``maximize=True``).

    Raises
    ------
    ValueError
        For a matrix that is not 2-D, fractional, NaN or infinite entries,
        entries beyond int32, a masked array with masked entries, and with
        ``maximize=True`` a spread max(0, max) - min above 2**31 - 1.
    MemoryError
        When the solver cannot hold the matrix (the library also prints its
        out-of-memory line on standard error).

    Notes
    -----
    Built on the library's Hungarian solver (hungarian_init,
    hungarian_solve, hungarian_free), which works on int32 costs with
    64-bit sums inside: O(k**3) time in the worst case and 8 k**2 bytes.

    Differences from ``scipy.optimize.linear_sum_assignment``:

    - only whole-number costs within int32 are taken; fractional, NaN and
      infinite entries raise ValueError (SciPy takes any real costs and
      reads infinities as forbidden cells);
    - with ``maximize=True``, max(0, max) - min of the costs must be at most
      2**31 - 1, since the solver maximises by minimising
      max(0, max) - cost; otherwise ValueError;
    - among several optimal assignments the solver's scan order decides, so
      ``col_ind`` may differ from SciPy's on ties; the total is the same;
    - a masked array with masked entries is refused (SciPy reads the values
      under the mask).

    Examples
    --------
    >>> import numpy as np
    >>> from quorvex.optimize import linear_sum_assignment
    >>> cost = np.array([[4, 1, 3], [2, 0, 5], [3, 2, 2]])
    >>> row_ind, col_ind = linear_sum_assignment(cost)
    >>> col_ind, cost[row_ind, col_ind].sum()
    (array([1, 0, 2]), 5)
    """
    maximize = bool(maximize)
    costs, low, high = _whole_costs(cost_matrix)
    rows, cols = costs.shape
    if rows == 0 or cols == 0:
        return np.empty(0, dtype=np.intp), np.empty(0, dtype=np.intp)
    # The solver's record is square; its limit is checked before it exists.
    check.count_limit("cost_matrix (the side of the square problem)", max(rows, cols))
    strided, size = _strided(costs, low, high, maximize)
    raw = lib()
    problem = HungarianProblem()
    raw.hungarian_init(ctypes.byref(problem), int32s(strided), rows, cols,
                       _MAXIMISE if maximize else _MINIMISE)
    if not problem.cost:
        raise storage_failure("hungarian_init", f"a {size} x {size} int32 problem")
    try:
        raw.hungarian_solve(ctypes.byref(problem))
        chosen = _chosen_columns(problem, rows)
    finally:
        raw.hungarian_free(ctypes.byref(problem))
    if chosen[0] < 0:
        # The solver leaves the record unchanged (no cell chosen) when it
        # cannot obtain its scratch storage.
        raise storage_failure("hungarian_solve", f"O(k) vectors at k = {size}")
    real = chosen < cols
    row_ind = np.flatnonzero(real).astype(np.intp)
    return row_ind, chosen[real].astype(np.intp)
