"""quorvex.optimize.linear_sum_assignment against SciPy's, by total."""

import numpy as np
import pytest
from scipy import optimize as scipy_optimize

import quorvex
from conftest import assert_unchanged, requires, unchanged
from quorvex.optimize import linear_sum_assignment

pytestmark = requires("hungarian_init", "hungarian_solve", "hungarian_free")


def assert_optimal(cost, maximize):
    rows, cols = np.shape(cost)
    snapshot = unchanged(cost) if isinstance(cost, np.ndarray) else []
    row_ind, col_ind = linear_sum_assignment(cost, maximize=maximize)
    assert_unchanged(snapshot)
    expected_rows, expected_cols = scipy_optimize.linear_sum_assignment(cost, maximize=maximize)
    assert row_ind.dtype == col_ind.dtype == expected_rows.dtype
    assert row_ind.shape == col_ind.shape == (min(rows, cols),)
    # a valid assignment: rows ascending, no row or column twice
    assert np.all(np.diff(row_ind) > 0) and np.unique(col_ind).size == col_ind.size
    if rows <= cols:
        assert row_ind.tolist() == list(range(rows))
    cost = np.asarray(cost, dtype=np.int64)
    assert cost[row_ind, col_ind].sum() == cost[expected_rows, expected_cols].sum()


@pytest.mark.parametrize("maximize", [False, True])
@pytest.mark.parametrize("shape", [(1, 1), (5, 5), (30, 30), (7, 3), (3, 7), (40, 25), (1, 9)])
@pytest.mark.parametrize("high", [2, 10, 1000, 10**6])
def test_totals_match_scipy(rng, maximize, shape, high):
    for _ in range(3):
        assert_optimal(rng.integers(-high // 2, high, size=shape), maximize)


@pytest.mark.parametrize("cost", [
    [[4, 1, 3], [2, 0, 5], [3, 2, 2]],
    np.array([[4, 1, 3], [2, 0, 5], [3, 2, 2]], dtype=np.float32),
    np.array([[1.0, 2.0], [2.0, 1.0], [0.0, 0.0]]),
    np.array([[True, False], [False, True]]),
    np.array([[2**31 - 1, 0], [0, 0]]),                 # max(0, max) - min = 2**31 - 1
    np.array([[-5, -1], [-3, -2]], dtype=np.int8),
    np.zeros((6, 6), dtype=int),
])
@pytest.mark.parametrize("maximize", [False, True])
def test_small_and_extreme_matrices(cost, maximize):
    assert_optimal(cost, maximize)


def test_the_whole_int32_range_is_minimised():
    assert_optimal(np.array([[2**31 - 1, -(2**31)], [0, 5], [-(2**31), 2**31 - 1]]), False)


@pytest.mark.parametrize("shape", [(0, 0), (0, 4), (3, 0)])
def test_empty_matrices(shape):
    row_ind, col_ind = linear_sum_assignment(np.zeros(shape))
    expected = scipy_optimize.linear_sum_assignment(np.zeros(shape))
    assert row_ind.shape == col_ind.shape == (0,) and row_ind.dtype == expected[0].dtype


def test_rectangular_with_more_rows_leaves_the_costliest_rows_out():
    cost = np.array([[9, 9], [1, 5], [5, 1], [9, 9]])
    row_ind, col_ind = linear_sum_assignment(cost)
    assert row_ind.tolist() == [1, 2] and col_ind.tolist() == [0, 1]


@pytest.mark.parametrize("cost, kwargs, message", [
    ([[0.5, 1], [1, 0]], {}, "fractional entries"),
    ([[np.nan, 1], [1, 0]], {}, "NaN or infinite"),
    ([[np.inf, 1], [1, 0]], {}, "NaN or infinite"),
    ([[2**31, 1], [1, 0]], {}, "within int32"),
    (np.array([[-(2**31) - 1, 1], [1, 0]]), {}, "within int32"),
    ([[2**31 - 1, -1], [0, 0]], {"maximize": True}, r"max\(0, max\) - min .* 2\*\*31 - 1"),
    ([[1, -(2**31)], [0, 0]], {"maximize": True}, r"max\(0, max\) - min"),
    ([1, 2, 3], {}, "expected a matrix"),
    (np.zeros((2, 2, 2)), {}, "expected a matrix"),
    ([["a", "b"], ["c", "d"]], {}, "whole numbers"),
    (np.eye(2, dtype=complex), {}, "whole numbers"),
])
def test_refusals_say_why(cost, kwargs, message):
    with pytest.raises(ValueError, match=message):
        linear_sum_assignment(cost, **kwargs)


def test_a_solver_without_storage_raises_memory_error(monkeypatch):
    from quorvex import optimize

    class Empty:
        """hungarian_init leaves an empty record when storage runs out."""
        def __getattr__(self, name):
            return lambda *arguments: None

    monkeypatch.setattr(optimize, "lib", Empty)
    with pytest.raises(MemoryError, match="hungarian_init could not obtain"):
        linear_sum_assignment(np.eye(3))

    real = quorvex.lib()

    class Unsolved:
        """hungarian_solve leaves the record unchanged when storage runs out."""
        hungarian_init, hungarian_free = real.hungarian_init, real.hungarian_free

        def hungarian_solve(self, problem):
            pass

    monkeypatch.setattr(optimize, "lib", Unsolved)
    with pytest.raises(MemoryError, match="hungarian_solve could not obtain"):
        linear_sum_assignment(np.eye(3))
