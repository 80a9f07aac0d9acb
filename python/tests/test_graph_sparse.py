"""The graph functions on scipy.sparse input: the compressed-row exports
against the dense path on the same matrix, bit for bit, and against csgraph."""

import threading
import types
import warnings

import numpy as np
import pytest
from scipy import sparse
from scipy.sparse import csgraph

import quorvex
from conftest import assert_unchanged, requires, unchanged
from quorvex import _csr, _sparse_graph

needs_sparse = requires("getConnexSparse", "weakComponentsSparse", "dijkstraSparse",
                        "getConnex", "dijkstra")
pytestmark = needs_sparse


def quiet(function, *args, **kwargs):
    """Call, keeping the RuntimeWarning about ignored weights out of the way."""
    with warnings.catch_warnings():
        warnings.simplefilter("ignore", RuntimeWarning)
        return function(*args, **kwargs)


# ---- graph kinds, as dense matrices whose non-zero entries are stored --------

def _pattern(rng, n, density):
    return rng.random((n, n)) < density


def symmetric(rng, n, density):
    a = np.triu(rng.random((n, n)) * 5 * _pattern(rng, n, density), 1)
    return a + a.T


def directed(rng, n, density):
    return rng.random((n, n)) * 5 * _pattern(rng, n, density)


def nan_negative_and_self_loops(rng, n, density):
    a = directed(rng, n, density)
    a[_pattern(rng, n, density / 3)] = -1.5
    a[_pattern(rng, n, density / 4)] = np.nan
    a[_pattern(rng, n, density / 4)] = np.inf
    np.fill_diagonal(a, np.where(rng.random(n) < 0.3, 2.0, 0.0))
    return a


def isolated_nodes(rng, n, density):
    a = directed(rng, n, density)
    gone = rng.random(n) < 0.3
    a[gone, :] = 0.0
    a[:, gone] = 0.0
    return a


def integer_ties(rng, n, density):
    # Lengths 1 and 2 on a dense pattern: many equal-length paths.
    return rng.integers(1, 3, size=(n, n)) * _pattern(rng, n, 3 * density).astype(float)


def non_positive(rng, n, density):
    return -rng.random((n, n)) * _pattern(rng, n, density)


def no_entries(rng, n, density):
    return np.zeros((n, n))


KINDS = [symmetric, directed, nan_negative_and_self_loops, isolated_nodes, integer_ties,
         non_positive, no_entries]


def cases(rng, kind, count=6):
    for _ in range(count):
        n = int(rng.integers(1, 45))
        yield n, kind(rng, n, float(rng.uniform(0.01, 0.15)))


def csgraph_reading(a):
    """The dense matrix whose edges (for components) are a's stored entries:
    a dense NaN or infinity is no edge, a stored one is."""
    return np.where(np.isfinite(a), a, 1.0)


# ---- against the dense path ---------------------------------------------------------

@pytest.mark.parametrize("kind", KINDS, ids=lambda k: k.__name__)
def test_components_equal_the_dense_path(rng, kind):
    for n, a in cases(rng, kind):
        m = sparse.csr_array(a)
        count, labels = quorvex.components(m)
        assert labels.dtype == np.int32
        dense_count, dense_labels = quorvex.components(csgraph_reading(a))
        assert (count, labels.tolist()) == (dense_count, dense_labels.tolist()), f"n = {n}"


@pytest.mark.parametrize("kind", KINDS, ids=lambda k: k.__name__)
def test_propagation_labels_equal_the_dense_path(rng, kind):
    for n, a in cases(rng, kind):
        labels = quorvex.propagation_labels(sparse.csr_array(a))
        assert labels.dtype == np.int32
        assert labels.tolist() == quorvex.propagation_labels(a).tolist(), f"n = {n}"


@pytest.mark.parametrize("kind", KINDS, ids=lambda k: k.__name__)
def test_shortest_paths_equal_the_dense_path_from_every_source(rng, kind):
    for n, a in cases(rng, kind, count=4):
        every = list(range(n))
        got = quiet(quorvex.shortest_paths, sparse.csr_array(a), every, unreached=None)
        expected = quiet(quorvex.shortest_paths, a, every, unreached=None)
        for mine, theirs, what in zip(got, expected, ["distances", "predecessors", "hops"]):
            assert mine.dtype == theirs.dtype and mine.shape == theirs.shape
            # bytes, so that -0.0 against 0.0 and the unreached marker count
            assert mine.tobytes() == theirs.tobytes(), f"{what} differ at n = {n}"


