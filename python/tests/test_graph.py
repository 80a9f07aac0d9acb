"""components and shortest_paths: small cases, bad inputs, SciPy cross-checks."""

import threading
import warnings

import numpy as np
import pytest
from scipy import sparse
from scipy.sparse import csgraph

import quorvex
from conftest import SilentLibrary, assert_unchanged, requires, unchanged

needs_connex = requires("getConnexStatus")
needs_dijkstra = requires("dijkstraStatus")


def chain_graph():
    a = np.zeros((5, 5))
    for t, i in [(0, 1), (2, 3), (3, 4)]:
        a[t, i] = a[i, t] = 1.0
    return a


# ---- components ---------------------------------------------------------------

def csgraph_weak(a):
    count, labels = csgraph.connected_components(a, directed=True, connection="weak")
    return count, labels.tolist()


def mine(a, **kwargs):
    count, labels = quorvex.components(a, **kwargs)
    assert labels.dtype == np.int32
    return count, labels.tolist()


@needs_connex
@pytest.mark.parametrize("directed", [True, False])
def test_components_of_a_small_symmetric_graph(directed):
    assert mine(chain_graph(), directed=directed) == (2, [0, 0, 1, 1, 1])


@needs_connex
@pytest.mark.parametrize("matrix, expected", [
    ([[0.0]], (1, [0])),
    ([[0, 0], [1, 0]], (1, [0, 0])),             # the propagation method gives 0 1 here
    ([[0, 1], [0, 0]], (1, [0, 0])),
    ([[0, 0, 0], [0, 0, 0], [0, 0, 0]], (3, [0, 1, 2])),
    # as in csgraph, dense NaN and infinities are no edges
    ([[0, np.nan], [np.nan, 0]], (2, [0, 1])),
    ([[0, np.inf, 0], [0, 0, -np.inf], [0, 1, 0]], (2, [0, 1, 1])),
    ([[0, -0.0], [-0.0, 0]], (2, [0, 1])),
    # only 2 -> 0 and 1 -> 2: the sweep from 0 alone sees no later column
    ([[0, 0, 0], [0, 0, 1], [1, 0, 0]], (1, [0, 0, 0])),
    ([[0, 0, 1, 0], [0, 0, 0, 0], [0, 0, 0, 0], [0, 1, 0, 0]], (2, [0, 1, 0, 1])),
])
def test_components_edge_cases(matrix, expected):
    a = np.array(matrix, dtype=float)
    assert mine(a) == expected
    assert mine(a, directed=False) == expected


@needs_connex
def test_components_of_nothing():
    count, labels = quorvex.components(np.zeros((0, 0)))
    assert count == 0 and labels.dtype == np.int32 and labels.shape == (0,)


def random_symmetric(rng, n, density):
    a = rng.random((n, n)) * (rng.random((n, n)) < density)
    return np.triu(a, 1) + np.triu(a, 1).T


def random_directed(rng, n, density):
    a = rng.random((n, n)) * (rng.random((n, n)) < density)
    a[rng.random((n, n)) < 0.01] = np.nan
    a[rng.random((n, n)) < 0.01] = np.inf
    return a


@needs_connex
@pytest.mark.parametrize("make", [random_symmetric, random_directed])
@pytest.mark.parametrize("form", ["dense", "csr", "coo"])
def test_components_match_csgraph_weak_components(rng, make, form):
    for _ in range(20):
        n = int(rng.integers(1, 60))
        a = make(rng, n, density=float(rng.uniform(0.0, 0.06)))
        # Dense NaN and infinities are no edges, stored ones are edges.
        given = a if form == "dense" else getattr(sparse, f"{form}_array")(a)
        expected = csgraph_weak(given)
        assert mine(given) == expected, f"n = {n}"
        assert mine(given, directed=False) == expected


