"""adaptive_neighbours split by rows: estimK_RML_rows writes exactly the
rows of the whole table, and the result is the same for every n_jobs."""

import ctypes
import sys

import numpy as np
import pytest

import quorvex
from quorvex import _abi, neighbours
from conftest import requires

needs_rows = requires("estimK_RML", "estimK_RML_rows")


def grid(side):
    """Integer points: most rows have tied nearest distances."""
    return np.array([(x, y) for x in range(side) for y in range(side)], dtype=float)


RNG = np.random.default_rng(26)
CLOUDS = {
    "tree, 2-D": (RNG.uniform(size=(400, 2)), 3, 9, 0.0, None),
    "scan, 12-D": (RNG.normal(size=(90, 12)), 2, 7, 0.2, None),
    "tied rows": (grid(10), 1, 8, 0.0, None),
    "weights": (RNG.uniform(size=(120, 3)), 2, 6, -0.1, RNG.uniform(size=(120, 120))),
    "duplicates": (np.repeat(RNG.uniform(size=(30, 2)), 3, axis=0), 0, 5, 1.0, None),
}


def rows(points, k_min, k_max, angle, weights, first, count):
    """The library's rows first .. first + count - 1, 0-based, and the status."""
    n, dim = points.shape
    out = np.full((max(count, 0), k_max), -7, dtype=np.int32)
    status = ctypes.c_int32(-1)
    measure = np.array([-1.0]) if weights is None else np.ascontiguousarray(weights)
    quorvex.raw.estimK_RML_rows(
        _abi.doubles(np.ascontiguousarray(points)), _abi.doubles(measure), _abi.int32_scalar(n),
        _abi.int32_scalar(dim), _abi.int32_scalar(k_min), _abi.int32_scalar(k_max),
        _abi.double_scalar(angle), _abi.int32_scalar(first), _abi.int32_scalar(count),
        _abi.int32s(out), ctypes.byref(status))
    return out - 1, status.value