def test_stored_negative_and_nan_weights_warn_with_their_number():
    m = sparse.csr_array(np.array([[0, -1.0, 2.0], [np.nan, 0, 0], [0, 3.0, 0]]))
    with pytest.warns(RuntimeWarning, match="weights holds 2 negative or NaN entries"):
        d, _, _ = quorvex.shortest_paths(m, 0)
    assert d.tolist() == [0.0, 5.0, 2.0]


# ---- against csgraph on the same CSR -----------------------------------------------

@pytest.mark.parametrize("kind", [symmetric, directed, isolated_nodes, no_entries],
                         ids=lambda k: k.__name__)
def test_components_match_csgraph_weak_components(rng, kind):
    for n, a in cases(rng, kind, count=10):
        m = sparse.csr_array(a)
        count, labels = csgraph.connected_components(m, directed=True, connection="weak")
        got = quorvex.components(m)
        assert (got[0], got[1].tolist()) == (count, labels.tolist()), f"n = {n}"


def _positive_integer_weights(rng, n, density):
    return rng.integers(1, 1000, size=(n, n)) * _pattern(rng, n, density).astype(float)


def _positive_weights(rng, n, density):
    return (rng.random((n, n)) + 0.01) * _pattern(rng, n, density)


@pytest.mark.parametrize("weights, exact", [(_positive_integer_weights, True),
                                            (_positive_weights, False)],
                         ids=["integer", "real"])
def test_distances_match_csgraph_dijkstra(rng, weights, exact):
    for _ in range(8):
        n = int(rng.integers(1, 120))
        m = sparse.csr_array(weights(rng, n, float(rng.uniform(0.01, 0.1))))
        sources = rng.integers(0, n, size=3)
        d, pred, hops = quorvex.shortest_paths(m, sources)
        expected = csgraph.dijkstra(m, directed=True, indices=sources)
        if exact:
            # whole numbers: every sum is exact, whatever the order
            assert np.array_equal(d, expected), f"n = {n}"
        else:
            np.testing.assert_allclose(d, expected, rtol=1e-12, atol=0)
            assert np.array_equal(np.isinf(d), np.isinf(expected))
        # a path's hops follow its predecessors back to the source
        for row, source in enumerate(sources):
            for node in range(n):
                steps, at = 0, node
                while pred[row, at] != quorvex.NO_PREDECESSOR:
                    at, steps = pred[row, at], steps + 1
                assert steps == hops[row, node] and (at == source or np.isinf(d[row, node]))


def test_graphs_beyond_the_dense_limit_match_csgraph():
    rng = np.random.default_rng(46341)
    n, m = 60_000, 150_000
    rows, cols = rng.integers(0, n, size=m), rng.integers(0, n, size=m)
    weights = rng.integers(1, 50, size=m).astype(float)
    graph = sparse.coo_array((weights, (rows, cols)), shape=(n, n)).tocsr()
    count, labels = quorvex.components(graph)
    expected_count, expected = csgraph.connected_components(graph, directed=True,
                                                            connection="weak")
    assert count == expected_count and np.array_equal(labels, expected)
    d, _, _ = quorvex.shortest_paths(graph, [0, n - 1])
    assert np.array_equal(d, csgraph.dijkstra(graph, directed=True, indices=[0, n - 1]))


# ---- formats, duplicates, zeros, sizes ----------------------------------------------

FORMATS = ["csr", "csc", "coo", "bsr", "lil", "dok", "dia"]


@pytest.mark.parametrize("container", ["array", "matrix"])
@pytest.mark.parametrize("form", FORMATS)
def test_every_format_gives_the_csr_result(form, container):
    rng = np.random.default_rng(7)
    a = nan_negative_and_self_loops(rng, 30, 0.1)
    given = getattr(sparse, f"{form}_{container}")(a)
    reference = sparse.csr_array(a)
    assert quorvex.components(given)[1].tolist() == quorvex.components(reference)[1].tolist()
    assert (quorvex.propagation_labels(given).tolist()
            == quorvex.propagation_labels(reference).tolist())
    got = quiet(quorvex.shortest_paths, given, [0, 5])
    expected = quiet(quorvex.shortest_paths, reference, [0, 5])
    assert all(x.tobytes() == y.tobytes() for x, y in zip(got, expected))


