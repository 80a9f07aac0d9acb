"""components and shortest_paths: small cases, bad inputs, SciPy cross-checks."""

import numpy as np
import pytest
from scipy.sparse import csgraph

import quorvex
from conftest import assert_unchanged, requires, unchanged

needs_connex = requires("getConnex")
needs_dijkstra = requires("dijkstra")


def chain_graph():
    a = np.zeros((5, 5))
    for t, i in [(0, 1), (2, 3), (3, 4)]:
        a[t, i] = a[i, t] = 1.0
    return a


# ---- components ---------------------------------------------------------------

@needs_connex
@pytest.mark.parametrize("method", ["sweep", "propagation"])
def test_components_of_a_small_symmetric_graph(method):
    assert quorvex.components(chain_graph(), method=method).tolist() == [1, 1, 3, 3, 3]


@needs_connex
@pytest.mark.parametrize("matrix, method, expected", [
    ([[0.0]], "sweep", [1]),
    ([[0.0]], "propagation", [1]),
    ([[0, 0], [1, 0]], "propagation", [1, 2]),   # no row lists node 1
    ([[0, 0], [1, 1]], "propagation", [1, 1]),   # its own diagonal does
    ([[0, 1], [0, 0]], "propagation", [1, 1]),
    ([[0, np.nan], [np.nan, 0]], "sweep", [1, 1]),
    ([[0, -0.0], [-0.0, 0]], "sweep", [1, 2]),
    ([[0, 0, 0], [0, 0, 0], [0, 0, 0]], "propagation", [1, 2, 3]),
])
def test_components_edge_cases(matrix, method, expected):
    assert quorvex.components(np.array(matrix, dtype=float), method=method).tolist() == expected


@needs_connex
def test_components_of_nothing():
    labels = quorvex.components(np.zeros((0, 0)))
    assert labels.dtype == np.int32 and labels.shape == (0,)


def random_symmetric(rng, n, density):
    a = rng.random((n, n)) * (rng.random((n, n)) < density)
    return np.triu(a, 1) + np.triu(a, 1).T


@needs_connex
@pytest.mark.parametrize("method", ["sweep", "propagation"])
def test_components_match_scipy_on_symmetric_matrices(rng, method):
    for _ in range(20):
        n = int(rng.integers(1, 60))
        a = random_symmetric(rng, n, density=float(rng.uniform(0.0, 0.08)))
        count, groups = csgraph.connected_components(a, directed=False)
        labels = quorvex.components(a, method=method)
        # Each component is named by its smallest node: 1 + that position.
        smallest = np.array([np.flatnonzero(groups == g).min() for g in range(count)])
        assert labels.tolist() == (smallest[groups] + 1).tolist()


@needs_connex
def test_components_accept_other_dtypes_and_layouts():
    a = chain_graph()
    expected = quorvex.components(a).tolist()
    for variant in (a.astype(np.int64), a.astype(bool), a.astype(np.float32),
                    np.asfortranarray(a), a.tolist(),
                    np.kron(a, np.ones((1, 2)))[:, ::2]):
        snapshot = unchanged(np.asarray(variant)) if isinstance(variant, np.ndarray) else []
        assert quorvex.components(variant).tolist() == expected
        assert_unchanged(snapshot)


@needs_connex
def test_components_leave_the_input_unchanged(rng):
    a = random_symmetric(rng, 30, 0.1)
    a[3, 4] = np.nan
    snapshot = unchanged(a)
    quorvex.components(a, method="sweep")
    quorvex.components(a, method="propagation")
    assert_unchanged(snapshot)


