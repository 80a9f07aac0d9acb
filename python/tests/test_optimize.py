"""quorvex.optimize.linear_sum_assignment against SciPy's: totals, the very
assignment on continuous costs, conversions and errors."""

import ctypes

import numpy as np
import pytest
from scipy import optimize as scipy_optimize

from conftest import assert_unchanged, requires, unchanged
from quorvex import optimize
from quorvex.optimize import linear_sum_assignment

pytestmark = requires("solveAssignment")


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
    cost = np.asarray(cost, dtype=np.float64)
    assert cost[row_ind, col_ind].sum() == cost[expected_rows, expected_cols].sum()


@pytest.mark.parametrize("maximize", [False, True])
@pytest.mark.parametrize("shape", [(1, 1), (5, 5), (30, 30), (7, 3), (3, 7), (40, 25), (1, 9)])
@pytest.mark.parametrize("high", [2, 10, 1000, 10**6])
def test_whole_number_totals_match_scipy(rng, maximize, shape, high):
    for _ in range(3):
        assert_optimal(rng.integers(-high // 2, high, size=shape), maximize)


@pytest.mark.parametrize("maximize", [False, True])
@pytest.mark.parametrize("shape", [(1, 1), (2, 7), (50, 50), (120, 40), (40, 120), (500, 500),
                                   (300, 500), (500, 300)])
def test_continuous_costs_give_scipys_assignment(rng, maximize, shape):
    # The optimum is unique with probability 1.
    for scale in (1.0, 1e-9, 1e12):
        cost = rng.normal(size=shape) * scale
        row_ind, col_ind = linear_sum_assignment(cost, maximize=maximize)
        expected = scipy_optimize.linear_sum_assignment(cost, maximize=maximize)
        assert row_ind.tolist() == expected[0].tolist()
        assert col_ind.tolist() == expected[1].tolist()


@pytest.mark.parametrize("maximize", [False, True])
@pytest.mark.parametrize("shape", [(20, 20), (15, 40), (40, 15)])
def test_forbidden_cells_are_avoided_as_scipy_avoids_them(rng, maximize, shape):
    for share in (0.3, 0.7):
        cost = rng.random(shape)
        cost[rng.random(shape) < share] = -np.inf if maximize else np.inf
        try:
            expected = scipy_optimize.linear_sum_assignment(cost, maximize=maximize)
        except ValueError:
            with pytest.raises(ValueError, match="cost matrix is infeasible"):
                linear_sum_assignment(cost, maximize=maximize)
            continue
        row_ind, col_ind = linear_sum_assignment(cost, maximize=maximize)
        assert row_ind.tolist() == expected[0].tolist() and col_ind.tolist() == expected[1].tolist()


@pytest.mark.parametrize("cost", [
    [[4, 1, 3], [2, 0, 5], [3, 2, 2]],
    [[0.5, 1.25], [1, 0]],
    [[np.inf, 1.0], [2.0, 3.0], [0.5, np.inf]],
    np.array([[4, 1, 3], [2, 0, 5], [3, 2, 2]], dtype=np.float32),
    np.array([[4, 1, 3], [2, 0, 5], [3, 2, 2]], dtype=np.float16),
    np.array([[1.0, 2.0], [2.0, 1.0], [0.0, 0.0]]),
    np.array([[True, False], [False, True]]),
    np.array([[2**31 - 1, -(2**31)], [0, 5], [-(2**31), 2**31 - 1]]),
    np.array([[-5, -1], [-3, -2]], dtype=np.int8),
    np.array([[7, 1], [3, 2]], dtype=np.uint64),
    np.array([[2**40, 1], [3, 2**40]], dtype=np.int64),
    np.zeros((6, 6), dtype=int),
    [["1", "2"], ["3", "0.5"]],                       # a list goes through np.array(x, float)
    np.array([[1.0, 2.0], [3.0, 4.0]])[:, ::-1],      # a view with a negative stride
    np.asfortranarray(np.arange(12.0).reshape(3, 4) % 5),
], ids=lambda c: type(c).__name__ + "/" + str(np.asarray(c).dtype))
@pytest.mark.parametrize("maximize", [False, True])
def test_small_and_extreme_matrices(cost, maximize):
    if maximize and np.isposinf(np.asarray(cost, dtype=float)).any():
        cost = -np.asarray(cost, dtype=float)
    assert_optimal(cost, maximize)


@pytest.mark.parametrize("shape", [(0, 0), (0, 4), (3, 0)])
def test_empty_matrices(shape):
    row_ind, col_ind = linear_sum_assignment(np.zeros(shape))
    expected = scipy_optimize.linear_sum_assignment(np.zeros(shape))
    assert row_ind.shape == col_ind.shape == (0,) and row_ind.dtype == expected[0].dtype


def test_rectangular_with_more_rows_leaves_the_costliest_rows_out():
    cost = np.array([[9, 9], [1, 5], [5, 1], [9, 9]])
    row_ind, col_ind = linear_sum_assignment(cost)
    assert row_ind.tolist() == [1, 2] and col_ind.tolist() == [0, 1]


def test_a_one_row_problem_takes_its_best_column():
    # What a rectangle's certificate must get right: the worse column passes
    # the square conditions.
    assert linear_sum_assignment([[3.0, 1.0]])[1].tolist() == [1]
    assert linear_sum_assignment([[3.0, 1.0]], maximize=True)[1].tolist() == [0]


# Inputs that SciPy refuses, and the class of its error; the message must
# carry the gist of SciPy's.
REFUSED = [
    ("nan", [[np.nan, 1], [1, 0]], {}, "invalid numeric entries"),
    ("minus_inf", [[-np.inf, 1], [1, 0]], {}, "invalid numeric entries"),
    ("plus_inf_maximised", [[np.inf, 1], [1, 0]], {"maximize": True}, "invalid numeric entries"),
    ("infeasible", [[np.inf, np.inf], [1, 0]], {}, "cost matrix is infeasible"),
    ("infeasible_tall", [[1, np.inf], [2, np.inf], [3, np.inf]], {}, "cost matrix is infeasible"),
    ("infeasible_maximised", [[-np.inf, 1], [-np.inf, 2]], {"maximize": True}, "infeasible"),
    ("vector", [1, 2, 3], {}, r"expected a matrix \(2-D array\), got a 1-D array"),
    ("scalar", 3.0, {}, r"expected a matrix \(2-D array\), got a 0-D array"),
    ("none", None, {}, r"expected a matrix"),
    ("cube", np.zeros((2, 2, 2)), {}, r"got a 3-D array"),
    ("complex", np.eye(2, dtype=complex), {}, "according to the rule 'safe'"),
    ("longdouble", np.eye(2, dtype=np.longdouble), {}, "according to the rule 'safe'"),
    ("object", np.array([[1, 2], [3, 4]], dtype=object), {}, "according to the rule 'safe'"),
    ("strings", np.array([["1", "2"], ["3", "4"]]), {}, "according to the rule 'safe'"),
    ("dates", np.array([[0, 1], [1, 0]], dtype="M8[s]"), {}, "according to the rule 'safe'"),
    ("letters", [["a", "b"], ["c", "d"]], {}, "could not convert string to float"),
    ("ragged", [[1, 2], [3]], {}, "inhomogeneous"),
]


@pytest.mark.parametrize("name, cost, kwargs, message", REFUSED, ids=[r[0] for r in REFUSED])
def test_refusals_raise_what_scipy_raises(name, cost, kwargs, message):
    with pytest.raises(Exception) as theirs:
        scipy_optimize.linear_sum_assignment(cost, **kwargs)
    with pytest.raises(theirs.type, match=message):
        linear_sum_assignment(cost, **kwargs)


@pytest.mark.parametrize("cost, kwargs, message", [
    # SciPy solves it; the library refuses a spread that overflows.
    ([[1e308, -1e308], [1, 2]], {}, "spread max - min exceeds the largest double"),
    (np.ma.array([[1, 2], [3, 4]], mask=[[0, 1], [0, 0]]), {}, "masked array with masked entries"),
])
def test_refusals_of_the_library_alone(cost, kwargs, message):
    with pytest.raises(ValueError, match=message):
        linear_sum_assignment(cost, **kwargs)


def test_a_failed_self_check_raises_runtime_error():
    # The only assignment's total is not a finite double.
    with pytest.raises(RuntimeError, match="self-check"):
        linear_sum_assignment([[1.7e308, np.inf], [8.5e307, 1.7e308]])


@pytest.mark.parametrize("code, error, message", [
    (7, MemoryError, "solveAssignment could not obtain its working storage"),
    (1, RuntimeError, "QUORVEX_STATUS_NEGATIVE_N"),
    (-1, RuntimeError, "an unknown code"),
])
def test_statuses_the_wrapper_cannot_cause(monkeypatch, code, error, message):
    class Stub:
        """A library that writes the given status and nothing else."""
        def solveAssignment(self, *arguments):
            ctypes.cast(arguments[-1], ctypes.POINTER(ctypes.c_int32))[0] = code

    monkeypatch.setattr(optimize, "lib", Stub)
    with pytest.raises(error, match=message):
        linear_sum_assignment(np.eye(3))
