"""Progress on standard error, Ctrl-C within one run, and n_jobs counted as
joblib counts it, for the calls that run many library calls."""

import _thread
import itertools
import signal
import sys
import threading
import time

import numpy as np
import pytest

import quorvex
from quorvex import _progress, _threads, cluster, graph
from conftest import requires

needs_both = requires("rand_hclust_seeded", "dijkstraStatus")

POINTS = np.random.default_rng(4).uniform(size=(60, 2))
DISTANCES = np.sqrt(((POINTS[:, None] - POINTS[None]) ** 2).sum(-1))
WEIGHTS = np.where(DISTANCES < 0.3, DISTANCES, 0.0)


def histogram(**kwargs):
    return quorvex.cluster_size_histogram(DISTANCES, max_distance=0.2, random_state=8, **kwargs)


def paths(**kwargs):
    return quorvex.shortest_paths(WEIGHTS, np.arange(60), **kwargs)


CALLS = [
    (histogram, {"repeats": 12}, "cluster_size_histogram", "12/12 runs"),
    (paths, {}, "shortest_paths", "60/60 sources"),
]


@needs_both
@pytest.mark.parametrize("call, kwargs, name, end", CALLS, ids=["clustering", "paths"])
@pytest.mark.parametrize("n_jobs", [1, 3])
def test_a_tqdm_bar_on_stderr(capsys, call, kwargs, name, end, n_jobs):
    pytest.importorskip("tqdm")
    quiet = call(n_jobs=n_jobs, **kwargs)
    assert capsys.readouterr().err == ""
    shown = call(n_jobs=n_jobs, progress=True, **kwargs)
    out = capsys.readouterr()
    assert out.out == ""
    assert name in out.err and end.split()[0] in out.err and "100%" in out.err
    assert [np.asarray(a).tolist() for a in np.atleast_1d(shown)] == \
        [np.asarray(a).tolist() for a in np.atleast_1d(quiet)]


@needs_both
@pytest.mark.parametrize("call, kwargs, name, end", CALLS, ids=["clustering", "paths"])
@pytest.mark.parametrize("n_jobs", [1, 3])
def test_a_counter_line_without_tqdm(capsys, monkeypatch, call, kwargs, name, end, n_jobs):
    monkeypatch.setitem(sys.modules, "tqdm", None)     # import tqdm now fails
    call(n_jobs=n_jobs, progress=True, **kwargs)
    err = capsys.readouterr().err
    assert err.startswith(f"\r{name}: 0/")
    assert err.endswith(f"\r{name}: {end}\n")


def test_the_counter_line_shows_every_step_it_is_given(capsys, monkeypatch):
    monkeypatch.setitem(sys.modules, "tqdm", None)
    monkeypatch.setattr(_progress, "_PLAIN_INTERVAL", 0.0)
    with _progress.Progress(3, "work", "steps", True) as bar:
        bar.advance()
        bar.advance(2)
    assert capsys.readouterr().err == "\rwork: 0/3 steps\rwork: 1/3 steps\rwork: 3/3 steps\rwork: 3/3 steps\n"
    with _progress.Progress(3, "work", "steps", False) as bar:
        bar.advance(3)
    assert capsys.readouterr().err == ""


@requires("rand_hclust_seeded")
def test_under_another_joblib_backend_the_bar_advances_per_batch(monkeypatch):
    joblib = pytest.importorskip("joblib")
    from joblib.parallel import SequentialBackend

    class InOrder(SequentialBackend):
        """Runs in this process, but reports no threads, as loky and Dask do."""
        uses_threads = False

    joblib.register_parallel_backend("in-order", InOrder)
    steps = []
    monkeypatch.setattr(_progress.Progress, "advance", lambda self, k=1: steps.append(k))
    serial = histogram(repeats=40)
    steps.clear()
    with joblib.parallel_backend("in-order"):
        batched = histogram(repeats=40, n_jobs=3, progress=True)
        steps_with_bar, steps[:] = list(steps), []
        whole = histogram(repeats=40, n_jobs=3)
    assert batched.tolist() == whole.tolist() == serial.tolist()
    assert steps_with_bar == [3] * 13 + [1]             # batches of max(n_jobs, 40 / 20)
    assert steps == [40]


class Interrupting:
    """The library, with Ctrl-C pressed during the third call; the calls
    after it last a fifth of a second, far longer than the calling thread
    takes to notice the key, so that no worker can start two of them
    before the call is stopped."""

    def __init__(self, real, export):
        self.real, self.export = real, export
        self.calls = itertools.count(1)
        self.made = 0
        self.lock = threading.Lock()

    def __getattr__(self, name):
        function = getattr(self.real, name)
        if name != self.export:
            return function

        def call(*arguments):
            with self.lock:
                self.made = number = next(self.calls)
            function(*arguments)
            if number == 3:
                _thread.interrupt_main()
            elif number > 3:
                time.sleep(0.2)
        return call


@needs_both
@pytest.mark.parametrize("module, export, run", [
    (cluster, "rand_hclust_seeded_status",
     lambda jobs, counts: quorvex.cluster_size_histogram(DISTANCES, counts=counts, repeats=400,
                                                         random_state=1, n_jobs=jobs)),
    (graph, "dijkstraStatus",
     lambda jobs, counts: quorvex.shortest_paths(np.ones((50, 50)), np.zeros(4000, dtype=int),
                                                 n_jobs=jobs)),
], ids=["clustering", "paths"])
@pytest.mark.parametrize("n_jobs", [1, 4])
def test_ctrl_c_stops_the_call_within_one_run(monkeypatch, module, export, run, n_jobs):
    interrupting = Interrupting(quorvex.lib(), export)
    monkeypatch.setattr(module, "lib", lambda: interrupting)
    counts = np.zeros(60, dtype=np.int32)
    with pytest.raises(KeyboardInterrupt):
        run(n_jobs, counts)
    # the runs under way finish, the others never start
    assert interrupting.made <= 3 + 3 * n_jobs
    assert not counts.any()
    assert signal.getsignal(signal.SIGINT) is signal.default_int_handler


@needs_both
@pytest.mark.parametrize("n_jobs", [-2, -1, None, 1, 10**6])
def test_every_n_jobs_gives_the_serial_answer(n_jobs):
    assert histogram(repeats=10, n_jobs=n_jobs).tolist() == histogram(repeats=10).tolist()
    together, alone = paths(n_jobs=n_jobs), paths(n_jobs=1)
    assert all(np.array_equal(a, b) for a, b in zip(together, alone))


def test_a_huge_n_jobs_starts_no_more_threads_than_tasks(monkeypatch):
    started = []
    real = _threads.ThreadPoolExecutor
    monkeypatch.setattr(_threads, "ThreadPoolExecutor",
                        lambda max_workers: started.append(max_workers) or real(max_workers))
    _threads.run_each(lambda task: task, 5, _threads.worker_count(10**6, 5))
    assert started == [5]