@pytest.mark.parametrize("adjacency, kwargs, message", [
    (np.zeros(4), {}, "adjacency must be a 2-D"),
    (np.zeros((2, 2, 2)), {}, "adjacency must be a 2-D"),
    (np.zeros((2, 3)), {}, "adjacency must be square"),
    (np.zeros((2, 2), dtype=complex), {}, "adjacency must hold real numbers"),
    (np.array([["a", "b"], ["c", "d"]]), {}, "adjacency must hold real numbers"),
    (np.zeros((2, 2)), {"method": "union-find"}, "method must be one of"),
    (np.broadcast_to(np.zeros(1), (46341, 46341)), {}, r"n\*n must be below 2\*\*31"),
])
def test_components_reject_bad_inputs(adjacency, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.components(adjacency, **kwargs)


def test_largest_count_is_accepted_by_the_check():
    from quorvex import _validate
    _validate.count_limit("adjacency", 46340)   # 46340**2 < 2**31 <= 46341**2


# ---- shortest paths -----------------------------------------------------------

@needs_dijkstra
def test_shortest_paths_small_graph():
    w = np.array([[0, 1, 4, 0], [0, 0, 2, 0], [0, 0, 0, 0], [1, 0, 0, 0]], dtype=float)
    d, pred, hops = quorvex.shortest_paths(w, source=1)
    assert d.tolist() == [0.0, 1.0, 3.0, 17.0]     # unreached: 4 * 4 + 1
    assert pred.dtype == np.int32 and hops.dtype == np.int32
    assert pred.tolist() == [0, 1, 2, 0]
    assert hops.tolist() == [0, 1, 2, 0]
    d, pred, hops = quorvex.shortest_paths(w, source=4)
    assert d.tolist() == [1.0, 2.0, 4.0, 0.0]
    assert pred.tolist() == [4, 1, 2, 0] and hops.tolist() == [1, 2, 3, 0]


@needs_dijkstra
@pytest.mark.parametrize("weights, source, distances, predecessors, hops", [
    ([[0.0]], 1, [0.0], [0], [0]),
    ([[0, -1, 0], [0, 0, 0], [0, np.nan, 0]], 2, [1.0, 0.0, 1.0], [0, 0, 0], [0, 0, 0]),
    # equal paths 0-1-3 and 0-2-3: the one relaxed first keeps node 3
    ([[0, 1, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]], 1,
     [0, 1, 1, 2], [0, 1, 1, 2], [0, 1, 1, 2]),
    # a zero or negative entry is never followed, even as a shortcut
    ([[0, 5, -1], [0, 0, 0], [0, 0, 0]], 1, [0, 5, 16], [0, 1, 0], [0, 1, 0]),
])
def test_shortest_paths_edge_cases(weights, source, distances, predecessors, hops):
    d, p, h = quorvex.shortest_paths(np.array(weights, dtype=float), source)
    assert d.tolist() == distances and p.tolist() == predecessors and h.tolist() == hops


@needs_dijkstra
def test_unreached_marker_can_be_replaced():
    w = np.array([[0, 2, 0], [0, 0, 0], [0, 0, 0]], dtype=float)
    d, pred, _ = quorvex.shortest_paths(w, 1, unreached=np.inf)
    assert d.tolist() == [0.0, 2.0, np.inf] and pred.tolist() == [0, 1, 0]


def random_weights(rng, n):
    w = rng.random((n, n)) * 10.0
    w[rng.random((n, n)) < rng.uniform(0.3, 0.95)] = 0.0
    w[rng.random((n, n)) < 0.05] = -1.0
    w[rng.random((n, n)) < 0.02] = np.nan
    return w


@needs_dijkstra
def test_shortest_paths_match_scipy(rng):
    for _ in range(15):
        n = int(rng.integers(1, 50))
        w = random_weights(rng, n)
        source = int(rng.integers(1, n + 1))
        snapshot = unchanged(w)
        d, pred, hops = quorvex.shortest_paths(w, source)
        assert_unchanged(snapshot)
        edges = np.where(w > 0, w, 0.0)              # NaN > 0 is False
        expected = csgraph.dijkstra(edges, directed=True, indices=source - 1)
        reached = np.isfinite(expected)
        np.testing.assert_allclose(d[reached], expected[reached], rtol=1e-12, atol=0)
        top = w[w > 0].max(initial=0.0)
        assert np.all(d[~reached] == n * top + 1.0)
        assert np.all(pred[~reached] == 0) and np.all(hops[~reached] == 0)
        # predecessors and hop counts describe the path that gives each distance
        for i in np.flatnonzero(reached):
            if i == source - 1:
                assert pred[i] == 0 and hops[i] == 0
                continue
            c = pred[i] - 1
            assert d[i] == w[c, i] + d[c]
            assert hops[i] == hops[c] + 1


@needs_dijkstra
def test_shortest_paths_accept_integer_and_fortran_input():
    w = np.array([[0, 3, 0], [0, 0, 4], [1, 0, 0]])
    expected = [a.tolist() for a in quorvex.shortest_paths(w.astype(float), 2)]
    for variant in (w, np.asfortranarray(w), w.astype(np.float32), w.tolist()):
        assert [a.tolist() for a in quorvex.shortest_paths(variant, np.int64(2))] == expected


@pytest.mark.parametrize("weights, source, message", [
    (np.zeros((3, 3)), 0, r"source must be a 1-based node number in 1\.\.3, got 0"),
    (np.zeros((3, 3)), 4, r"source must be a 1-based node number in 1\.\.3, got 4"),
    (np.zeros((3, 3)), -1, "source must be"),
    (np.zeros((3, 3)), 1.0, "source must be an integer"),
    (np.zeros((3, 3)), True, "source must be an integer"),
    (np.zeros((0, 0)), 1, r"source must be a 1-based node number in 1\.\.0"),
    (np.zeros((3, 4)), 1, "weights must be square"),
    (np.zeros(9), 1, "weights must be a 2-D"),
    (np.broadcast_to(np.zeros(1), (50000, 50000)), 1, r"n\*n must be below 2\*\*31"),
])
def test_shortest_paths_reject_bad_inputs(weights, source, message):
    with pytest.raises(ValueError, match=message):
        quorvex.shortest_paths(weights, source)


def test_unreached_must_be_real():
    with pytest.raises(ValueError, match="unreached must be a real number"):
        quorvex.shortest_paths(np.zeros((2, 2)), 1, unreached="inf")
