"""Timing shared by the Python benchmarks of every subject."""

import time


def best_time(call, repeat):
    """The shortest of ``repeat`` wall-clock times of ``call()``, in seconds:
    the run least slowed by the rest of the machine."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best