@pytest.mark.parametrize("dtype", [np.int8, np.int64, np.uint16, np.float32, bool])
def test_other_value_dtypes_read_as_float64(dtype):
    a = np.array([[0, 3, 0], [0, 0, 1], [2, 0, 0]])
    given = sparse.csr_array(a.astype(dtype))
    expected = quorvex.shortest_paths(a.astype(dtype).astype(float), 1)
    assert [x.tolist() for x in quorvex.shortest_paths(given, 1)] == [x.tolist() for x in expected]


def test_duplicates_are_summed():
    # (0, 1) stored as 5 and 2: the canonical form holds 7, where csgraph on
    # this non-canonical CSR takes the smaller, 2.
    m = sparse.csr_array((np.array([5.0, 2.0, 1.0, 4.0]), np.array([1, 1, 0, 2]),
                          np.array([0, 2, 3, 4])), shape=(3, 3))
    assert not m.has_canonical_format
    snapshot = unchanged(m.data, m.indices, m.indptr)
    d, pred, _ = quorvex.shortest_paths(m, 0)
    assert d.tolist() == [0.0, 7.0, np.inf] and pred.tolist() == [-9999, 0, -9999]
    assert_unchanged(snapshot)
    coo = sparse.coo_array(([1.0, 1.0, 2.0], ([0, 0, 2], [2, 2, 1])), shape=(3, 3))
    assert quorvex.shortest_paths(coo, 0)[0].tolist() == [0.0, 4.0, 2.0]


def test_unsorted_columns_are_sorted_without_touching_the_input():
    m = sparse.csr_array((np.array([4.0, 1.0]), np.array([2, 1]), np.array([0, 2, 2, 2])),
                         shape=(3, 3))
    m.has_sorted_indices = False
    snapshot = unchanged(m.data, m.indices, m.indptr)
    assert quorvex.shortest_paths(m, 0)[0].tolist() == [0.0, 1.0, 4.0]
    assert_unchanged(snapshot)


# A DIA matrix cannot tell a stored zero from its padding, and its
# conversion to CSR (csgraph's as well) drops both.
@pytest.mark.parametrize("form", [f for f in FORMATS if f != "dia"])
def test_explicit_zeros_are_refused_in_every_format(form):
    m = sparse.coo_array(([0.0, 1.0], ([0, 1], [1, 0])), shape=(2, 2)).asformat(form)
    if m.nnz < 2:
        pytest.skip(f"{form} drops explicit zeros on conversion")
    for call in (quorvex.components, quorvex.propagation_labels,
                 lambda g: quorvex.shortest_paths(g, 0)):
        with pytest.raises(ValueError, match="holds 1 explicit zero"):
            call(m)


def test_neighbour_graph_goes_in_without_a_copy():
    points = np.random.default_rng(3).normal(size=(200, 3))
    graph = quorvex.neighbour_graph(quorvex.adaptive_neighbours(points, 3, 8))
    rows = _csr.canonical_rows("adjacency", graph)
    for mine, theirs in [(rows.row_start, graph.indptr), (rows.columns, graph.indices),
                         (rows.values, graph.data)]:
        assert np.shares_memory(mine, theirs)


def test_int64_indices_become_int32():
    m = sparse.csr_array(np.array([[0, 2.0], [0, 0]]))
    m.indptr, m.indices = m.indptr.astype(np.int64), m.indices.astype(np.int64)
    rows = _csr.canonical_rows("adjacency", m)
    assert rows.row_start.dtype == rows.columns.dtype == np.int32
    assert quorvex.shortest_paths(m, 0)[0].tolist() == [0.0, 2.0]


@pytest.mark.parametrize("n", [0, 1])
def test_no_node_and_one_node(n):
    m = sparse.csr_array((n, n))
    count, labels = quorvex.components(m)
    assert count == n and labels.dtype == np.int32 and labels.tolist() == [0] * n
    assert quorvex.propagation_labels(m).tolist() == [0] * n
    d, pred, hops = quorvex.shortest_paths(m, list(range(n)))
    assert d.shape == pred.shape == hops.shape == (n, n)
    if n:
        assert [d.tolist(), pred.tolist(), hops.tolist()] == [[[0.0]], [[-9999]], [[0]]]
        assert quorvex.shortest_paths(m, 0, unreached=None)[0].tolist() == [0.0]
    with pytest.raises(ValueError, match="indices must hold node positions"):
        quorvex.shortest_paths(m, n)


