"""Independent library calls as tasks of a Dask cluster, when a joblib
``parallel_backend("dask")`` context with a ``distributed.Client`` is active.

The large inputs (a cloud and its index, a graph) are scattered to every
worker once; each task names them by their futures and does one block of
the work, so nothing large travels with a task. The workers are processes
of their own, which import this package and load the library themselves.
"""

from __future__ import annotations

from typing import Any, Callable, List, Sequence

from ._threads import joblib_context


def active() -> bool:
    """Whether calls should go to a Dask cluster: a joblib context of the
    Dask backend is active in this thread."""
    context = joblib_context()
    return context is not None and type(context[0]).__name__ == "DaskDistributedBackend"


def client():
    from distributed import get_client
    return get_client()


def blocks(count: int, workers_threads: int) -> List[range]:
    """count items in a few blocks a worker thread, so that a slow worker
    holds up little."""
    parts = max(1, min(count, 4 * max(workers_threads, 1)))
    bounds = [part * count // parts for part in range(parts + 1)]
    return [range(bounds[p], bounds[p + 1]) for p in range(parts)]


def run_blocks(task: Callable[..., Any], shared: Sequence[Any], count: int,
               extra: Callable[[range], Sequence[Any]]) -> List[Any]:
    """task(*scattered shared, *extra(block)) for every block of range(count)
    on the cluster, the results in block order. ``shared`` is scattered to
    every worker once."""
    c = client()
    threads = sum(c.nthreads().values())
    # hash=False: equal inputs of two calls must not share one key, which
    # the end of the first call would release under the second.
    futures = c.scatter(list(shared), broadcast=True, hash=False)
    submitted = [c.submit(task, *futures, *extra(block), pure=False)
                 for block in blocks(count, threads)]
    return c.gather(submitted)
