"""A million points in 3-D: neighbours, their graph, components, shortest paths.

    PYTHONPATH=python /usr/bin/python3 examples/million.py [n_points]

Draws n points (default 10**6) in a few Gaussian blobs, selects each point's
adaptive neighbours, builds the symmetric CSR graph of the neighbour pairs
with their Euclidean distances as edge lengths, labels its components
(matched to the blobs) and finds the shortest paths from one point. Each
step prints its time and its peak resident memory: the process's high-water
mark is reset before every step (Linux), so the peak is that step's own.
"""

import ctypes
import sys
import time
from pathlib import Path

import numpy as np
from scipy import sparse

sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "python"))
import quorvex  # noqa: E402

BLOB_CENTRES = np.array([[0.0, 0.0, 0.0], [12.0, 0.0, 0.0], [0.0, 12.0, 0.0],
                         [0.0, 0.0, 12.0], [12.0, 12.0, 12.0]])
K_MIN, K_MAX = 4, 10


def _status_kib(field):
    try:
        for line in Path("/proc/self/status").read_text().splitlines():
            if line.startswith(field + ":"):
                return int(line.split()[1])
    except OSError:
        pass
    return None


def _reset_peak():
    # Freed memory that the allocator still holds would hide a step's own
    # growth; give it back first. "5" then resets the high-water mark VmHWM
    # to the current resident size.
    trim = getattr(ctypes.CDLL(None), "malloc_trim", None)
    if trim is not None:
        trim(0)
    try:
        Path("/proc/self/clear_refs").write_text("5")
        return True
    except OSError:
        return False


def step(name, function, *args):
    reset = _reset_peak()
    before = _status_kib("VmRSS")
    start = time.perf_counter()
    result = function(*args)
    seconds = time.perf_counter() - start
    peak = _status_kib("VmHWM") if reset else None
    if peak is None or before is None:
        memory = "peak memory not available here"
    else:
        memory = f"peak {peak / 1024:7.0f} MiB ({(peak - before) / 1024:+6.0f} MiB over the start)"
    print(f"{name:<34} {seconds:7.2f} s   {memory}")
    return result


def blobs(n, rng):
    which = rng.integers(0, len(BLOB_CENTRES), size=n)
    return BLOB_CENTRES[which] + rng.normal(size=(n, 3)), which


def distance_graph(points, table):
    """The neighbour pairs' graph with their Euclidean distances as lengths."""
    pattern = quorvex.neighbour_graph(table)
    rows = np.repeat(np.arange(pattern.shape[0], dtype=np.int32), np.diff(pattern.indptr))
    lengths = np.sqrt(np.sum((points[rows] - points[pattern.indices]) ** 2, axis=1))
    return sparse.csr_array((lengths, pattern.indices, pattern.indptr), shape=pattern.shape)


def main(n):
    rng = np.random.default_rng(2026)
    print(f"quorvex {quorvex.__version__} (library {quorvex.library_version}), "
          f"{n} points in {len(BLOB_CENTRES)} blobs in 3-D")
    points, blob = step("points", blobs, n, rng)
    table = step(f"adaptive_neighbours (k {K_MIN}..{K_MAX})", quorvex.adaptive_neighbours,
                 points, K_MIN, K_MAX)
    graph = step("graph with Euclidean lengths", distance_graph, points, table)
    print(f"{'':<34} {graph.shape[0]} nodes, {graph.nnz} stored entries")
    count, labels = step("components", quorvex.components, graph)
    match = quorvex.optimal_matching(blob, labels)
    agree = quorvex.matched_agreement(blob, labels, match)
    print(f"{'':<34} {count} components; matched to the blobs, {agree} of {n} points agree")
    distances, _, hops = step("shortest_paths from point 0", quorvex.shortest_paths, graph, 0)
    reached = np.isfinite(distances)
    print(f"{'':<34} {int(reached.sum())} points reached, farthest at "
          f"{distances[reached].max():.3f} over {int(hops.max())} edges")


if __name__ == "__main__":
    main(int(sys.argv[1]) if len(sys.argv) > 1 else 10**6)
