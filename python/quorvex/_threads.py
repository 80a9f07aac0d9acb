"""Running independent library calls side by side in threads.

Every library call runs on the calling thread and ctypes releases the GIL
for its duration, so calls on separate arrays proceed in parallel.
"""

import os
from concurrent.futures import ThreadPoolExecutor

from . import _validate as check


def thread_count(n_jobs, tasks):
    """Threads to use for ``tasks`` calls: n_jobs as in joblib, None = all CPUs."""
    cpus = os.cpu_count() or 1
    if n_jobs is None:
        wanted = cpus
    else:
        wanted = check.integer("n_jobs", n_jobs)
        if wanted == 0:
            raise ValueError("n_jobs must be a positive count, or negative for all CPUs but "
                             "-n_jobs - 1, got 0")
        if wanted < 0:
            wanted = max(cpus + 1 + wanted, 1)
    return max(1, min(wanted, tasks))


def run_each(function, items, n_jobs):
    """[function(item) for item in items], spread over up to n_jobs threads."""
    items = list(items)
    threads = thread_count(n_jobs, len(items))
    if threads == 1:
        return [function(item) for item in items]
    with ThreadPoolExecutor(max_workers=threads) as pool:
        return list(pool.map(function, items))
