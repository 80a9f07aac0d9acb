"""The library's real-valued assignment with scipy.optimize's signature."""

from __future__ import annotations

import ctypes
from typing import Tuple

import numpy as np
from numpy.typing import ArrayLike

from . import _validate as check
from ._abi import (STATUS_FAILED_CHECK, STATUS_INFEASIBLE, STATUS_INVALID_COST, STATUS_NAMES,
                   STATUS_OK, STATUS_OUT_OF_MEMORY, STATUS_UNWRITTEN, doubles, int32_scalar,
                   int32s, storage_failure)
from ._loader import lib

__all__ = ["linear_sum_assignment"]


def _as_costs(cost_matrix):
    """The costs as a float64 matrix, converted as SciPy converts them: an
    ndarray under NumPy's "safe" casting rule (TypeError otherwise), anything
    else through ``np.array(x, dtype=np.float64)`` with its own errors."""
    if isinstance(cost_matrix, np.ndarray):
        costs = check.unmasked("cost_matrix", cost_matrix)
        costs = np.asarray(costs).astype(np.float64, casting="safe", copy=False)
    else:
        costs = np.array(cost_matrix, dtype=np.float64)
    if costs.ndim != 2:
        raise ValueError(f"expected a matrix (2-D array), got a {costs.ndim}-D array")
    return costs


def _invalid_entries(costs, maximize):
    """The ValueError for a matrix the library refused as invalid, saying which
    kind of entry it holds."""
    forbidden, invalid = (-np.inf, np.inf) if maximize else (np.inf, -np.inf)
    if np.isnan(costs).any():
        why = "NaN"
    elif (costs == invalid).any():
        why = f"{invalid} (only {forbidden} marks a forbidden cell when "\
              f"{'maximising' if maximize else 'minimising'})"
    else:
        why = "finite entries whose spread max - min exceeds the largest double"
    return ValueError(f"matrix contains invalid numeric entries: {why}")


def linear_sum_assignment(cost_matrix: ArrayLike,
                          maximize: bool = False) -> Tuple[np.ndarray, np.ndarray]:
    """Solve the linear sum assignment problem, as scipy.optimize's function.

    Parameters
    ----------
    cost_matrix : array_like, shape (rows, cols)
        Real costs: bool, integer or float arrays, or nested lists; any shape
        of matrix. An ``inf`` cell is forbidden (``-inf`` with
        ``maximize=True``).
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
    TypeError
        For an ndarray that does not cast to float64 under NumPy's "safe"
        rule (complex, longdouble, object, strings, dates).
    ValueError
        For a matrix that is not 2-D, entries NaN or ``-inf`` (``+inf`` with
        ``maximize=True``), finite entries whose spread max - min overflows,
        a matrix with no assignment of allowed cells ("cost matrix is
        infeasible"), more than 2**31 - 1 rows or columns, and a masked
        array with masked entries. Anything else is converted by
        ``np.array(cost_matrix, dtype=np.float64)``, whose errors pass
        through.
    MemoryError
        When the solver cannot obtain its working storage.
    RuntimeError
        When the solver's result fails its self-check (only for costs whose
        sums leave the doubles).

    Notes
    -----
    Built on the library's ``solveAssignment``: shortest augmenting paths on
    row and column duals, rectangles without padding, the costs read in place
    (a float64, C-ordered, aligned matrix is not copied; a tall one is
    transposed into a copy). Its result is checked against a dual
    certificate before it is returned. The total is exactly optimal where
    the costs and their sums are exact in doubles (integers below
    2**50 / (rows + cols), for one), and otherwise within the bound the
    library's header states.

    Differences from ``scipy.optimize.linear_sum_assignment``:

    - among several optimal assignments the solver's own order decides, so
      ``col_ind`` may differ from SciPy's on ties; the total is the same;
    - finite costs whose spread max - min is not a finite double raise
      ValueError (SciPy may solve them);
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
    costs = _as_costs(cost_matrix)
    rows, cols = costs.shape
    if rows == 0 or cols == 0:
        return np.empty(0, dtype=np.intp), np.empty(0, dtype=np.intp)
    if rows > check.INT32_MAX or cols > check.INT32_MAX:
        raise ValueError(f"cost_matrix must have at most 2**31 - 1 rows and columns, "
                         f"got {rows} x {cols}")
    costs = check.for_library(costs, np.float64)
    chosen = np.zeros(rows, dtype=np.int32)
    status = ctypes.c_int32(STATUS_UNWRITTEN)
    lib().solveAssignment(doubles(costs), int32_scalar(rows), int32_scalar(cols),
                          int32_scalar(1 if maximize else 0), int32s(chosen),
                          ctypes.byref(status))
    code = status.value
    if code == STATUS_INVALID_COST:
        raise _invalid_entries(costs, maximize)
    if code == STATUS_INFEASIBLE:
        raise ValueError("cost matrix is infeasible: no assignment of min(rows, cols) "
                         "allowed (non-infinite) cells exists")
    if code == STATUS_FAILED_CHECK:
        raise RuntimeError("solveAssignment's result failed its optimality self-check; "
                           "the costs are likely so large that their sums overflow")
    if code == STATUS_OUT_OF_MEMORY:
        raise storage_failure("solveAssignment", f"O(rows + cols) vectors for {rows} x {cols} costs")
    if code != STATUS_OK:
        raise RuntimeError(f"solveAssignment wrote status {code} "
                           f"({STATUS_NAMES.get(code, 'an unknown code')}) for checked arguments: "
                           f"a fault in quorvex")
    if rows <= cols:
        return np.arange(rows, dtype=np.intp), chosen.astype(np.intp) - 1
    row_ind = np.flatnonzero(chosen).astype(np.intp)
    return row_ind, chosen[row_ind].astype(np.intp) - 1
