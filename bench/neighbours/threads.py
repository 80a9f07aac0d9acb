"""adaptive_neighbours on every core against the peers on every core, in
the same run, on this machine's CPUs.

    PYTHONPATH=python /usr/bin/python3 bench/neighbours/threads.py [--repeat 3] [--quick]

quorvex: adaptive_neighbours(points, k_min=5, k_max=20, angle_limit=0,
n_jobs=-1), one block of rows per thread (estimK_RML_rows, each call
building its own k-d tree), and n_jobs=1 (one estimK_RML call) for the
speed-up. Peers: cKDTree(points).query(points, k=21, workers=-1), build
plus query; and, when Debian's python3-hnswlib is installed, hnswlib with
every thread (M = 16, ef_construction = 200, ef = 50, k = 21, build plus
query) at 10**5 points in 10-D, with its recall of the exact 21 nearest.
Times are the best of the repetitions (one at a million points); a ratio
is quorvex / peer, below 1 quorvex is faster. Points uniform in the unit
cube. The CPU count and the load average at the start are printed: other
work on the machine slows the all-core figures of both sides.
"""

import argparse
import os
import time

import numpy as np
from scipy.spatial import cKDTree

import quorvex

K_MIN, K_MAX = 5, 20
CASES = [(10**5, 2), (10**6, 2), (10**5, 3), (10**6, 3), (10**5, 10)]


def best(call, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        result = call()
        times.append(time.perf_counter() - start)
    return min(times), result


def hnsw(points, threads):
    import hnswlib
    index = hnswlib.Index(space="l2", dim=points.shape[1])
    index.init_index(max_elements=points.shape[0], M=16, ef_construction=200, random_seed=1)
    index.add_items(points, num_threads=threads)
    index.set_ef(50)
    labels, _ = index.knn_query(points, k=K_MAX + 1, num_threads=threads)
    return labels


def recall(found, exact):
    hits = sum(len(set(a) & set(b)) for a, b in zip(found.tolist(), exact.tolist()))
    return hits / exact.size


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="10**5 points only")
    args = parser.parse_args()
    cores = quorvex._threads.cpu_count()
    print(f"quorvex {quorvex.__version__} (library {quorvex.library_version}), {cores} CPUs, "
          f"load average {os.getloadavg()[0]:.1f} at the start")
    print(f"{'points':>8} {'dim':>3} {'n_jobs=1 s':>10} {'n_jobs=-1 s':>11} {'cKDTree -1 s':>12} "
          f"{'ratio':>6} {'speed-up':>8} {'per core':>8}")
    for n, dim in CASES:
        if args.quick and n > 10**5:
            continue
        repeat = 1 if n >= 10**6 else args.repeat
        points = np.random.default_rng(n + dim).uniform(size=(n, dim))
        every, rows = best(lambda: quorvex.adaptive_neighbours(points, K_MIN, K_MAX, 0.0,
                                                               n_jobs=-1), repeat)
        alone, rows_alone = best(lambda: quorvex.adaptive_neighbours(points, K_MIN, K_MAX, 0.0,
                                                                     n_jobs=1), repeat)
        assert np.array_equal(rows, rows_alone), "n_jobs=-1 and n_jobs=1 differ"
        peer, (_, exact) = best(lambda: cKDTree(points).query(points, k=K_MAX + 1, workers=-1),
                                repeat)
        speedup = alone / every
        print(f"{n:>8} {dim:>3} {alone:>10.3f} {every:>11.3f} {peer:>12.3f} {every / peer:>6.2f} "
              f"{speedup:>8.2f} {speedup / cores:>8.2f}")
        if (n, dim) == (10**5, 10):
            try:
                import hnswlib  # noqa: F401
            except ImportError:
                print("hnswlib: not installed (Debian's python3-hnswlib)")
                continue
            approximate, labels = best(lambda: hnsw(points, cores), repeat)
            print(f"{'':>12} hnswlib, {cores} threads: {approximate:.3f} s, ratio "
                  f"{every / approximate:.2f}, recall of the 21 nearest {recall(labels, exact):.4f}")


if __name__ == "__main__":
    main()
