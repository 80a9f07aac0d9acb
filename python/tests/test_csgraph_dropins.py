"""quorvex.csgraph against scipy.sparse.csgraph where their rules coincide,
and its ValueErrors where they do not."""

import sys
import warnings

import numpy as np
import pytest
from scipy import sparse
from scipy.sparse import csgraph as scipy_csgraph

from conftest import requires
from quorvex import csgraph

pytestmark = requires("weakComponentsSparse", "dijkstraSparse", "dijkstra",
                      "strongComponentsSparse", "dijkstraSparseSources")


def scipy_quietly(function, *args, **kwargs):
    # csgraph warns about negative weights even when unweighted=True
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", UserWarning)
        return function(*args, **kwargs)


# ---- inputs ---------------------------------------------------------------------

def directed_weights(rng, n, density, low=1, high=20):
    """Whole-number lengths: every sum is exact, whatever the order."""
    return rng.integers(low, high, size=(n, n)) * (rng.random((n, n)) < density).astype(float)


def tie_free_weights(rng, n, edges, directed):
    """Distinct powers of two: two different sets of edges never have the same
    total, so every shortest path is the only one of its length."""
    a = np.zeros((n, n))
    cells = rng.choice(n * n, size=min(edges, n * n), replace=False)
    powers = 2.0 ** rng.permutation(cells.size)
    for cell, power in zip(cells, powers):
        r, c = divmod(int(cell), n)
        if r != c and a[c, r] == 0:
            a[r, c] = power
    return a if directed else a + a.T


def as_form(a, form):
    if form == "dense":
        return a
    if form == "masked":
        return np.ma.masked_equal(a, 0.0)
    return getattr(sparse, f"{form}_array")(a)


FORMS = ["dense", "masked", "csr", "csc", "coo", "lil"]


# ---- connected_components ------------------------------------------------------------

def odd_entries(rng, n, density):
    """Entries csgraph reads in its own ways: tiny, NaN, infinite, negative."""
    a = rng.random((n, n)) * (rng.random((n, n)) < density)
    for value, share in [(1e-9, 0.02), (-5e-9, 0.02), (2e-8, 0.02), (np.nan, 0.01),
                         (np.inf, 0.01), (-3.0, 0.02)]:
        a[rng.random((n, n)) < share] = value
    return a


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("directed, connection", [(True, "weak"), (False, "weak"),
                                                  (False, "strong"), (True, "WEAK")])
def test_connected_components_match_scipy(rng, form, directed, connection):
    for _ in range(6):
        n = int(rng.integers(1, 40))
        given = as_form(odd_entries(rng, n, float(rng.uniform(0.0, 0.08))), form)
        expected = scipy_csgraph.connected_components(given, directed, connection)
        got = csgraph.connected_components(given, directed, connection)
        assert isinstance(got[0], int) and got[1].dtype == np.int32
        assert (got[0], got[1].tolist()) == (expected[0], expected[1].tolist()), f"n = {n}"


def test_connected_components_count_alone_and_stored_zeros():
    m = sparse.csr_array(np.array([[0, 1.0, 0], [0, 0, 0], [0, 0, 0]]))
    m.data[0] = 0.0                       # a stored zero is an edge for csgraph
    assert csgraph.connected_components(m, return_labels=False) == 2
    assert scipy_csgraph.connected_components(m, return_labels=False) == 2
    cancelling = sparse.coo_array(([1.0, -1.0], ([0, 0], [2, 2])), shape=(3, 3))
    assert (csgraph.connected_components(cancelling)[1].tolist()
            == scipy_csgraph.connected_components(cancelling)[1].tolist())


def by_smallest_node(labels):
    """A partition's labels renumbered 0, 1, ... in the order of each part's
    smallest node."""
    _, first, inverse = np.unique(labels, return_index=True, return_inverse=True)
    return np.argsort(np.argsort(first))[inverse].tolist()


