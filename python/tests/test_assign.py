"""The assignment solver through the raw handle, and optimal_matching."""

import ctypes

import numpy as np
import pytest
from scipy.optimize import linear_sum_assignment

import quorvex
from conftest import assert_unchanged, requires, unchanged

needs_solver = requires("hungarian_init", "hungarian_solve", "hungarian_free")
needs_matching = requires("getOptAssignStatus")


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
    ([0], [0], {}, {0: 0}),
    ([0, 1, 2, 0], [0, 1, 2, 0], {}, {0: 0, 1: 1, 2: 2}),
    ([0, 0, 1, 1, 2], [1, 1, 2, 2, 0], {}, {0: 1, 1: 2, 2: 0}),
    ([-1, -1, 5, 5], [7, 7, -3, -3], {}, {-1: 7, 5: -3}),
    (["x", "x", "y"], ["q", "q", "p"], {}, {"x": "q", "y": "p"}),
    ([0.5, 0.5, 2.0], [1, 1, 0], {}, {0.5: 1, 2.0: 0}),
    ([0, 0, 1, 1], [0, 0, 1, 1], {"maximize": False}, {0: 1, 1: 0}),
    # more labels in a than in b: the extra one has no partner
    ([0, 1, 2, 2], [5, 5, 6, 6], {}, {0: 5, 2: 6}),
    # more labels in b: every label of a has one
    ([3, 3, 3, 4], [0, 0, 1, 2], {}, {3: 0, 4: 2}),
    ([], [], {}, {}),
])
def test_matching_small_cases(a, b, kwargs, expected):
    match = quorvex.optimal_matching(a, b, **kwargs)
    assert match == expected
    assert [type(k) for k in match] == [type(k) for k in expected]


@needs_matching
def test_zero_based_labels_keep_label_zero(rng):
    for k in (2, 8, 13):
        a = np.concatenate([np.arange(k), rng.integers(0, k, size=80)])
        perm = rng.permutation(k)
        match = quorvex.optimal_matching(a, perm[a])
        assert match == {i: int(perm[i]) for i in range(k)}


def table_of(a, b):
    """Contingency table over the sorted distinct labels, and the labels."""
    ua, ia = np.unique(a, return_inverse=True)
    ub, ib = np.unique(b, return_inverse=True)
    table = np.zeros((ua.size, ub.size), dtype=np.int64)
    np.add.at(table, (ia, ib), 1)
    return table, ua.tolist(), ub.tolist()


def random_labels(rng, kind, k, n):
    values = {
        "zero-based": np.arange(k),
        "negative": np.arange(k) - k // 2 - 7,
        "strings": np.array([f"c{v:02d}" for v in rng.permutation(3 * k)[:k]]),
    }[kind]
    return values[rng.integers(0, k, size=n)]


@needs_matching
@pytest.mark.parametrize("kind", ["zero-based", "negative", "strings"])
@pytest.mark.parametrize("maximize", [True, False])
def test_matching_totals_match_linear_sum_assignment(rng, kind, maximize):
    for _ in range(10):
        ka, kb = (int(v) for v in rng.integers(1, 12, size=2))
        n = int(rng.integers(1, 300))
        a = random_labels(rng, kind, ka, n)
        b = np.where(rng.random(n) < 0.7, np.roll(a, 1), random_labels(rng, kind, kb, n))
        b = b if kind == "strings" else b.astype(np.int64)
        snapshot = unchanged(a, b)
        match = quorvex.optimal_matching(a, b, maximize=maximize)
        assert_unchanged(snapshot)
        table, names_a, names_b = table_of(a, b)
        # one partner per label of the smaller side, each used once
        assert len(match) == min(len(names_a), len(names_b))
        assert set(match) <= set(names_a) and len(set(match.values())) == len(match)
        total = sum(table[names_a.index(u), names_b.index(v)] for u, v in match.items())
        r, c = linear_sum_assignment(table, maximize=maximize)
        # ties may pair differently; the total agreement may not
        assert total == table[r, c].sum()
        if maximize:
            assert quorvex.matched_agreement(a, b, match) == total


