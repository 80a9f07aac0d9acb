"""Running independent library calls side by side in threads.

Every library call runs on the calling thread and ctypes releases the GIL
for its duration, so calls on separate arrays proceed in parallel.
"""

import os
from concurrent.futures import ThreadPoolExecutor

from . import _validate as check


def thread_count(n_jobs, tasks):
    """Threads to use for ``tasks`` calls: n_jobs as in joblib, None = all CPUs."""
    if n_jobs is not None:
        wanted = check.integer("n_jobs", n_jobs)
        if wanted == 0:
            raise ValueError("n_jobs must be a positive count, or negative for all CPUs but "
                             "-n_jobs - 1, got 0")
    if tasks <= 1:
        return 1
    cpus = os.cpu_count() or 1
    if n_jobs is None:
        wanted = cpus
    elif wanted < 0:
        wanted = max(cpus + 1 + wanted, 1)
    return max(1, min(wanted, tasks))


def run_each(function, count, n_jobs):
    """function(0), ..., function(count - 1), spread over up to n_jobs threads."""
    threads = thread_count(n_jobs, count)
    if threads == 1:
        for task in range(count):
            function(task)
        return
    with ThreadPoolExecutor(max_workers=threads) as pool:
        # list() waits for every call and re-raises the first failure.
        list(pool.map(function, range(count)))