@pytest.mark.parametrize("form", FORMS)
def test_strong_components_are_scipys_partition_numbered_by_smallest_node(rng, form):
    for trial in range(12):
        n = int(rng.integers(1, 60))
        a = odd_entries(rng, n, float(rng.uniform(0.0, 3.0 / n)))
        if trial % 3 == 0:                   # long cycles and chains, in a random order
            order = rng.permutation(n)
            a[order[:-1], order[1:]] = 1.0
            if trial % 2:
                a[order[-1], order[0]] = 1.0
        if form == "masked" and np.all(a != 0):
            continue                         # SciPy fails on a mask without a masked entry
        given = as_form(a, form)
        count, labels = scipy_csgraph.connected_components(given, True, "strong")
        got = csgraph.connected_components(given, True, "strong")
        assert got[0] == count and got[1].dtype == np.int32, f"n = {n}"
        assert got[1].tolist() == by_smallest_node(labels), f"n = {n}"
        assert csgraph.connected_components(given, True, "Strong", return_labels=False) == count


@pytest.mark.parametrize("edges, labels", [
    ([(0, 1), (1, 2), (2, 0)], [0, 0, 0]),                 # a cycle
    ([(0, 1), (1, 2)], [0, 1, 2]),                          # a chain: every node alone
    ([(2, 1), (1, 0)], [0, 1, 2]),                          # the chain backward
    ([(1, 1), (2, 3), (3, 2)], [0, 1, 2, 2]),               # a self-loop joins nothing
    ([(3, 0), (0, 3), (1, 2), (2, 1), (0, 1)], [0, 1, 1, 0]),
])
def test_strong_components_of_small_graphs(edges, labels):
    n = len(labels)
    a = np.zeros((n, n))
    for r, c in edges:
        a[r, c] = 1.0
    assert csgraph.connected_components(a, connection="strong")[1].tolist() == labels
    count, theirs = scipy_csgraph.connected_components(a, connection="strong")
    assert by_smallest_node(theirs) == labels and count == max(labels) + 1


@pytest.mark.parametrize("n", [0, 1])
def test_connected_components_of_tiny_graphs(n):
    for given in (np.zeros((n, n)), sparse.csr_array((n, n))):
        count, labels = csgraph.connected_components(given)
        assert count == n and labels.dtype == np.int32 and labels.tolist() == [0] * n


# ---- dijkstra ---------------------------------------------------------------------

def assert_same_paths(got, expected, predecessors=True):
    if not isinstance(expected, tuple):
        got, expected = (got,), (expected,)
    assert len(got) == len(expected)
    for mine, theirs in zip(got, expected):
        assert mine.dtype == theirs.dtype and mine.shape == theirs.shape
    assert np.array_equal(got[0], expected[0])
    if predecessors:
        for mine, theirs in zip(got[1:], expected[1:]):
            assert np.array_equal(mine, theirs)


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("directed", [True, False])
def test_distances_match_scipy_on_whole_lengths(rng, form, directed):
    for _ in range(5):
        n = int(rng.integers(1, 40))
        given = as_form(directed_weights(rng, n, float(rng.uniform(0.02, 0.2))), form)
        for kwargs in ({}, {"indices": int(rng.integers(0, n))},
                       {"indices": [0, n - 1], "limit": 15.0},
                       {"unweighted": True}, {"indices": 0, "min_only": True}):
            expected = scipy_csgraph.dijkstra(given, directed, **kwargs)
            assert_same_paths(csgraph.dijkstra(given, directed, **kwargs), expected)


@pytest.mark.parametrize("form", FORMS)
@pytest.mark.parametrize("directed", [True, False])
def test_predecessors_match_scipy_without_ties(rng, form, directed):
    for _ in range(6):
        n = int(rng.integers(2, 12))
        given = as_form(tie_free_weights(rng, n, int(rng.integers(1, 40)), directed), form)
        sources = rng.integers(-n, n, size=(2, 2))
        for kwargs in ({"indices": None}, {"indices": sources}, {"indices": int(sources[0, 0])},
                       {"indices": sources, "limit": 2.0**20},
                       {"indices": [0, n - 1], "min_only": True}):
            expected = scipy_csgraph.dijkstra(given, directed, return_predecessors=True,
                                              **kwargs)
            got = csgraph.dijkstra(given, directed, return_predecessors=True, **kwargs)
            assert_same_paths(got, expected)


