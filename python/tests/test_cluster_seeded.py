"""cluster_size_histogram's repeats, random_state and n_jobs: reproducible
runs, independent runs, and the same sum whatever runs them."""

import os
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import quorvex
from conftest import requires

needs_seeded = requires("rand_hclust_seeded", "rand_hclust_condensed", "rand_hclust_seeded_status")
PACKAGE_PARENT = str(Path(quorvex.__file__).resolve().parents[1])


def plane(seed, n, reach):
    """Points in the unit square, distances beyond `reach` missing (-1): the
    final histogram takes many values."""
    points = np.random.default_rng(seed).uniform(size=(n, 2))
    d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))
    d[d > reach] = -1.0
    return d


VARIED = plane(3, 100, 0.2)


def histogram(**kwargs):
    return quorvex.cluster_size_histogram(VARIED, missing=-1.0, **kwargs)


def seeded_run(seed):
    """One run through the C export itself, as a host would make it."""
    counts = np.zeros(VARIED.shape[0], dtype=np.int32)
    quorvex.raw.rand_hclust_seeded(
        quorvex._abi.doubles(np.ascontiguousarray(VARIED)), quorvex._abi.int32_scalar(VARIED.shape[0]),
        quorvex._abi.double_scalar(-1.0), quorvex._abi.int32s(counts), quorvex._abi.int32_scalar(int(seed)))
    return counts


@needs_seeded
@pytest.mark.parametrize("make_state", [
    lambda: 12345,
    lambda: np.int64(7),
    lambda: np.random.SeedSequence(99),
    lambda: np.random.default_rng(2024),
], ids=["int", "numpy int", "SeedSequence", "Generator"])
def test_the_same_random_state_gives_the_same_histogram(make_state):
    for repeats in (1, 5):
        assert histogram(repeats=repeats, random_state=make_state()).tolist() == \
            histogram(repeats=repeats, random_state=make_state()).tolist()


@needs_seeded
def test_an_int_names_the_c_seeds_documented():
    seeds = np.random.SeedSequence(41).generate_state(6, dtype=np.uint32).view(np.int32)
    expected = sum(seeded_run(s) for s in seeds)
    assert histogram(repeats=6, random_state=41).tolist() == expected.tolist()
    rng = np.random.default_rng(8)
    words = np.random.default_rng(8).integers(0, 2**32, size=3, dtype=np.uint32).view(np.int32)
    assert histogram(repeats=3, random_state=rng).tolist() == sum(seeded_run(s) for s in words).tolist()


@needs_seeded
def test_repeats_is_the_sum_of_single_runs_and_run_0_is_the_single_run():
    seeds = np.random.SeedSequence(5).generate_state(8, dtype=np.uint32).view(np.int32)
    singles = [seeded_run(s) for s in seeds]
    assert histogram(repeats=1, random_state=5).tolist() == singles[0].tolist()
    assert histogram(repeats=8, random_state=5).tolist() == np.sum(singles, axis=0).tolist()
    words = np.random.default_rng(6).integers(0, 2**32, size=4, dtype=np.uint32).view(np.int32)
    singles = [seeded_run(s) for s in words]
    assert histogram(repeats=1, random_state=np.random.default_rng(6)).tolist() == singles[0].tolist()
    assert histogram(repeats=4, random_state=np.random.default_rng(6)).tolist() == np.sum(singles, axis=0).tolist()


@needs_seeded
def test_a_generator_advances_so_successive_calls_differ():
    rng = np.random.default_rng(11)
    runs = {histogram(random_state=rng).tobytes() for _ in range(10)}
    assert len(runs) >= 8


@needs_seeded
def test_the_same_int_gives_the_same_histogram_in_another_process():
    code = ("import numpy as np, quorvex, sys\n"
            "points = np.random.default_rng(3).uniform(size=(100, 2))\n"
            "d = np.sqrt(((points[:, None] - points[None]) ** 2).sum(-1))\n"
            "d[d > 0.2] = -1.0\n"
            "print(quorvex.cluster_size_histogram(d, missing=-1.0, repeats=3, random_state=77).tolist())\n")
    env = dict(os.environ, PYTHONPATH=PACKAGE_PARENT, QUORVEX_LIBRARY=quorvex.lib().path)
    out = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, check=True)
    assert out.stdout.strip() == str(histogram(repeats=3, random_state=77).tolist())


