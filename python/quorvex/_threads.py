"""Worker counts under joblib's rule, and independent library calls run side
by side in threads.

Every library call runs on the calling thread and ctypes releases the GIL
for its duration, so calls on separate arrays proceed in parallel.
"""

from __future__ import annotations

import os
import signal
import sys
import threading
from concurrent.futures import ThreadPoolExecutor, as_completed
from contextlib import contextmanager
from typing import Any, Callable, Iterator, Optional

from . import _validate as check
from ._progress import Progress


def cpu_count() -> int:
    """The CPUs this process may run on."""
    try:
        return len(os.sched_getaffinity(0))
    except (AttributeError, OSError):
        return os.cpu_count() or 1


def joblib_context():
    """(backend, n_jobs) of the joblib ``parallel_backend`` context active in
    this thread, or None.

    A context can only be active once joblib is imported, so joblib is not
    imported here. joblib's ``get_active_backend`` gives its default backend
    with its default n_jobs outside every context; that pair counts as no
    context (a context that sets exactly them asks for nothing else).
    """
    parallel = sys.modules.get("joblib.parallel")
    if parallel is None:
        return None
    backend, n_jobs = parallel.get_active_backend()
    default = parallel.BACKENDS.get(parallel.DEFAULT_BACKEND)
    if (type(backend) is default and n_jobs == parallel.DEFAULT_N_JOBS
            and getattr(backend, "nesting_level", 0) == 0):
        return None
    return backend, n_jobs


def checked_n_jobs(n_jobs: Optional[int]) -> Optional[int]:
    """n_jobs as given: None, or an integer other than 0."""
    if n_jobs is None:
        return None
    wanted = check.integer("n_jobs", n_jobs)
    if wanted == 0:
        raise ValueError("n_jobs must be a positive number of workers, or negative as joblib "
                         "counts them (-1: all CPUs, -2: all but one), not 0")
    return wanted


def worker_count(n_jobs: Optional[int], tasks: int) -> int:
    """Workers for ``tasks`` independent calls, as joblib counts them.

    None is the n_jobs of an active joblib ``parallel_backend`` context, else
    1; -1 is every CPU, -2 all but one, and so on (at least one); never more
    than there are tasks.
    """
    wanted = checked_n_jobs(n_jobs)
    if wanted is None:
        context = joblib_context()
        wanted = context[1] if context is not None and context[1] is not None else 1
        if wanted == 0:
            wanted = 1
    if wanted < 0:
        wanted = max(cpu_count() + 1 + wanted, 1)
    return max(1, min(wanted, tasks))


@contextmanager
def _ctrl_c_noted() -> Iterator[Optional[threading.Event]]:
    """While it lasts, Ctrl-C sets the event instead of raising at once.

    Raised at once, KeyboardInterrupt may land in whatever the calling
    thread runs at that moment, a garbage collector's weakref callback for
    instance, which swallows it; noted, it is raised between two calls. Only
    the main thread receives signals, and a handler of the caller's own is
    left alone.
    """
    if (threading.current_thread() is not threading.main_thread()
            or signal.getsignal(signal.SIGINT) is not signal.default_int_handler):
        yield None
        return
    pressed = threading.Event()
    previous = signal.signal(signal.SIGINT, lambda signum, frame: pressed.set())
    try:
        yield pressed
    finally:
        signal.signal(signal.SIGINT, previous)


def _stop_if(pressed: Optional[threading.Event]) -> None:
    if pressed is not None and pressed.is_set():
        raise KeyboardInterrupt


def run_each(function: Callable[[int], Any], count: int, workers: int,
             progress: Optional[Progress] = None,
             collect: Optional[Callable[[Any], None]] = None) -> None:
    """function(0), ..., function(count - 1) on ``workers`` threads.

    ``collect`` receives each result and ``progress`` advances once per
    finished call, both on the calling thread. A failure, or Ctrl-C
    (KeyboardInterrupt) in the calling thread, cancels the calls not yet
    started and waits only for those under way, one per worker, before it
    is raised.
    """
    def finished(result):
        if collect is not None:
            collect(result)
        if progress is not None:
            progress.advance()

    with _ctrl_c_noted() as pressed:
        if workers <= 1:
            for task in range(count):
                finished(function(task))
                _stop_if(pressed)
            return
        pool = ThreadPoolExecutor(max_workers=workers)
        try:
            futures = [pool.submit(function, task) for task in range(count)]
            for future in as_completed(futures):
                finished(future.result())
                _stop_if(pressed)
        finally:
            pool.shutdown(wait=True, cancel_futures=True)