def test_unweighted_counts_every_stored_entry_negative_ones_included():
    a = np.array([[0, -5.0, 0, 0], [0, 0, 3.0, 0], [0, 0, 0, -1.0], [0, 0, 0, 0]])
    coo = sparse.coo_array(a)
    # with a stored zero, an edge too
    m = sparse.csr_array((np.append(coo.data, 0.0), (np.append(coo.row, 3), np.append(coo.col, 0))),
                         shape=a.shape)
    assert m.nnz == 4
    for given in (a, m):
        expected = scipy_quietly(scipy_csgraph.dijkstra, given, unweighted=True,
                                 return_predecessors=True)
        assert_same_paths(csgraph.dijkstra(given, unweighted=True, return_predecessors=True),
                          expected)


@pytest.mark.parametrize("given, expected", [
    # COO duplicates summed, as converting to CSR does
    (sparse.coo_array(([5.0, 2.0], ([0, 0], [1, 1])), shape=(2, 2)), [0.0, 7.0]),
    # a non-canonical CSR or CSC: the smaller of the duplicates
    (sparse.csr_array((np.array([5.0, 2.0]), np.array([1, 1]), np.array([0, 2, 2])),
                      shape=(2, 2)), [0.0, 2.0]),
    (sparse.csc_array((np.array([5.0, 2.0]), np.array([0, 0]), np.array([0, 0, 2])),
                      shape=(2, 2)), [0.0, 2.0]),
    # dense: within 1e-8 of 0, NaN and infinity are no edges
    (np.array([[0, 1e-8], [0, 0]]), [0.0, np.inf]),
    (np.array([[0, -1e-8], [0, 0]]), [0.0, np.inf]),
    (np.array([[0, np.nextafter(1e-8, 1)], [0, 0]]), [0.0, np.nextafter(1e-8, 1)]),
    (np.array([[0, np.nan], [0, 0]]), [0.0, np.inf]),
    (np.array([[0, np.inf], [0, 0]]), [0.0, np.inf]),
    # a stored NaN is never followed, by either
    (sparse.csr_array(np.array([[0, np.nan, 0], [0, 0, 1.0], [0, 0, 0]])), [0, np.inf, np.inf]),
    (sparse.csr_array(np.array([[0, np.nan], [np.nan, 0]])), [0.0, np.inf]),
    (np.ma.masked_equal(np.array([[0, 3.0], [0, 0]]), 0.0), [0.0, 3.0]),
])
def test_input_read_as_scipy_reads_it(given, expected):
    assert csgraph.dijkstra(given, indices=0).tolist() == expected
    assert scipy_quietly(scipy_csgraph.dijkstra, given, indices=0).tolist() == expected


def test_undirected_takes_the_smaller_stored_direction():
    a = np.array([[0, 5.0, 0], [2.0, 0, 0], [0, 3.0, 0]])
    for given in (a, sparse.csr_array(a)):
        assert_same_paths(csgraph.dijkstra(given, directed=False),
                          scipy_csgraph.dijkstra(given, directed=False))
    nan_one_way = sparse.csr_array(np.array([[0, np.nan], [3.0, 0]]))
    assert csgraph.dijkstra(nan_one_way, directed=False).tolist() == [[0, 3], [3, 0]]


