"""Inputs that would otherwise get a silent answer: each is refused with its
reason or answered as documented, and every array reaches the library
aligned and native-endian whatever view the caller holds."""

import ctypes

import numpy as np
import pytest
from scipy import sparse

import quorvex
from quorvex import _sparse_graph, assign, cluster, graph, neighbours, optimize
from conftest import requires

HUGE = np.broadcast_to(np.zeros(1), (2**31,))


def masked(data, mask):
    return np.ma.masked_array(np.array(data, dtype=float), mask=mask)


@pytest.mark.parametrize("call, message", [
    # csgraph reads the unmasked zeros as edges; the library cannot
    (lambda: quorvex.shortest_paths(masked([[0, 5, 0], [0, 0, 7], [0, 0, 0]],
                                           [[0, 1, 0], [0, 0, 0], [0, 0, 0]]), 0),
     "weights is a masked array with unmasked zeros"),
    (lambda: quorvex.components(masked([[0, 1], [np.nan, 0]], [[1, 0], [0, 1]])),
     "adjacency is a masked array with unmasked NaN or infinite entries"),
    (lambda: quorvex.propagation_labels(masked([[0, 1], [1, 1]], [[0, 0], [0, 1]])),
     "adjacency is a masked array with unmasked zeros"),
    (lambda: quorvex.adaptive_neighbours(masked([[0], [1], [2]], [[0], [1], [0]]), 0, 1),
     "points is a masked array with masked entries"),
    (lambda: quorvex.optimal_matching(masked([1, 2], [0, 1]), [1, 2]),
     "labels_a is a masked array with masked entries"),
    (lambda: quorvex.optimize.linear_sum_assignment(masked([[1, 2], [3, 4]], [[0, 1], [0, 0]])),
     "cost_matrix is a masked array with masked entries"),
    # NaN labels never agree; mixed labels would all become strings
    (lambda: quorvex.matched_agreement([np.nan, np.nan, 1.0], [1, 2, 3], {}),
     "labels_a holds NaN labels"),
    (lambda: quorvex.optimal_matching([1, 2, 3], np.array([1.0, np.nan, 2.0], dtype=object)),
     "labels_b holds NaN labels"),
    (lambda: quorvex.optimal_matching([1, "a"], [1, 2]),
     r"labels_a mixes strings with labels of another kind \(int\)"),
    # which triangle holds the marker must not decide the answer
    (lambda: quorvex.cluster_size_histogram(np.array([[0, -1.0], [1.0, 0]]), missing=-1.0),
     r"distances must be symmetric .*d\[0, 1\] = -1.0 but d\[1, 0\] = 1.0"),
    (lambda: quorvex.cluster_size_histogram(np.array([[0, np.nan, 1], [2, 0, 1], [1, 1, 0]])),
     r"distances must be symmetric .*d\[0, 1\] = nan but d\[1, 0\] = 2.0"),
    # sums of up to n**2/4 distances must stay finite
    (lambda: quorvex.cluster_size_histogram(np.full((4, 4), 1e308) - np.diag(np.full(4, 1e308))),
     r"n\*\*2/4 = 4 of them, and n\*\*2/4 times the largest \|distance\| \(1e\+308\) must be "
     r"below the largest double"),
    (lambda: quorvex.cluster_size_histogram(np.full(6, -4.6e307)),
     "distances are too large"),
    (lambda: quorvex.adaptive_neighbours(np.zeros((5, 0)), 0, 1),
     "points must have at least one coordinate"),
    (lambda: quorvex.shortest_paths(np.eye(2), [0, 1], progress="yes"),
     "progress must be True or False"),
    (lambda: quorvex.csgraph.dijkstra(np.eye(2), n_jobs=0), "n_jobs must be a positive number"),
    # sizes are checked on the caller's view, before any copy (a copy of
    # these would need gigabytes)
    (lambda: quorvex.adaptive_neighbours(np.broadcast_to(np.zeros(1), (2**31, 1)), 0, 1),
     r"points: n\*dim must be below 2\*\*31"),
    (lambda: quorvex.cluster_size_histogram(np.broadcast_to(np.zeros(1), (65536 * 65535 // 2,))),
     r"distances: n\*n must be below 2\*\*31, got n = 65536"),
    (lambda: quorvex.optimal_matching(HUGE, HUGE), "labels_a must hold fewer than 2\\*\\*31 items"),
])
def test_odd_inputs_are_refused_with_their_reason(call, message):
    with pytest.raises(ValueError, match=message):
        call()


@requires("dijkstra", "getConnex")
def test_a_masked_graph_without_unmasked_zeros_reads_masked_entries_as_no_edge():
    data = [[0, 5, 1], [1, 0, 7], [1, 1, 0]]
    mask = [[1, 1, 0], [1, 1, 0], [1, 1, 1]]          # the diagonal's zeros are masked too
    plain = np.where(mask, 0.0, data)
    got = quorvex.shortest_paths(masked(data, mask), 0)
    assert [a.tolist() for a in got] == [a.tolist() for a in quorvex.shortest_paths(plain, 0)]
    assert got[0].tolist() == [0, np.inf, 1]
    # an unmasked zero on the diagonal is a loop, which changes no distance
    loop = [[0, 5, 1], [1, 0, 7], [1, 1, 0]]
    with_loop = quorvex.shortest_paths(masked(loop, [[0, 1, 0], [1, 1, 0], [1, 1, 1]]), 0)
    assert with_loop[0].tolist() == [0, np.inf, 1]
    assert quorvex.components(masked(data, mask))[0] == quorvex.components(plain)[0]


@requires("rand_hclust_seeded")
def test_nan_and_masked_distances_count_as_missing():
    group = np.array([0, 0, 1, 1, 1])
    d = np.where(group[:, None] == group[None, :], 1.0, np.nan)
    np.fill_diagonal(d, 7.0)                          # never read, so never compared
    expected = [0, 1, 1, 0, 0]
    assert quorvex.cluster_size_histogram(d, random_state=3).tolist() == expected
    with_marker = np.where(np.isnan(d), -1.0, d)
    assert quorvex.cluster_size_histogram(d, missing=-1.0, random_state=3).tolist() == \
        quorvex.cluster_size_histogram(with_marker, missing=-1.0, random_state=3).tolist()
    hidden = np.ma.masked_array(np.where(np.isnan(d), 1.0, d), mask=np.isnan(d))
    assert quorvex.cluster_size_histogram(hidden, random_state=3).tolist() == expected
    # the same runs as with a marker of the caller's
    assert quorvex.cluster_size_histogram(d, repeats=4, random_state=9).tolist() == \
        quorvex.cluster_size_histogram(with_marker, missing=-1.0, repeats=4,
                                       random_state=9).tolist()


@requires("rand_hclust_seeded")
def test_distances_up_to_the_sum_bound_are_taken():
    n = 4
    d = np.full((n, n), np.finfo(float).max / 4.5)    # n**2/4 * d just below the limit
    np.fill_diagonal(d, np.inf)
    assert quorvex.cluster_size_histogram(d, random_state=1).tolist() == [0, 0, 0, 1]
    marked = d.copy()
    marked[0, 1] = marked[1, 0] = 1e308               # the marker is never summed
    assert quorvex.cluster_size_histogram(marked, missing=1e308, random_state=1)[0] >= 0


def test_neighbour_graph_is_symmetric_with_the_smaller_weight():
    table = np.array([[1, 2], [0, -1], [-1, -1]])
    w = np.array([[0, 3.0, 5.0], [2.0, 0, 0], [np.nan, 0, 0]])
    graph = quorvex.neighbour_graph(table, weights=w).toarray()
    assert np.array_equal(graph, graph.T)
    assert graph.tolist() == [[0, 2, 5], [2, 0, 0], [5, 0, 0]]
    # a pair that weighs 0 one way is left out both ways
    w[0, 2] = 0.0
    assert quorvex.neighbour_graph(table, weights=sparse.csr_array(np.nan_to_num(w))).nnz == 2


class Checking:
    """The library, with every pointer argument checked for the alignment
    of what it points to before the call."""

    def __init__(self, real):
        self.real = real
        self.checked = 0

    def __getattr__(self, name):
        function = getattr(self.real, name)

        def call(*arguments):
            for argument in arguments:
                if isinstance(argument, ctypes._Pointer):
                    address = ctypes.cast(argument, ctypes.c_void_p).value
                    assert address % ctypes.sizeof(argument._type_) == 0, f"{name}: misaligned"
                    self.checked += 1
            return function(*arguments)
        return call


def misaligned(array):
    """A copy of ``array`` one byte off its natural alignment."""
    array = np.asarray(array)
    buffer = bytearray(array.nbytes + 1)
    view = np.frombuffer(buffer, dtype=array.dtype, count=array.size, offset=1).reshape(array.shape)
    view[...] = array
    assert not view.flags.aligned
    return view


def swapped(array):
    array = np.asarray(array)
    return array.astype(array.dtype.newbyteorder())


POINTS = np.random.default_rng(5).normal(size=(30, 3))
DISTANCES = np.sqrt(((POINTS[:, None] - POINTS[None]) ** 2).sum(-1))
GRAPH = np.where(DISTANCES < 1.5, DISTANCES, 0.0)


@requires("dijkstra", "getConnex", "estimK_RML", "rand_hclust_seeded", "getOptAssign",
          "dijkstraSparse", "hungarian_init", "solveAssignment")
@pytest.mark.parametrize("view", [misaligned, swapped], ids=["misaligned", "byte-swapped"])
@pytest.mark.parametrize("call", [
    lambda v: quorvex.components(v(GRAPH)),
    lambda v: quorvex.propagation_labels(v(GRAPH)),
    lambda v: quorvex.shortest_paths(v(GRAPH), [0, 3], n_jobs=2),
    lambda v: quorvex.csgraph.dijkstra(v(GRAPH), indices=1),
    lambda v: quorvex.adaptive_neighbours(v(POINTS), 2, 6),
    lambda v: quorvex.adaptive_neighbours(POINTS, 2, 6, weights=v(DISTANCES)),
    lambda v: quorvex.cluster_size_histogram(v(DISTANCES), max_distance=1.0, random_state=2),
    lambda v: quorvex.cluster_size_histogram(v(DISTANCES[np.triu_indices(30, 1)]), random_state=2),
    lambda v: quorvex.optimal_matching(v(np.arange(30) % 4), v(np.arange(30) % 5)),
    lambda v: quorvex.optimize.linear_sum_assignment(v(np.arange(12).reshape(3, 4) % 5)),
    lambda v: quorvex.optimize.linear_sum_assignment(v(np.arange(12, dtype=np.int32).reshape(4, 3))),
])
def test_views_reach_the_library_aligned_and_give_the_plain_answer(monkeypatch, view, call):
    expected = call(np.asarray)
    checking = Checking(quorvex.lib())
    for module in (graph, _sparse_graph, neighbours, cluster, assign, optimize):
        monkeypatch.setattr(module, "lib", lambda: checking)
    got = call(view)
    assert checking.checked > 0
    flat = lambda result: [np.asarray(part).tolist() for part in
                           (result if isinstance(result, tuple) else (result,))]
    assert (got if isinstance(got, dict) else flat(got)) == \
        (expected if isinstance(expected, dict) else flat(expected))
