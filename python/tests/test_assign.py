"""The assignment solver through the raw handle, and optimal_matching."""

import ctypes

import numpy as np
import pytest
from scipy.optimize import linear_sum_assignment

import quorvex
from conftest import assert_unchanged, requires, unchanged

needs_solver = requires("hungarian_init", "hungarian_solve", "hungarian_free")
needs_matching = requires("getOptAssign")


def solve(costs, mode=0):
    """Solve a rows x cols cost matrix with the raw solver.

    The solver reads its input with row stride max(rows, cols), so the
    matrix is laid out in a square buffer of that side first.
    """
    costs = np.asarray(costs, dtype=np.int32)
    rows, cols = costs.shape
    size = max(rows, cols)
    flat = np.zeros((size, size), dtype=np.int32)
    flat[:rows, :cols] = costs
    raw = quorvex.lib()
    problem = quorvex.HungarianProblem()
    raw.hungarian_init(ctypes.byref(problem), flat.ctypes.data_as(quorvex.P_int32), rows, cols, mode)
    try:
        assert problem.rows == problem.cols == size
        raw.hungarian_solve(ctypes.byref(problem))
        return problem.assignment_array(), problem.cost_array()
    finally:
        raw.hungarian_free(ctypes.byref(problem))


def chosen_columns(assignment):
    assert np.all(assignment.sum(axis=1) == 1) and np.all(assignment.sum(axis=0) == 1)
    return np.argmax(assignment, axis=1)


@needs_solver
@pytest.mark.parametrize("costs, mode, columns", [
    ([[0, 0, 0], [0, 0, 0], [0, 0, 0]], 0, [0, 1, 2]),
    ([[4, 1, 3], [2, 0, 5], [3, 2, 2]], 0, [1, 0, 2]),
    ([[4, 1, 3], [2, 0, 5], [3, 2, 2]], 1, [0, 2, 1]),
    ([[4, 1, 3], [2, 0, 5], [3, 2, 2]], 2, [1, 0, 2]),   # only 1 maximises
    ([[2, 1, 2], [2, 3, 4], [3, 0, 1]], 0, [2, 0, 1]),
    ([[0, 0, 1], [1, 1, 1], [2, 2, 2]], 0, [0, 2, 1]),
    ([[7]], 0, [0]),
])
def test_solver_small_cases(costs, mode, columns):
    assignment, reduced = solve(costs, mode)
    assert chosen_columns(assignment).tolist() == columns
    assert np.all(reduced >= 0)
    assert np.all(reduced[np.arange(len(columns)), columns] == 0)


@needs_solver
def test_solver_pads_a_rectangular_problem():
    assignment, _ = solve([[5, 1], [1, 5], [3, 3]])
    assert assignment.shape == (3, 3)
    assert chosen_columns(assignment)[:2].tolist() == [1, 0]


@needs_solver
def test_free_clears_the_pointers_and_keeps_the_size(raw):
    costs = np.array([[1, 2], [3, 4]], dtype=np.int32)
    problem = quorvex.HungarianProblem()
    raw.hungarian_init(ctypes.byref(problem), costs.ctypes.data_as(quorvex.P_int32), 2, 2, 0)
    assert problem.cost_array().tolist() == [[1, 2], [3, 4]]
    raw.hungarian_free(ctypes.byref(problem))
    assert not problem.cost and not problem.assignment
    assert (problem.rows, problem.cols) == (2, 2)
    with pytest.raises(ValueError, match="holds no matrix"):
        problem.cost_array()


@needs_solver
@pytest.mark.parametrize("mode, maximize", [(0, False), (1, True)])
def test_solver_totals_match_scipy(rng, mode, maximize):
    for _ in range(10):
        rows, cols = (int(v) for v in rng.integers(1, 25, size=2))
        high = int(rng.choice([3, 100, 100000]))
        costs = rng.integers(0, high, size=(rows, cols)).astype(np.int32)
        assignment, _ = solve(costs, mode)
        picked = chosen_columns(assignment)
        size = max(rows, cols)
        padded = np.zeros((size, size), dtype=np.int64)
        padded[:rows, :cols] = costs
        total = padded[np.arange(size), picked].sum()
        r, c = linear_sum_assignment(costs, maximize=maximize)
        assert total == costs[r, c].sum()