@needs_matching
def test_matching_of_other_dtypes_and_layouts():
    a = np.array([1, 1, 2, 3], dtype=np.int64)
    b = np.array([3.0, 3.0, 1.0, 2.0])
    assert quorvex.optimal_matching(a, b) == {1: 3.0, 2: 1.0, 3: 2.0}
    assert quorvex.optimal_matching(a[::-1], b[::-1]) == {1: 3.0, 2: 1.0, 3: 2.0}
    assert quorvex.optimal_matching(tuple(a), list(b)) == {1: 3.0, 2: 1.0, 3: 2.0}
    assert a.dtype == np.int64 and b.dtype == np.float64


@needs_matching
def test_small_signed_labels_whose_range_overflows_their_dtype():
    a = np.array([-100, 100, -100], dtype=np.int8)
    assert quorvex.optimal_matching(a, [1, 2, 1]) == {-100: 1, 100: 2}
    a = np.array([-30000, 30000] * 600, dtype=np.int16)
    assert quorvex.optimal_matching(a, [0, 1] * 600) == {-30000: 0, 30000: 1}


def test_matched_agreement_counts_items_on_matched_pairs():
    assert quorvex.matched_agreement(["a", "a", "b"], [0, 1, 1], {"a": 1, "b": 1}) == 2
    assert quorvex.matched_agreement([0, 1], [0, 1], {}) == 0


@pytest.mark.parametrize("a, b, kwargs, message", [
    ([1, 2, 3], [1, 2], {}, "labels_a and labels_b must have the same length, got 3 and 2"),
    ([[1, 2]], [[1, 2]], {}, "labels_a must be a 1-D array of labels"),
    ([1, 2], 5, {}, "labels_b must be a 1-D array of labels"),
    ([1, "a", None], [1, 2, 3], {}, "labels_a must hold labels that numpy.unique can sort"),
    (np.arange(46341), np.zeros(46341), {}, r"distinct labels: n\*n must be below 2\*\*31"),
])
def test_matching_rejects_bad_inputs(a, b, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.optimal_matching(a, b, **kwargs)


def test_old_keywords_are_refused():
    for kwargs in ({"k": 2}, {"maximise": True}):
        with pytest.raises(TypeError):
            quorvex.optimal_matching([0, 1], [0, 1], **kwargs)
    with pytest.raises(ValueError, match="match must be the dict"):
        quorvex.matched_agreement([0], [0], np.array([0]))


def test_label_numbering_equals_numpy_unique(rng):
    from quorvex import assign
    for dtype, low, high in [(np.int64, 0, 5), (np.int32, -40, 40), (np.uint8, 0, 256),
                             (np.int64, -2**40, 2**40), (np.int16, 3, 4), (np.uint64, 7, 90),
                             (np.uint64, 2**64 - 50, 2**64 - 1), (np.int64, 2**63 - 9, 2**63 - 1),
                             (np.int8, -128, 128), (np.int16, -2**15, 2**15)]:
        for size in (1, 7, 300):
            labels = rng.integers(low, high, size=size, dtype=dtype)
            distinct, numbers = assign._numbered("labels", labels)
            expected, inverse = np.unique(labels, return_inverse=True)
            assert distinct.dtype == expected.dtype, (dtype, size)
            assert distinct.tolist() == expected.tolist(), (dtype, size)
            assert numbers.dtype == np.int32 and numbers.tolist() == (inverse + 1).tolist()


_STARVED_MATCHING = """
import resource
import numpy as np
import quorvex
quorvex.lib()
labels = np.arange(4000)
size = next(int(line.split()[1]) * 1024 for line in open("/proc/self/status")
            if line.startswith("VmSize:"))
# Room for the wrapper, not for the library's 4000 x 4000 table (64 MB).
cap = size + 24 * 2**20
resource.setrlimit(resource.RLIMIT_AS, (cap, cap))
try:
    match = quorvex.optimal_matching(labels, labels)
    print(sum(u == v for u, v in match.items()), "of", len(match))
except MemoryError as error:
    print("MemoryError", error)
"""


@needs_matching
def test_a_matching_without_its_table_raises_memory_error():
    import subprocess
    import sys
    # Unwritten matches would read as "every label pairs with the first".
    out = subprocess.run([sys.executable, "-c", _STARVED_MATCHING], capture_output=True,
                         text=True, timeout=120)
    assert out.returncode == 0, out.stderr
    assert out.stdout.startswith("MemoryError getOptAssignStatus could not obtain its working storage")