def test_undirected_without_scipy_loaded_gives_the_same(rng, monkeypatch):
    # Without scipy.sparse in the process the directions are merged by a sort.
    graphs = [tie_free_weights(rng, 9, 30, directed=True) for _ in range(5)]
    graphs[0][0, 1] = graphs[0][1, 0] = np.nan
    with_scipy = [csgraph.dijkstra(g, directed=False, return_predecessors=True) for g in graphs]
    monkeypatch.delitem(sys.modules, "scipy.sparse")
    for g, expected in zip(graphs, with_scipy):
        assert_same_paths(csgraph.dijkstra(g, directed=False, return_predecessors=True),
                          expected)


@pytest.mark.parametrize("indices, shape", [
    (None, (4, 4)), (2, (4,)), (np.int64(-1), (4,)), ([1], (1, 4)), ([[0, 1], [2, 3]], (2, 2, 4)),
    (np.zeros((0,), dtype=int), (0, 4)), (np.array([1.0, 2.0]), (2, 4)),
])
def test_output_shapes_and_dtypes(indices, shape):
    g = directed_weights(np.random.default_rng(1), 4, 0.5)
    dist, pred = csgraph.dijkstra(g, indices=indices, return_predecessors=True)
    theirs = scipy_csgraph.dijkstra(g, indices=indices, return_predecessors=True)
    assert dist.shape == pred.shape == theirs[0].shape == shape
    assert dist.dtype == np.float64 and pred.dtype == np.int32
    assert np.array_equal(dist, theirs[0])


def test_min_only_returns_the_nearest_source():
    g = np.array([[0, 1, 0, 0], [0, 0, 1, 0], [0, 0, 0, 0], [0, 0, 0, 0]], dtype=float)
    dist, pred, sources = csgraph.dijkstra(g, indices=[0, 1], min_only=True,
                                           return_predecessors=True)
    assert dist.tolist() == [0, 0, 1, np.inf]
    assert pred.tolist() == [-9999, -9999, 1, -9999] and sources.tolist() == [0, 1, 1, -9999]
    assert pred.dtype == sources.dtype == np.int32
    assert csgraph.dijkstra(g, min_only=True).tolist() == [0, 0, 0, 0]
    assert csgraph.dijkstra(g, indices=[], min_only=True).tolist() == [np.inf] * 4


@pytest.mark.parametrize("n", [0, 1])
def test_dijkstra_on_tiny_graphs(n):
    for given in (np.zeros((n, n)), sparse.csr_array((n, n))):
        assert csgraph.dijkstra(given).shape == (n, n)
        if n:
            assert csgraph.dijkstra(given, indices=0).tolist() == [0.0]


@pytest.mark.parametrize("form", ["dense", "csr", "coo"])
@pytest.mark.parametrize("directed", [True, False])
def test_min_only_is_scipys_on_many_sources(rng, form, directed):
    for _ in range(6):
        n = int(rng.integers(2, 80))
        given = as_form(directed_weights(rng, n, float(rng.uniform(0.02, 0.2))), form)
        sources = rng.integers(0, n, size=int(rng.integers(0, 12)))
        for limit in (np.inf, 12.0, 0.0):
            kwargs = {"indices": sources, "min_only": True, "limit": limit}
            expected = scipy_csgraph.dijkstra(given, directed, **kwargs)
            assert_same_paths(csgraph.dijkstra(given, directed, **kwargs), expected)
        # Without ties the predecessors and sources are csgraph's too.
        given = as_form(tie_free_weights(rng, n, 3 * n, directed), form)
        kwargs = {"indices": sources, "min_only": True, "return_predecessors": True}
        expected = scipy_csgraph.dijkstra(given, directed, **kwargs)
        assert_same_paths(csgraph.dijkstra(given, directed, **kwargs), expected)


def test_min_only_ties_go_to_the_path_found_first_whatever_the_order_of_indices():
    # Node 1 is 1.0 from node 0 and from node 2; node 3 is 2.0 from node 2
    # directly and through node 1: 0 (settled first) keeps node 1, and 2
    # (settled before node 1) keeps node 3.
    g = np.zeros((4, 4))
    g[0, 1] = g[2, 1] = g[1, 3] = 1.0
    g[2, 3] = 2.0
    for indices in ([2, 0], [0, 2], [2, 2, 0]):
        dist, pred, sources = csgraph.dijkstra(g, indices=indices, min_only=True,
                                               return_predecessors=True)
        assert dist.tolist() == [0, 1, 0, 2]
        assert pred.tolist() == [-9999, 0, -9999, 2] and sources.tolist() == [0, 0, 2, 2]


