"""adaptive_neighbours: fixed cases, a SciPy cross-check, bad inputs."""

import numpy as np
import pytest
from scipy.spatial import cKDTree

import quorvex
from quorvex import neighbours as neighbours_module
from conftest import SilentLibrary, assert_unchanged, requires, unchanged

needs_neighbours = requires("estimK_RML")

LINE = np.array([[0.0], [1.0], [2.0], [3.0]])


@needs_neighbours
@pytest.mark.parametrize("k_min, k_max, angle, expected", [
    (1, 3, 0.0, [[1, -1, -1], [2, 0, -1], [1, 3, -1], [2, -1, -1]]),
    (3, 3, 0.0, [[1, 2, 3], [2, 0, 3], [1, 3, 0], [2, 1, 0]]),
    (1, 3, 1.0, [[1, 2, -1], [2, 0, -1], [1, 3, -1], [2, 1, -1]]),
    (0, 0, 0.0, np.zeros((4, 0))),
])
def test_points_on_a_line(k_min, k_max, angle, expected):
    rows = quorvex.adaptive_neighbours(LINE, k_min=k_min, k_max=k_max, angle_limit=angle)
    assert rows.dtype == np.int32 and rows.shape == (4, k_max)
    assert rows.tolist() == np.asarray(expected).tolist()


@needs_neighbours
@pytest.mark.parametrize("row0, expected", [([0, -1, 1], [1, -1]), ([0, 1, -1], [1, 2])])
def test_weight_matrix_is_the_trimming_measure(row0, expected):
    points = np.array([[0.0], [1.0], [2.0]])
    weights = np.zeros((3, 3))
    weights[0] = row0
    snapshot = unchanged(points, weights)
    rows = quorvex.adaptive_neighbours(points, 0, 2, angle_limit=1.0, weights=weights)
    assert_unchanged(snapshot)
    assert rows[0].tolist() == expected


@needs_neighbours
def test_sparse_weights_are_densified():
    from scipy import sparse
    points = np.array([[0.0], [1.0], [2.0]])
    weights = np.zeros((3, 3))
    weights[0] = [0, -1, 1]
    rows = quorvex.adaptive_neighbours(points, 0, 2, angle_limit=1.0,
                                       weights=sparse.csr_array(weights))
    assert rows[0].tolist() == [1, -1]


@needs_neighbours
def test_without_screening_rows_are_the_nearest_points(rng):
    for _ in range(5):
        n = int(rng.integers(3, 80))
        dim = int(rng.integers(1, 5))
        points = rng.normal(size=(n, dim))
        k = int(rng.integers(1, n))
        # angle limit 1 rejects nothing and k_min = k_max trims nothing
        rows = quorvex.adaptive_neighbours(points, k_min=k, k_max=k, angle_limit=1.0)
        _, nearest = cKDTree(points).query(points, k=k + 1)
        assert rows.tolist() == nearest[:, 1:].tolist()


@needs_neighbours
def test_rows_are_nearest_first_subsets(rng):
    n, k_max = 60, 8
    points = rng.uniform(size=(n, 2))
    snapshot = unchanged(points)
    rows = quorvex.adaptive_neighbours(points, k_min=2, k_max=k_max, angle_limit=0.0)
    assert_unchanged(snapshot)
    _, nearest = cKDTree(points).query(points, k=k_max + 1)
    for i, row in enumerate(rows):
        count = np.count_nonzero(row >= 0)
        assert count >= 2 and np.all(row[count:] == -1)
        assert set(row[:count]) <= set(nearest[i, 1:])
        assert row[0] == nearest[i, 1]


@needs_neighbours
def test_other_layouts_give_the_same_rows(rng):
    points = rng.normal(size=(20, 3))
    expected = quorvex.adaptive_neighbours(points, 1, 5).tolist()
    for variant in (np.asfortranarray(points), points.astype(np.float32).astype(np.float64),
                    np.repeat(points, 2, axis=1)[:, ::2], points.tolist()):
        assert quorvex.adaptive_neighbours(variant, 1, 5).tolist() == expected
    grid = np.array([[0, 0], [0, 1], [1, 0], [1, 1], [3, 3]])
    assert (quorvex.adaptive_neighbours(grid, 1, 3).tolist()
            == quorvex.adaptive_neighbours(grid.astype(float), 1, 3).tolist())