def ranges(n):
    block = n // 3 + 1
    return {"empty": (0, 0), "empty at the end": (n, 0), "one row": (n // 2, 1),
            "first block": (0, block), "interior block": (block, block),
            "last partial block": (2 * block, n - 2 * block), "whole cloud": (0, n)}


@needs_rows
@pytest.mark.parametrize("cloud", CLOUDS)
def test_every_range_gives_those_rows_of_the_whole_table(cloud):
    points, k_min, k_max, angle, weights = CLOUDS[cloud]
    whole = quorvex.adaptive_neighbours(points, k_min, k_max, angle, weights=weights)
    for name, (first, count) in ranges(len(points)).items():
        got, status = rows(points, k_min, k_max, angle, weights, first, count)
        assert status == 0, name
        assert np.array_equal(got, whole[first:first + count]), f"{cloud}: {name}"


@needs_rows
@pytest.mark.parametrize("cloud", CLOUDS)
def test_every_n_jobs_gives_the_whole_table(cloud):
    points, k_min, k_max, angle, weights = CLOUDS[cloud]
    alone = quorvex.adaptive_neighbours(points, k_min, k_max, angle, weights=weights, n_jobs=1)
    for n_jobs in (-1, 4, 3, None, 10**6):
        together = quorvex.adaptive_neighbours(points, k_min, k_max, angle, weights=weights,
                                               n_jobs=n_jobs)
        assert np.array_equal(together, alone), f"{cloud}: n_jobs={n_jobs}"


@needs_rows
def test_a_range_outside_the_cloud_writes_only_its_status():
    points, k_min, k_max, angle, weights = CLOUDS["tree, 2-D"]
    for first, count in ((-1, 2), (399, 2), (0, 401), (401, 0), (0, -1)):
        got, status = rows(points, k_min, k_max, angle, weights, first, count)
        assert status == 11 and (got == -8).all(), (first, count)


class Refusing:
    """The library, with ``export`` writing ``code`` and nothing else."""

    def __init__(self, code, export):
        self.code = code
        self.export = export

    def __getattr__(self, name):
        real = getattr(quorvex.lib(), name)
        if name != self.export:
            return real

        def call(*arguments):
            arguments[-1]._obj.value = self.code
        return call


@pytest.mark.parametrize("n_jobs, export", [(1, "estimK_RML_rows"), (2, "estimK_RML_index_rows"),
                                             (2, "estimK_RML_index_build")])
@pytest.mark.parametrize("code, error, message", [
    (7, MemoryError, "{} could not obtain its working storage"),
    (11, RuntimeError, r"{} refused its arguments with status 11 "
                       r"\(QUORVEX_STATUS_ROW_RANGE\), although they were checked first"),
    (19, RuntimeError, r"{} refused the index it was given with status 19 "
                       r"\(QUORVEX_STATUS_INDEX_CORRUPT\)"),
    (-1, RuntimeError, "{} returned without writing its status"),
])
def test_each_status_becomes_a_clear_error(monkeypatch, code, error, message, n_jobs, export):
    monkeypatch.setattr(neighbours, "lib", lambda: Refusing(code, export))
    with pytest.raises(error, match=message.format(export)):
        quorvex.adaptive_neighbours(np.arange(16.0).reshape(8, 2), 1, 3, n_jobs=n_jobs)


@needs_rows
def test_progress_advances_per_block(capsys, monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", None)
    points = CLOUDS["tree, 2-D"][0]
    quorvex.adaptive_neighbours(points, 3, 9, n_jobs=4, progress=True)
    assert capsys.readouterr().err.endswith("\radaptive_neighbours: 4/4 blocks\n")
    quorvex.adaptive_neighbours(points, 3, 9, progress=True)
    assert capsys.readouterr().err.endswith("\radaptive_neighbours: 1/1 blocks\n")


@needs_rows
def test_blocks_run_side_by_side_one_per_thread(monkeypatch):
    # Each call waits until four are under way: four threads pass the
    # barrier, and there are exactly four blocks of the index's order.
    import threading
    barrier = threading.Barrier(4, timeout=20)
    real = quorvex.lib()
    ranges_seen = []

    class Waiting:
        def __getattr__(self, name):
            return getattr(real, name)

        def estimK_RML_index_rows(self, *arguments):
            ranges_seen.append((arguments[9]._obj.value, arguments[10]._obj.value))
            barrier.wait()
            real.estimK_RML_index_rows(*arguments)

    monkeypatch.setattr(neighbours, "lib", Waiting)
    points = CLOUDS["tree, 2-D"][0]
    got = quorvex.adaptive_neighbours(points, 3, 9, n_jobs=4)
    assert np.array_equal(got, quorvex.adaptive_neighbours(points, 3, 9))
    assert sorted(ranges_seen) == [(0, 100), (100, 100), (200, 100), (300, 100)]


needs_index = requires("estimK_RML_index_size", "estimK_RML_index_build", "estimK_RML_index_part",
                       "estimK_RML_index_seal", "estimK_RML_index_rows")


@needs_index
@pytest.mark.parametrize("cloud", ["tree, 2-D", "scan, 12-D", "tied rows"])
def test_the_index_is_the_same_for_every_thread_count_and_after_pickling(cloud):
    import pickle
    points, k_min, k_max, angle, weights = CLOUDS[cloud]
    n, dim = points.shape
    array = np.ascontiguousarray(points)
    alone = neighbours.shared_index(array, n, dim, k_max, 1)
    for workers in (2, 3, 8):
        assert np.array_equal(neighbours.shared_index(array, n, dim, k_max, workers).view(np.int64),
                              alone.view(np.int64)), workers
    # A copy that went through bytes reads the same rows as the original.
    copy = pickle.loads(pickle.dumps(alone))
    measure = np.array([-1.0]) if weights is None else weights
    out = np.full((n, k_max), -7, dtype=np.int32)
    neighbours._index_rows(array, measure, n, dim, k_min, k_max, angle, copy, 0, n, out, False)
    whole = quorvex.adaptive_neighbours(points, k_min, k_max, angle, weights=weights)
    assert np.array_equal(out - 1, whole)


@needs_index
def test_an_index_of_another_cloud_is_refused():
    points, k_min, k_max, angle, _ = CLOUDS["tree, 2-D"]
    n, dim = points.shape
    index = neighbours.shared_index(np.ascontiguousarray(points), n, dim, k_max, 2)
    moved = points.copy()
    moved[3, 1] += 1e-9
    out = np.zeros((n, k_max), dtype=np.int32)
    with pytest.raises(RuntimeError, match="QUORVEX_STATUS_INDEX_MISMATCH"):
        neighbours._index_rows(moved, np.array([-1.0]), n, dim, k_min, k_max, angle, index, 0, n, out,
                               False)
    index[40] += 1
    with pytest.raises(RuntimeError, match="QUORVEX_STATUS_INDEX_CORRUPT"):
        neighbours._index_rows(points, np.array([-1.0]), n, dim, k_min, k_max, angle, index, 0, n, out,
                               False)
    assert not out.any()