def test_limit_at_below_and_above_the_distances(rng):
    for _ in range(8):
        n = int(rng.integers(2, 60))
        given = sparse.csr_array(directed_weights(rng, n, float(rng.uniform(0.03, 0.2))))
        full = scipy_csgraph.dijkstra(given, indices=0)
        reached = full[np.isfinite(full)]
        for d in rng.choice(reached, size=3):
            for limit in (d, np.nextafter(d, 0), np.nextafter(d, np.inf)):
                for kwargs in ({"indices": 0}, {"indices": [0, n - 1]},
                               {"indices": [0, n - 1], "min_only": True}):
                    expected = scipy_csgraph.dijkstra(given, limit=limit,
                                                      return_predecessors=True, **kwargs)
                    got = csgraph.dijkstra(given, limit=limit, return_predecessors=True,
                                           **kwargs)
                    assert np.array_equal(got[0], expected[0])
                    # Whole lengths still tie: only the unreached agree.
                    assert np.array_equal(got[1] == -9999, expected[1] == -9999)


def test_several_sources_on_threads_equal_one_at_a_time(rng):
    g = sparse.csr_array(directed_weights(rng, 60, 0.08))
    together = csgraph.dijkstra(g, return_predecessors=True, n_jobs=4)
    alone = csgraph.dijkstra(g, return_predecessors=True, n_jobs=1)
    assert all(np.array_equal(a, b) for a, b in zip(together, alone))


# ---- where the rules differ: ValueError, as a table ---------------------------------

def _stored(values, rows, cols, n=3):
    return sparse.csr_array((values, (rows, cols)), shape=(n, n))


def _explicit_zero():
    m = sparse.csr_array(np.array([[0, 1.0], [0, 0]]))
    m.data[0] = 0.0
    return m