@pytest.mark.parametrize("points, kwargs, message", [
    (np.zeros(4), {}, "points must be a 2-D"),
    (np.zeros((4, 1, 1)), {}, "points must be a 2-D"),
    (np.array([[0.0], [np.nan], [1.0], [2.0]]), {}, "points must hold finite coordinates"),
    (np.array([[0.0], [np.inf], [1.0], [2.0]]), {}, "points must hold finite coordinates"),
    (np.array([[-1e300], [1e300], [0.0], [1.0]]), {}, r"within a distance of 2\*\*53"),
    (LINE, {"k_max": 4}, r"k_max must be at most n - 1 = 3 \(n = 4 points\), got 4"),
    (LINE, {"k_max": -1}, "k_max must be at least 0"),
    (LINE, {"k_min": -1}, "k_min must be at least 0"),
    (LINE, {"k_min": 1.5}, "k_min must be an integer"),
    (LINE, {"k_min": 3}, "k_min must be at most k_max = 2, got 3"),
    (LINE, {"k_min": 1, "k_max": 0}, "k_min must be at most k_max = 0, got 1"),
    (LINE, {"angle_limit": "wide"}, "angle_limit must be a real number"),
    (LINE, {"angle_limit": np.nan}, "angle_limit must be a real number, not NaN"),
    (LINE, {"weights": np.zeros((3, 3))}, r"weights must be \(4, 4\) to match points"),
    (LINE, {"weights": np.zeros((4, 3))}, "weights must be square"),
    (LINE, {"weights": -np.ones((4, 4))}, r"weights\[0, 0\] must be >= 0"),
    (LINE, {"weights": np.full((4, 4), np.nan)}, r"weights\[0, 0\] must be >= 0"),
    (LINE, {"weights": np.where(np.eye(4, k=1) > 0, np.nan, 1.0)},
     r"weights must not hold NaN, found one at \(0, 1\)"),
    (np.broadcast_to(np.arange(65536.0)[:, None], (65536, 1)), {"k_max": 32768},
     r"points: n\*k_max must be below 2\*\*31, that is at most 65535 points with k_max = 32768, got n = 65536"),
    (np.broadcast_to(np.zeros(1), (50000, 2)), {"weights": np.broadcast_to(np.zeros(1), (50000, 50000))},
     r"weights: n\*n must be below 2\*\*31"),
])
def test_bad_inputs_are_rejected(points, kwargs, message):
    arguments = {"k_min": 1, "k_max": 2}
    arguments.update(kwargs)
    with pytest.raises(ValueError, match=message):
        quorvex.adaptive_neighbours(points, **arguments)


@needs_neighbours
def test_more_points_than_the_square_limit_without_weights():
    # rows depend on nearby points only: the first rows of a long line are
    # those of its first thousand points alone
    line = np.arange(50000.0)
    line += 1e-6 * line * line
    rows = quorvex.adaptive_neighbours(line[:, None], k_min=0, k_max=3)
    alone = quorvex.adaptive_neighbours(line[:1000, None], k_min=0, k_max=3)
    assert np.asarray(rows)[:999].tolist() == np.asarray(alone)[:999].tolist()


def test_points_per_dimension_limit():
    with pytest.raises(ValueError, match=r"points: n\*dim must be below 2\*\*31, that is at most 1048575 "
                                         r"points with dim = 2048, got n = 1048576"):
        neighbours_module._point_limit(2**20, 2048, "dim")


def test_empty_cloud():
    assert quorvex.adaptive_neighbours(np.zeros((0, 2)), 0, 0).shape == (0, 0)


@needs_neighbours
def test_padding_is_minus_one_and_never_a_point(rng):
    points = rng.uniform(size=(50, 2))
    rows = quorvex.adaptive_neighbours(points, k_min=1, k_max=6, angle_limit=0.0)
    assert rows.min() == -1                      # some rows are padded
    for i, row in enumerate(rows):
        kept = row[row >= 0]
        assert i not in kept and len(set(kept)) == kept.size
        assert np.all(row[kept.size:] == -1)