# ---- optimal_matching ---------------------------------------------------------

@needs_matching
@pytest.mark.parametrize("a, b, kwargs, expected", [
    ([1], [1], {}, [0]),
    ([1, 2, 3, 1], [1, 2, 3, 1], {}, [0, 1, 2]),
    ([1, 1, 2, 2, 3], [2, 2, 3, 3, 1], {}, [1, 2, 0]),
    ([], [], {"k": 3}, [0, 1, 2]),                        # empty table: identity
    ([1, 2, 0, 9, -4], [2, 1, 1, 2, 1], {"k": 2}, [1, 0]),  # labels outside 1..k count nowhere
    ([1, 1, 2, 2], [1, 1, 2, 2], {"maximise": False}, [1, 0]),
])
def test_matching_small_cases(a, b, kwargs, expected):
    match = quorvex.optimal_matching(a, b, **kwargs)
    assert match.dtype == np.int32 and match.tolist() == expected


@needs_matching
def test_matching_recovers_a_permutation(rng):
    k = int(rng.integers(2, 12))
    a = np.concatenate([np.arange(1, k + 1), rng.integers(1, k + 1, size=60)]).astype(np.int32)
    perm = rng.permutation(k) + 1
    b = perm[a - 1]
    assert quorvex.optimal_matching(a, b).tolist() == (perm - 1).tolist()


def test_matching_of_nothing():
    assert quorvex.optimal_matching([], []).shape == (0,)
    assert quorvex.optimal_matching([1, 2], [2, 1], k=0).shape == (0,)


@needs_matching
@pytest.mark.parametrize("maximise", [True, False])
def test_matching_totals_match_scipy(rng, maximise):
    for _ in range(10):
        k = int(rng.integers(1, 15))
        n = int(rng.integers(0, 300))
        a = rng.integers(1, k + 1, size=n).astype(np.int32)
        b = np.where(rng.random(n) < 0.7, (a % k) + 1, rng.integers(1, k + 1, size=n)).astype(np.int32)
        snapshot = unchanged(a, b)
        match = quorvex.optimal_matching(a, b, k=k, maximise=maximise)
        assert_unchanged(snapshot)
        assert sorted(match.tolist()) == list(range(k))
        table = np.bincount((a - 1) * k + (b - 1), minlength=k * k).reshape(k, k)
        r, c = linear_sum_assignment(table, maximize=maximise)
        assert table[np.arange(k), match].sum() == table[r, c].sum()
        if maximise:
            assert quorvex.matched_agreement(a, b, match) == table[r, c].sum()


@needs_matching
def test_matching_converts_exact_values():
    a = np.array([1, 1, 2, 3], dtype=np.int64)
    b = np.array([3.0, 3.0, 1.0, 2.0])
    assert quorvex.optimal_matching(a, b).tolist() == [2, 0, 1]
    assert quorvex.optimal_matching(a[::-1], b[::-1]).tolist() == [2, 0, 1]
    assert a.dtype == np.int64 and b.dtype == np.float64


@pytest.mark.parametrize("a, b, kwargs, message", [
    ([1, 2, 3], [1, 2], {}, "labels_a and labels_b must have the same length, got 3 and 2"),
    ([[1, 2]], [[1, 2]], {}, "labels_a must be a 1-D"),
    ([1, 2], [1.5, 2], {}, "labels_b must hold whole numbers"),
    ([1, 2], [np.nan, 2], {}, "labels_b must hold whole numbers"),
    ([1, 2**31], [1, 2], {}, "labels_a values must fit a 32-bit"),
    ([1, 2], [1, 2], {"k": -1}, "k must be at least 0"),
    ([1, 2], [1, 2], {"k": 2.0}, "k must be an integer"),
    ([1, 2], [1, 2], {"k": 46341}, r"k: n\*n must be below 2\*\*31"),
    (["a"], ["b"], {}, "labels_a must hold real numbers"),
])
def test_matching_rejects_bad_inputs(a, b, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.optimal_matching(a, b, **kwargs)
