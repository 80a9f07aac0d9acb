"""Timing shared by the Python benchmarks of every subject."""

import os
import time


def pin_one_core():
    """Runs the rest of the process on the first core it may use, so that
    the library and its peers are timed alike on one core."""
    os.sched_setaffinity(0, {min(os.sched_getaffinity(0))})


def best_time(call, repeat):
    """The shortest of ``repeat`` wall-clock times of ``call()``, in seconds:
    the run least slowed by the rest of the machine."""
    best = float("inf")
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        best = min(best, time.perf_counter() - start)
    return best


def best_of_pair(first, second, repeat):
    """The best times of ``first()`` and ``second()``, called in turn
    ``repeat`` times, so that a busy machine slows both alike."""
    times = [[], []]
    for _ in range(repeat):
        for function, kept in zip((first, second), times):
            start = time.perf_counter()
            function()
            kept.append(time.perf_counter() - start)
    return min(times[0]), min(times[1])