@requires("strongComponentsSparse")
@pytest.mark.parametrize("form", ["dense", "csr", "coo"])
def test_strong_components_are_csgraphs_numbered_by_smallest_node(rng, form):
    for trial in range(20):
        n = int(rng.integers(1, 60))
        a = random_directed(rng, n, density=float(rng.uniform(0.0, 3.0 / n)))
        if trial % 2:                                   # one long cycle through half the nodes
            ring = rng.permutation(n)[: max(1, n // 2)]
            a[ring, np.roll(ring, 1)] = 1.0
        given = a if form == "dense" else getattr(sparse, f"{form}_array")(a)
        count, labels = csgraph.connected_components(given, directed=True, connection="strong")
        _, first, inverse = np.unique(labels, return_index=True, return_inverse=True)
        renumbered = np.argsort(np.argsort(first))[inverse].tolist()
        assert mine(given, connection="strong") == (count, renumbered), f"n = {n}"
        assert mine(given, directed=False, connection="strong") == csgraph_weak(given)


@requires("strongComponentsSparse")
def test_strong_components_of_a_cycle_with_a_tail():
    a = np.zeros((5, 5))
    for t, i in [(4, 0), (0, 2), (2, 4), (1, 2), (3, 3)]:
        a[t, i] = 1.0
    assert mine(a, connection="strong") == (3, [0, 1, 0, 2, 0])


@needs_connex
def test_components_of_a_nearest_neighbour_graph():
    # Each point's 3 nearest, as a row per point: far from symmetric.
    rng = np.random.default_rng(5)
    points = np.concatenate([rng.normal(c, 0.3, size=(40, 2)) for c in ([0, 0], [5, 5], [0, 9])])
    d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))
    np.fill_diagonal(d, np.inf)
    a = np.zeros_like(d)
    np.put_along_axis(a, np.argsort(d, axis=1)[:, :3], 1.0, axis=1)
    assert not np.array_equal(a, a.T)
    assert mine(a) == csgraph_weak(a)


@needs_connex
def test_propagation_labels_follow_rows_only():
    cases = [
        ([[0, 0], [1, 0]], [0, 1]),     # no row lists node 1
        ([[0, 0], [1, 1]], [0, 0]),     # its own diagonal does
        ([[0, 1], [0, 0]], [0, 0]),
        ([[0.0]], [0]),
        ([[0, 0, 0], [0, 0, 0], [0, 0, 0]], [0, 1, 2]),
    ]
    for matrix, expected in cases:
        labels = quorvex.propagation_labels(np.array(matrix, dtype=float))
        assert labels.dtype == np.int32 and labels.tolist() == expected, matrix
    assert quorvex.propagation_labels(chain_graph()).tolist() == [0, 0, 2, 2, 2]


@needs_connex
def test_propagation_names_symmetric_components_by_their_smallest_node(rng):
    for _ in range(10):
        a = random_symmetric(rng, int(rng.integers(1, 40)), 0.08)
        count, groups = csgraph.connected_components(a, directed=False)
        smallest = np.array([np.flatnonzero(groups == g).min() for g in range(count)])
        assert quorvex.propagation_labels(a).tolist() == smallest[groups].tolist()


@needs_connex
def test_components_accept_other_dtypes_and_layouts():
    a = chain_graph()
    expected = mine(a)
    for variant in (a.astype(np.int64), a.astype(bool), a.astype(np.float32),
                    np.asfortranarray(a), a.tolist(),
                    np.kron(a, np.ones((1, 2)))[:, ::2],
                    sparse.csr_matrix(a), sparse.lil_array(a)):
        snapshot = unchanged(np.asarray(variant)) if isinstance(variant, np.ndarray) else []
        assert mine(variant) == expected
        assert_unchanged(snapshot)


@needs_connex
def test_components_leave_the_input_unchanged(rng):
    a = random_directed(rng, 30, 0.1)
    snapshot = unchanged(a)
    quorvex.components(a)
    quorvex.propagation_labels(a)
    assert_unchanged(snapshot)


def explicit_zero():
    m = sparse.csr_array(np.array([[0.0, 1.0], [0.0, 0.0]]))
    m.data[0] = 0.0                   # stored, but zero
    return m


@pytest.mark.parametrize("call", [
    lambda a: quorvex.components(a),
    lambda a: quorvex.propagation_labels(a),
    lambda a: quorvex.shortest_paths(a, 0),
], ids=["components", "propagation_labels", "shortest_paths"])
def test_explicit_sparse_zeros_are_refused(call):
    with pytest.raises(ValueError, match=r"holds 1 explicit zero.*csgraph.*eliminate_zeros"):
        call(explicit_zero())
    fixed = explicit_zero()
    fixed.eliminate_zeros()
    call(fixed)