def test_one_node_with_a_self_loop():
    m = sparse.csr_array(np.array([[3.0]]))
    assert quorvex.components(m)[1].tolist() == [0]
    assert [x.tolist() for x in quorvex.shortest_paths(m, 0)] == [[0.0], [-9999], [0]]


class _Stand_in:
    """A sparse matrix's sizes, without its storage; converting it fails."""

    def __init__(self, n, nnz):
        self.ndim, self.shape, self.nnz, self.dtype = 2, (n, n), nnz, np.dtype(np.float64)

    def tocsr(self):
        raise AssertionError("converted before its sizes were checked")


@pytest.mark.parametrize("value, message", [
    (_Stand_in(2**31, 0), r"at most 2\*\*31 - 1 nodes, got n = 2147483648"),
    (_Stand_in(10, 2**31), r"at most 2\*\*31 - 1 entries, got 2147483648"),
    (sparse.coo_array((2**31, 2**31)), r"at most 2\*\*31 - 1 nodes"),
    (sparse.csr_array((2, 3)), "must be square"),
    (sparse.csr_array(np.eye(2, dtype=complex)), "must hold real numbers"),
])
def test_sizes_and_kinds_are_refused_before_any_copy(value, message):
    with pytest.raises(ValueError, match=message):
        _csr.canonical_rows("adjacency", value)
    if sparse.issparse(value):
        with pytest.raises(ValueError, match=message):
            quorvex.components(value)


# ---- status codes, threads --------------------------------------------------

class _Writing:
    """Stands in for the library: every sparse export writes ``code``."""

    def __init__(self, code):
        self.code = code

    def _write(self, *args):
        args[-1]._obj.value = self.code

    getConnexSparse = weakComponentsSparse = dijkstraSparse = _write
    strongComponentsSparse = dijkstraSparseSources = _write


CALLS = [
    (lambda m: quorvex.components(m), "weakComponentsSparse"),
    (lambda m: quorvex.propagation_labels(m), "getConnexSparse"),
    (lambda m: quorvex.shortest_paths(m, [0, 1], n_jobs=2), "dijkstraSparseSources"),
    (lambda m: quorvex.components(m, connection="strong"), "strongComponentsSparse"),
    (lambda m: quorvex.csgraph.dijkstra(m, indices=[0, 1], min_only=True),
     "dijkstraSparseSources"),
    (lambda m: quorvex.csgraph.dijkstra(m, indices=[0, 1], limit=2.0), "dijkstraSparseSources"),
]


@pytest.mark.parametrize("call, export", CALLS, ids=[e for _, e in CALLS])
@pytest.mark.parametrize("code, error, message", [
    (7, MemoryError, "could not obtain its working storage"),
    (-1, RuntimeError, "without writing its status"),
    (5, RuntimeError, r"status 5 \(QUORVEX_STATUS_COLUMNS_UNSORTED\).*fault in quorvex"),
    (1, RuntimeError, r"status 1 \(QUORVEX_STATUS_NEGATIVE_N\)"),
    (6, RuntimeError, r"status 6 \(QUORVEX_STATUS_SOURCE_OUT_OF_RANGE\)"),
    (99, RuntimeError, "status 99 \\(an unknown code\\)"),
])
def test_each_status_becomes_a_clear_error(monkeypatch, call, export, code, error, message):
    monkeypatch.setattr(_sparse_graph, "lib", lambda: _Writing(code))
    with pytest.raises(error, match=f"{export}.*{message}"):
        call(sparse.csr_array(np.array([[0, 1.0], [1.0, 0]])))


def test_several_sparse_sources_are_in_flight_at_once(monkeypatch):
    real = quorvex.lib()
    barrier = threading.Barrier(3, timeout=20)
    waiting = types.SimpleNamespace()

    def dijkstra_sparse(*args):
        barrier.wait()
        real.dijkstraSparseSources(*args)

    waiting.dijkstraSparseSources = dijkstra_sparse
    monkeypatch.setattr(_sparse_graph, "lib", lambda: waiting)
    m = sparse.csr_array(np.array([[0, 1.0, 0], [0, 0, 1.0], [1.0, 0, 0]]))
    d, _, _ = quorvex.shortest_paths(m, [0, 1, 2], n_jobs=3)
    assert d.tolist() == [[0, 1, 2], [2, 0, 1], [1, 2, 0]]