@pytest.mark.parametrize("call, message", [
    (lambda: csgraph.dijkstra(np.array([[0, -1.0], [0, 0]])), "negative edge lengths"),
    (lambda: csgraph.dijkstra(_stored([-2.0], [0], [1])), "negative edge lengths"),
    (lambda: csgraph.dijkstra(_stored([2.0, -1.0], [0, 1], [1, 0]), directed=False),
     "negative edge lengths"),
    (lambda: csgraph.dijkstra(_explicit_zero()), "edges of length 0"),
    (lambda: csgraph.dijkstra(np.ma.masked_equal(np.array([[0, 0.0], [0, 5.0]]), 5.0)),
     "edges of length 0"),
    (lambda: csgraph.dijkstra(sparse.coo_array(([1.0, -1.0], ([0, 0], [1, 1])), shape=(2, 2))),
     "edges of length 0"),
    (lambda: csgraph.dijkstra(_stored([np.inf, 1.0], [0, 1], [1, 2])), "infinite length"),
    (lambda: csgraph.connected_components(np.eye(2), connection="both"),
     "connection must be 'weak' or 'strong'"),
    (lambda: csgraph.dijkstra(np.eye(2), limit=-1), "limit must be >= 0"),
    (lambda: csgraph.dijkstra(np.eye(2), limit=np.nan), "limit must be a real number, not NaN"),
    (lambda: csgraph.dijkstra(np.eye(3), indices=3), r"indices out of range 0\.\.\.2"),
    (lambda: csgraph.dijkstra(np.eye(3), indices=[-4]), r"indices out of range"),
    (lambda: csgraph.dijkstra(np.eye(3), indices=1.5), "whole node numbers"),
    (lambda: csgraph.dijkstra(np.eye(3), indices=["a"]), "integer node numbers"),
    (lambda: csgraph.dijkstra(np.eye(3), indices=[True]), "integer node numbers"),
    (lambda: csgraph.dijkstra(np.zeros((2, 3))), "csgraph must be square"),
    (lambda: csgraph.connected_components(np.zeros(3)), "csgraph must be a 2-D"),
    (lambda: csgraph.connected_components(np.eye(2, dtype=complex)), "real numbers"),
])
def test_where_the_rules_differ_a_value_error_says_why(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@pytest.mark.parametrize("given", [
    np.array([[0, -1.0], [0, 0]]), _explicit_zero(), _stored([np.inf, 1.0], [0, 1], [1, 2]),
])
def test_the_refused_inputs_pass_with_unweighted(given):
    expected = scipy_quietly(scipy_csgraph.dijkstra, given, unweighted=True,
                             return_predecessors=True)
    assert_same_paths(csgraph.dijkstra(given, unweighted=True, return_predecessors=True),
                      expected)


# ---- the dense input's two routes ------------------------------------------------

@pytest.mark.parametrize("directed", [True, False])
@pytest.mark.parametrize("unweighted", [False, True])
@pytest.mark.parametrize("density", [0.05, 0.5])
def test_a_dense_input_gives_the_same_paths_by_either_export(monkeypatch, directed, unweighted,
                                                              density):
    from quorvex import _graph_reading
    rng = np.random.default_rng(17)
    given = directed_weights(rng, 40, density)
    given[rng.random((40, 40)) < 0.02] = np.nan      # no edge, as a dense input reads it
    answers = []
    for share, route in ((2.0, "rows_of_cells"), (-1.0, "_dense_lengths")):
        monkeypatch.setattr(_graph_reading, "DENSE_SHARE", share)
        calls = []
        original = getattr(_graph_reading if route == "rows_of_cells" else csgraph, route)
        monkeypatch.setattr(_graph_reading if route == "rows_of_cells" else csgraph, route,
                            lambda *args, original=original: calls.append(1) or original(*args))
        answers.append(csgraph.dijkstra(given, directed, indices=[0, 7, 39], unweighted=unweighted,
                                        return_predecessors=True))
        assert calls, route
    for got, expected in zip(*answers):
        np.testing.assert_array_equal(got, expected)


def test_the_dense_route_builds_no_compressed_rows(monkeypatch):
    from quorvex import _graph_reading
    monkeypatch.setattr(_graph_reading, "rows_of_cells", None)   # called, it would fail
    full = np.ones((6, 6)) - np.eye(6)
    expected = scipy_csgraph.dijkstra(full, directed=False, indices=2)
    np.testing.assert_array_equal(csgraph.dijkstra(full, directed=False, indices=2), expected)
def test_with_a_limit_only_the_rows_reached_are_refused():
    # 0 -> 1 (1.0), 1 -> 2 (5.0), 2 -> 0 (-1.0), 2 -> 1 (0.0 stored): the bad
    # lengths are in row 2, which a search from 0 within 2.0 never reads.
    g = _stored([1.0, 5.0, -1.0, 0.0], [0, 1, 2, 2], [1, 2, 0, 1])
    for kwargs in ({"indices": 0}, {"indices": [0, 1]}, {"indices": [0], "min_only": True}):
        got = csgraph.dijkstra(g, limit=2.0, return_predecessors=True, **kwargs)
        expected = scipy_quietly(scipy_csgraph.dijkstra, g, limit=2.0, return_predecessors=True,
                                 **kwargs)
        assert_same_paths(got, expected)
        with pytest.raises(ValueError, match="negative edge lengths"):
            csgraph.dijkstra(g, limit=6.0, **kwargs)
        with pytest.raises(ValueError, match="negative edge lengths"):
            csgraph.dijkstra(g, **kwargs)
    # Undirected, every row can be read: refused whatever the limit.
    with pytest.raises(ValueError, match="negative edge lengths"):
        csgraph.dijkstra(g, directed=False, indices=0, limit=2.0)