@needs_neighbours
def test_infinite_angle_limits_are_accepted():
    # -angle_limit = -inf rejects nothing; +inf rejects every tested candidate
    assert quorvex.adaptive_neighbours(LINE, 1, 3, angle_limit=np.inf).tolist() == \
        quorvex.adaptive_neighbours(LINE, 1, 3, angle_limit=1.0).tolist()
    assert quorvex.adaptive_neighbours(LINE, 1, 3, angle_limit=-np.inf)[:, 1:].tolist() == \
        [[-1, -1]] * 4


def test_neighbour_graph_is_a_symmetric_sparse_array():
    from scipy import sparse
    table = np.array([[1, 2], [0, -1], [-1, -1], [2, -1]])
    graph = quorvex.neighbour_graph(table)
    assert isinstance(graph, sparse.csr_array) and graph.shape == (4, 4)
    assert graph.toarray().tolist() == [[0, 1, 1, 0], [1, 0, 0, 0], [1, 0, 0, 1], [0, 0, 1, 0]]
    assert graph.nnz == 6                        # 0-1 listed both ways is stored once


def test_neighbour_graph_takes_weights_dense_or_sparse():
    from scipy import sparse
    table = np.array([[1], [2], [-1]])
    w = np.array([[0, 2.5, 9], [2.5, 0, 0], [9, 0, 0]])
    for given in (w, sparse.csr_array(w), sparse.coo_matrix(w)):
        graph = quorvex.neighbour_graph(table, weights=given)
        # the pair 1-2 weighs 0: left out, as the graph functions read 0 as no edge
        assert graph.toarray().tolist() == [[0, 2.5, 0], [2.5, 0, 0], [0, 0, 0]]
        assert graph.nnz == 2
        quorvex.components(graph)                # no explicit zeros


def test_neighbour_graph_stays_sparse_for_many_points():
    rng = np.random.default_rng(3)
    n, k = 20000, 4
    table = rng.integers(-1, n, size=(n, k))
    graph = quorvex.neighbour_graph(table)
    assert graph.shape == (n, n) and graph.nnz <= 2 * n * k


@needs_neighbours
def test_neighbour_graph_of_adaptive_neighbours_feeds_components(rng):
    points = np.concatenate([rng.normal(0, 0.2, (30, 2)), rng.normal(9, 0.2, (20, 2))])
    graph = quorvex.neighbour_graph(quorvex.adaptive_neighbours(points, 2, 6))
    count, labels = quorvex.components(graph)
    assert count >= 2 and labels[0] != labels[-1]
    assert set(labels[:30]).isdisjoint(labels[30:])


@pytest.mark.parametrize("table, kwargs, message", [
    (np.array([[4], [0], [0], [0]]), {}, r"neighbours must hold point positions 0\.\.3 or -1"),
    (np.array([[-2], [0]]), {}, r"neighbours must hold point positions 0\.\.1 or -1"),
    (np.array([[0.5], [0]]), {}, "neighbours must hold integer point positions"),
    (np.array([1, 0]), {}, "neighbours must be a 2-D"),
    (np.array([[1], [0]]), {"weights": np.ones((3, 3))}, r"weights must be \(2, 2\)"),
])
def test_neighbour_graph_rejects_bad_tables(table, kwargs, message):
    with pytest.raises(ValueError, match=message):
        quorvex.neighbour_graph(table, **kwargs)


class OutOfMemoryLibrary:
    """Stands in for the library when every call reports that its scratch
    storage could not be obtained."""

    def has(self, name):
        return True

    def __getattr__(self, name):
        def call(*arguments):
            arguments[-1]._obj.value = 7
        return call


@pytest.mark.parametrize("n_jobs, export", [(1, "estimK_RML_rows"), (2, "estimK_RML_index_size")])
def test_storage_failure_raises_memory_error(monkeypatch, n_jobs, export):
    from quorvex import neighbours
    monkeypatch.setattr(neighbours, "lib", OutOfMemoryLibrary)
    with pytest.raises(MemoryError, match=f"{export} could not obtain its working storage"):
        quorvex.adaptive_neighbours(np.arange(8.0).reshape(4, 2), 1, 2, n_jobs=n_jobs)


def test_a_call_that_writes_no_status_is_a_fault(monkeypatch):
    from quorvex import neighbours
    monkeypatch.setattr(neighbours, "lib", SilentLibrary)
    with pytest.raises(RuntimeError, match="estimK_RML_rows returned without writing its status"):
        quorvex.adaptive_neighbours(np.arange(8.0).reshape(4, 2), 1, 2)
