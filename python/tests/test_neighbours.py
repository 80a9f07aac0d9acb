"""adaptive_neighbours: fixed cases, a SciPy cross-check, bad inputs."""

import numpy as np
import pytest
from scipy.spatial import cKDTree

import quorvex
from quorvex import neighbours as neighbours_module
from conftest import assert_unchanged, requires, unchanged

needs_neighbours = requires("estimK_RML")

LINE = np.array([[0.0], [1.0], [2.0], [3.0]])


@needs_neighbours
@pytest.mark.parametrize("k_min, k_max, angle, expected", [
    (1, 3, 0.0, [[2, 0, 0], [3, 1, 0], [2, 4, 0], [3, 0, 0]]),
    (3, 3, 0.0, [[2, 3, 4], [3, 1, 4], [2, 4, 1], [3, 2, 1]]),
    (1, 3, 1.0, [[2, 3, 0], [3, 1, 0], [2, 4, 0], [3, 2, 0]]),
    (1, 0, 0.0, np.zeros((4, 0))),
])
def test_points_on_a_line(k_min, k_max, angle, expected):
    rows = quorvex.adaptive_neighbours(LINE, k_min=k_min, k_max=k_max, angle_limit=angle)
    assert rows.dtype == np.int32 and rows.shape == (4, k_max)
    assert rows.tolist() == np.asarray(expected).tolist()


@needs_neighbours
@pytest.mark.parametrize("row0, expected", [([0, -1, 1], [2, 0]), ([0, 1, -1], [2, 3])])
def test_weight_matrix_is_the_trimming_measure(row0, expected):
    points = np.array([[0.0], [1.0], [2.0]])
    weights = np.zeros((3, 3))
    weights[0] = row0
    snapshot = unchanged(points, weights)
    rows = quorvex.adaptive_neighbours(points, 0, 2, angle_limit=1.0, weights=weights)
    assert_unchanged(snapshot)
    assert rows[0].tolist() == expected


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
        assert rows.tolist() == (nearest[:, 1:] + 1).tolist()


@needs_neighbours
def test_rows_are_nearest_first_subsets(rng):
    n, k_max = 60, 8
    points = rng.uniform(size=(n, 2))
    snapshot = unchanged(points)
    rows = quorvex.adaptive_neighbours(points, k_min=2, k_max=k_max, angle_limit=0.0)
    assert_unchanged(snapshot)
    _, nearest = cKDTree(points).query(points, k=k_max + 1)
    for i, row in enumerate(rows):
        count = np.count_nonzero(row)
        assert count >= 2 and np.all(row[count:] == 0)
        assert set(row[:count]) <= set(nearest[i, 1:] + 1)
        assert row[0] == nearest[i, 1] + 1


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
    (LINE, {"angle_limit": "wide"}, "angle_limit must be a real number"),
    (LINE, {"weights": np.zeros((3, 3))}, r"weights must be \(4, 4\) to match points"),
    (LINE, {"weights": np.zeros((4, 3))}, "weights must be square"),
    (LINE, {"weights": -np.ones((4, 4))}, r"weights\[0, 0\] must be >= 0"),
    (LINE, {"weights": np.full((4, 4), np.nan)}, r"weights\[0, 0\] must be >= 0"),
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


def test_neighbour_graph_is_symmetric():
    table = np.array([[2, 3], [1, 0], [0, 0], [3, 0]])
    graph = quorvex.neighbour_graph(table)
    assert graph.tolist() == [[0, 1, 1, 0], [1, 0, 0, 0], [1, 0, 0, 1], [0, 0, 1, 0]]
    with pytest.raises(ValueError, match="neighbours must hold point numbers 0..4"):
        quorvex.neighbour_graph(np.array([[5], [0], [0], [0]]))