def test_duplicates_that_cancel_count_as_an_explicit_zero():
    m = sparse.coo_array(([1.0, -1.0], ([0, 0], [1, 1])), shape=(2, 2))
    with pytest.raises(ValueError, match="explicit zero"):
        quorvex.components(m)


@pytest.mark.parametrize("adjacency, kwargs, message", [
    (np.zeros(4), {}, "adjacency must be a 2-D"),
    (np.zeros((2, 2, 2)), {}, "adjacency must be a 2-D"),
    (np.zeros((2, 3)), {}, "adjacency must be square"),
    (sparse.csr_array((2, 3)), {}, "adjacency must be square"),
    (np.zeros((2, 2), dtype=complex), {}, "adjacency must hold real numbers"),
    (np.array([["a", "b"], ["c", "d"]]), {}, "adjacency must hold real numbers"),
    (np.zeros((2, 2)), {"connection": "Weak"}, 'connection must be "weak" or "strong"'),
    (np.zeros((2, 2)), {"directed": "yes"}, "directed must be True or False"),
    (np.broadcast_to(np.zeros(1), (46341, 46341)), {}, r"n\*n must be below 2\*\*31"),
    (sparse.coo_array((2**31, 2**31)), {}, r"at most 2\*\*31 - 1 nodes"),
])
def test_components_reject_bad_inputs(adjacency, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.components(adjacency, **kwargs)


def test_the_method_is_no_longer_an_argument():
    with pytest.raises(TypeError):
        quorvex.components(chain_graph(), "propagation")


def test_largest_count_is_accepted_by_the_check():
    from quorvex import _validate
    _validate.count_limit("adjacency", 46340)   # 46340**2 < 2**31 <= 46341**2


# ---- shortest paths -----------------------------------------------------------

NONE = quorvex.NO_PREDECESSOR


def quiet_paths(*args, **kwargs):
    """shortest_paths, failing on any warning."""
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        return quorvex.shortest_paths(*args, **kwargs)


@needs_dijkstra
def test_shortest_paths_small_graph():
    w = np.array([[0, 1, 4, 0], [0, 0, 2, 0], [0, 0, 0, 0], [1, 0, 0, 0]], dtype=float)
    d, pred, hops = quiet_paths(w, 0)
    assert d.tolist() == [0.0, 1.0, 3.0, np.inf]
    assert pred.dtype == np.int32 and hops.dtype == np.int32
    assert pred.tolist() == [NONE, 0, 1, NONE]
    assert hops.tolist() == [0, 1, 2, 0]
    d, pred, hops = quiet_paths(w, 3)
    assert d.tolist() == [1.0, 2.0, 4.0, 0.0]
    assert pred.tolist() == [3, 0, 1, NONE] and hops.tolist() == [1, 2, 3, 0]
    assert NONE == -9999


@needs_dijkstra
@pytest.mark.parametrize("weights, source, distances, predecessors, hops", [
    ([[0.0]], 0, [0.0], [NONE], [0]),
    ([[0, 0, 0], [0, 0, 0], [0, 0, 0]], 1, [np.inf, 0.0, np.inf], [NONE] * 3, [0, 0, 0]),
    # equal paths 0-1-3 and 0-2-3: the one relaxed first keeps node 3
    ([[0, 1, 1, 0], [0, 0, 0, 1], [0, 0, 0, 1], [0, 0, 0, 0]], 0,
     [0, 1, 1, 2], [NONE, 0, 0, 1], [0, 1, 1, 2]),
])
def test_shortest_paths_edge_cases(weights, source, distances, predecessors, hops):
    d, p, h = quiet_paths(np.array(weights, dtype=float), source)
    assert d.tolist() == distances and p.tolist() == predecessors and h.tolist() == hops


@needs_dijkstra
@pytest.mark.parametrize("weights, count, distances, predecessors", [
    ([[0, -1, 0], [0, 0, 0], [0, np.nan, 0]], 2, [0.0, np.inf, np.inf], [NONE] * 3),
    # a negative entry is never followed, even as a shortcut
    ([[0, 5, -1], [0, 0, 0], [0, 0, 0]], 1, [0, 5, np.inf], [NONE, 0, NONE]),
    ([[0, 2, np.nan], [-3, 0, 1], [np.nan, -0.5, 0]], 4, [0, 2, 3], [NONE, 0, 1]),
])
def test_negative_and_nan_entries_warn_once_with_their_number(weights, count, distances,
                                                              predecessors):
    w = np.array(weights, dtype=float)
    with pytest.warns(RuntimeWarning) as caught:
        d, p, _ = quorvex.shortest_paths(w, [0, 0, 0])
    assert len(caught) == 1
    assert f"weights holds {count} negative or NaN entries" in str(caught[0].message)
    assert caught[0].filename == __file__
    assert d[0].tolist() == distances and p[0].tolist() == predecessors


@needs_dijkstra
def test_zeros_and_minus_zero_stay_silent():
    quiet_paths(np.array([[0, -0.0], [0, 0]]), 0)


@needs_dijkstra
def test_unreached_marker_can_be_chosen():
    w = np.array([[0, 2, 0], [0, 0, 0], [0, 0, 0]], dtype=float)
    d, pred, _ = quiet_paths(w, 0, unreached=-1.0)
    assert d.tolist() == [0.0, 2.0, -1.0] and pred.tolist() == [NONE, 0, NONE]
    # None keeps the library's own marker, n * (largest entry) + 1
    assert quiet_paths(w, 0, unreached=None)[0].tolist() == [0.0, 2.0, 7.0]


def random_weights(rng, n, non_edges=True):
    w = rng.random((n, n)) * 10.0
    w[rng.random((n, n)) < rng.uniform(0.3, 0.95)] = 0.0
    if non_edges:
        w[rng.random((n, n)) < 0.05] = -1.0
        w[rng.random((n, n)) < 0.02] = np.nan
    return w


def assert_chains_add_up(w, source, d, pred, hops):
    """Following predecessors back from a node adds up its distance and hops."""
    for i in range(len(d)):
        if not np.isfinite(d[i]):
            assert pred[i] == NONE and hops[i] == 0
            continue
        total, steps, node = 0.0, 0, i
        while pred[node] != NONE:
            c = int(pred[node])
            assert w[c, node] > 0
            assert d[node] == w[c, node] + d[c]      # the library's own sum, exactly
            total, steps, node = total + w[c, node], steps + 1, c
            assert steps <= len(d)
        assert node == source and steps == hops[i]
        np.testing.assert_allclose(total, d[i], rtol=1e-12)


@needs_dijkstra
@pytest.mark.parametrize("form", ["dense", "csr"])
def test_shortest_paths_match_csgraph_dijkstra(rng, form):
    for _ in range(15):
        n = int(rng.integers(1, 50))
        w = random_weights(rng, n, non_edges=False)
        source = int(rng.integers(0, n))
        given = w if form == "dense" else sparse.csr_array(w)
        snapshot = unchanged(w)
        d, pred, hops = quiet_paths(given, source)
        assert_unchanged(snapshot)
        # csgraph follows negative edges and the library does not, so the
        # comparison is on non-negative weights; csgraph's dense input reads
        # zeros as "no edge", as the library does.
        expected, expected_pred = csgraph.dijkstra(w, directed=True, indices=source,
                                                   return_predecessors=True)
        np.testing.assert_allclose(d, expected, rtol=1e-12, atol=0)
        assert np.array_equal(np.isinf(d), np.isinf(expected))
        assert np.array_equal(pred == NONE, expected_pred == NONE)
        assert_chains_add_up(w, source, d, pred, hops)


@requires("dijkstraSparseSources")
@pytest.mark.parametrize("form", ["dense", "csr"])
def test_a_limit_keeps_the_paths_within_it_and_leaves_the_rest_unreached(rng, form):
    for _ in range(10):
        n = int(rng.integers(2, 50))
        w = random_weights(rng, n, non_edges=False)
        given = w if form == "dense" else sparse.csr_array(w)
        sources = [0, n - 1]
        marker = n * max(w.max(), 0.0) + 1.0          # the library's unreached value
        expected = {u: quiet_paths(given, sources, unreached=u) for u in (np.inf, None)}
        reached = expected[np.inf][0][np.isfinite(expected[np.inf][0])]
        for limit in [0.0, np.inf, *rng.choice(reached, size=3)]:
            for unreached, full in expected.items():
                got = quiet_paths(given, sources, limit=limit, unreached=unreached)
                within = (expected[np.inf][0] <= limit)
                for mine, theirs in zip(got, full):
                    assert np.array_equal(mine[within], theirs[within])
                assert np.all(got[1][~within] == NONE) and np.all(got[2][~within] == 0)
                assert np.all(got[0][~within] == (np.inf if unreached is not None else marker))


@needs_dijkstra
@pytest.mark.parametrize("n_jobs", [None, 1, 3, -1])
def test_several_sources_give_one_row_each(rng, n_jobs):
    n = 40
    w = random_weights(rng, n)
    sources = [int(v) for v in rng.integers(0, n, size=9)] + [0, 0]
    with pytest.warns(RuntimeWarning):
        d, pred, hops = quorvex.shortest_paths(w, sources, n_jobs=n_jobs)
    assert d.shape == pred.shape == hops.shape == (len(sources), n)
    with pytest.warns(RuntimeWarning):
        for row, source in enumerate(sources):
            one = quorvex.shortest_paths(w, source)
            assert [a.tolist() for a in one] == [d[row].tolist(), pred[row].tolist(),
                                                 hops[row].tolist()]
    assert_chains_add_up(np.where(w > 0, w, 0.0), sources[0], d[0], pred[0], hops[0])


@needs_dijkstra
def test_sources_as_arrays_and_an_empty_sequence():
    w = np.array([[0, 3], [0, 0]], dtype=float)
    assert quiet_paths(w, np.array([1, 0]))[1].tolist() == [[NONE, NONE], [NONE, 0]]
    assert quiet_paths(w, np.int64(1))[0].tolist() == [np.inf, 0.0]
    d, pred, hops = quiet_paths(w, [])
    assert d.shape == pred.shape == hops.shape == (0, 2)


@needs_dijkstra
@pytest.mark.parametrize("indices", [[[1, 0]], [[0], [1]], np.zeros((2, 0, 3), dtype=int),
                                     np.array([[1, 1], [0, 1]]), np.int32(1)])
def test_indices_of_any_shape_give_their_shape_plus_n(indices):
    w = np.array([[0, 3], [0, 0]], dtype=float)
    expected_shape = np.shape(indices) + (2,)
    d, pred, hops = quiet_paths(w, indices)
    assert d.shape == pred.shape == hops.shape == expected_shape
    flat = np.reshape(indices, -1)
    for got, source in zip(d.reshape(-1, 2), flat):
        assert got.tolist() == quiet_paths(w, int(source))[0].tolist()


@needs_dijkstra
def test_shortest_paths_accept_integer_and_fortran_input():
    w = np.array([[0, 3, 0], [0, 0, 4], [1, 0, 0]])
    expected = [a.tolist() for a in quiet_paths(w.astype(float), 1)]
    for variant in (w, np.asfortranarray(w), w.astype(np.float32), w.tolist(),
                    sparse.coo_array(w)):
        assert [a.tolist() for a in quiet_paths(variant, np.int64(1))] == expected


@pytest.mark.parametrize("weights, indices, kwargs, message", [
    (np.zeros((3, 3)), 3, {}, r"indices must hold node positions in 0\.\.2, got 3"),
    (np.zeros((3, 3)), -1, {}, r"indices must hold node positions in 0\.\.2, got -1"),
    (np.zeros((3, 3)), [0, 5], {}, r"indices must hold node positions in 0\.\.2, got 5"),
    (np.zeros((3, 3)), 1.0, {}, "indices must be an integer"),
    (np.zeros((3, 3)), True, {}, "indices must be an integer"),
    (np.zeros((3, 3)), [0.0, 1.0], {}, "indices must hold integer node positions"),
    (np.zeros((0, 0)), 0, {}, r"indices must hold node positions in 0\.\.-1"),
    (np.zeros((3, 3)), 0, {"n_jobs": 0}, "n_jobs must be a positive number"),
    (np.zeros((3, 3)), 0, {"n_jobs": 1.5}, "n_jobs must be an integer"),
    (np.zeros((3, 3)), 0, {"unreached": "inf"}, "unreached must be a real number"),
    (np.zeros((3, 3)), 0, {"limit": -1.0}, "limit must be >= 0"),
    (sparse.csr_array((3, 3)), 0, {"limit": -1e-300}, "limit must be >= 0"),
    (np.zeros((3, 3)), 0, {"limit": np.nan}, "limit must be a real number, not NaN"),
    (np.zeros((3, 4)), 0, {}, "weights must be square"),
    (np.zeros(9), 0, {}, "weights must be a 2-D"),
    (np.broadcast_to(np.zeros(1), (50000, 50000)), 0, {}, r"n\*n must be below 2\*\*31"),
])
def test_shortest_paths_reject_bad_inputs(weights, indices, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.shortest_paths(weights, indices, **kwargs)


def test_the_source_keyword_is_gone():
    with pytest.raises(TypeError):
        quorvex.shortest_paths(np.zeros((2, 2)), source=1)


@needs_dijkstra
@pytest.mark.parametrize("n_jobs, together", [(3, True), (-1, True), (None, False), (1, False)])
def test_several_sources_are_in_flight_at_once(monkeypatch, n_jobs, together):
    # Each call waits until three are under way: parallel calls pass the
    # barrier, serial ones break it.
    from quorvex import _threads, graph
    real = quorvex.lib()
    barrier = threading.Barrier(3, timeout=20 if together else 0.5)

    class Waiting:
        def dijkstraStatus(self, *args):
            barrier.wait()
            real.dijkstraStatus(*args)

    monkeypatch.setattr(graph, "lib", Waiting)
    monkeypatch.setattr(_threads, "cpu_count", lambda: 4)     # -1: one thread per CPU
    w = np.array([[0, 1, 0], [0, 0, 1], [1, 0, 0]], dtype=float)
    if together:
        d, _, _ = quiet_paths(w, [0, 1, 2], n_jobs=n_jobs)
        assert d.tolist() == [[0, 1, 2], [2, 0, 1], [1, 2, 0]]
    else:
        with pytest.raises(threading.BrokenBarrierError):
            quiet_paths(w, [0, 1, 2], n_jobs=n_jobs)


@pytest.mark.parametrize("n_jobs, tasks, threads", [
    (None, 5, 1), (-1, 5, 4), (-2, 5, 3), (-10, 5, 1), (2, 5, 2), (8, 3, 3), (None, 1, 1),
    (None, 0, 1), (10**6, 7, 7), (-1, 2, 2),
])
def test_worker_counts_follow_joblib(monkeypatch, n_jobs, tasks, threads):
    from quorvex import _threads
    monkeypatch.setattr(_threads, "cpu_count", lambda: 4)
    assert _threads.worker_count(n_jobs, tasks) == threads


@pytest.mark.parametrize("context_jobs, n_jobs, threads", [
    (3, None, 3), (-1, None, 4), (-2, None, 3), (3, 2, 2), (3, -1, 4), (None, None, 1),
])
def test_a_joblib_context_supplies_only_the_number_for_none(monkeypatch, context_jobs, n_jobs,
                                                              threads):
    joblib = pytest.importorskip("joblib")
    from quorvex import _threads
    monkeypatch.setattr(_threads, "cpu_count", lambda: 4)
    with joblib.parallel_backend("threading", n_jobs=context_jobs):
        assert _threads.worker_count(n_jobs, 10) == threads
    assert _threads.worker_count(None, 10) == 1


class _OutOfMemoryLibrary:
    """Every call writes QUORVEX_STATUS_OUT_OF_MEMORY to its last argument
    and nothing else."""

    def __getattr__(self, name):
        def call(*arguments):
            arguments[-1]._obj.value = 7
        return call


@pytest.mark.parametrize("call, export", [
    (lambda: quorvex.components(np.eye(3)), "getConnexStatus"),
    (lambda: quorvex.propagation_labels(np.eye(3)), "getConnexStatus"),
    (lambda: quorvex.shortest_paths(np.eye(3), 1), "dijkstraStatus"),
    (lambda: quorvex.shortest_paths(np.eye(3), [0, 2], n_jobs=2), "dijkstraStatus"),
])
def test_a_status_of_exhausted_storage_raises_memory_error(monkeypatch, call, export):
    from quorvex import graph
    monkeypatch.setattr(graph, "lib", _OutOfMemoryLibrary)
    with pytest.raises(MemoryError, match=f"{export} could not obtain its working storage"):
        call()


@pytest.mark.parametrize("call", [
    lambda: quorvex.components(np.eye(3)),
    lambda: quorvex.shortest_paths(np.eye(3), 1),
], ids=["components", "shortest_paths"])
def test_a_library_that_writes_no_status_is_reported(monkeypatch, call):
    from quorvex import graph
    monkeypatch.setattr(graph, "lib", SilentLibrary)
    with pytest.raises(RuntimeError, match="without writing its status"):
        call()