@needs_seeded
def test_no_random_state_gives_independent_calls():
    # 100 points with far distances missing: two independent runs agree on
    # the whole histogram for about one pair in ten thousand, while calls
    # seeded from the clock would mostly repeat one run.
    runs = {histogram().tobytes() for _ in range(50)}
    assert len(runs) >= 47


@needs_seeded
def test_counts_are_added_to_once_with_the_sum():
    counts = np.full(VARIED.shape[0], 3, dtype=np.int32)
    out = quorvex.cluster_size_histogram(VARIED, missing=-1.0, counts=counts, repeats=4, random_state=9)
    assert out is counts
    assert (counts - 3).tolist() == histogram(repeats=4, random_state=9).tolist()
    assert ((np.arange(1, counts.size + 1) * (counts - 3)).sum()) == 4 * counts.size


@pytest.mark.parametrize("kwargs, error, message", [
    ({"random_state": np.random.RandomState(1)}, TypeError,
     "random_state must be None, an int, a numpy.random.SeedSequence or a numpy.random.Generator, got RandomState"),
    ({"random_state": 1.5}, TypeError, "random_state must be None, an int.*got float"),
    ({"random_state": "7"}, TypeError, "got str"),
    ({"random_state": True}, TypeError, "got bool"),
    ({"random_state": np.random.PCG64(1)}, TypeError, "got PCG64"),
    ({"random_state": -1}, ValueError, "random_state must be a non-negative int"),
    ({"repeats": 0}, ValueError, "repeats must be at least 1"),
    ({"repeats": 2.0}, ValueError, "repeats must be an integer"),
    ({"n_jobs": 0}, ValueError, "n_jobs must be a positive number"),
    ({"n_jobs": "all"}, ValueError, "n_jobs must be an integer"),
])
def test_bad_seeding_arguments_are_rejected(kwargs, error, message):
    with pytest.raises(error, match=message):
        quorvex.cluster_size_histogram(np.zeros((2, 2)), **kwargs)


@needs_seeded
def test_threads_need_no_joblib(monkeypatch):
    serial = histogram(repeats=6, random_state=31)
    monkeypatch.setitem(sys.modules, "joblib", None)  # import joblib now fails
    monkeypatch.delitem(sys.modules, "joblib.parallel", raising=False)
    assert histogram(repeats=6, random_state=31, n_jobs=3).tolist() == serial.tolist()


@needs_seeded
@pytest.mark.parametrize("n_jobs", [1, 4, -1])
def test_threads_give_the_serial_sum(n_jobs):
    pytest.importorskip("joblib")
    serial = histogram(repeats=24, random_state=2026)
    assert histogram(repeats=24, random_state=2026, n_jobs=n_jobs).tolist() == serial.tolist()


@needs_seeded
def test_a_backend_chosen_by_the_caller_applies_and_gives_the_serial_sum():
    joblib = pytest.importorskip("joblib")
    serial = histogram(repeats=12, random_state=np.random.SeedSequence(3))
    with joblib.parallel_backend("sequential"):
        assert histogram(repeats=12, random_state=np.random.SeedSequence(3), n_jobs=4).tolist() == serial.tolist()


@needs_seeded
@pytest.mark.filterwarnings("ignore::DeprecationWarning")  # Debian's tornado under distributed 2022.12
def test_dask_workers_give_the_serial_sum(monkeypatch):
    joblib = pytest.importorskip("joblib")
    distributed = pytest.importorskip("distributed")
    # The workers are processes of their own: they import this package and
    # load the same library.
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(filter(None, [PACKAGE_PARENT, os.environ.get("PYTHONPATH")])))
    monkeypatch.setenv("QUORVEX_LIBRARY", quorvex.lib().path)
    serial = histogram(repeats=16, random_state=404)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=2, processes=True, host="127.0.0.1",
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        with joblib.parallel_backend("dask"):
            on_dask = histogram(repeats=16, random_state=404, n_jobs=-1)
        ran_there = client.run(lambda: "quorvex.cluster" in sys.modules)
    assert on_dask.tolist() == serial.tolist()
    assert len(ran_there) == 2 and any(ran_there.values()), "no run reached a worker"
