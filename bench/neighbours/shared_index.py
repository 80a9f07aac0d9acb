"""adaptive_neighbours through one shared index, on every core and on one,
against cKDTree in the same run; the index's size and build time; and the
Dask backend on a LocalCluster of 4 workers against the threaded call.

    PYTHONPATH=python /usr/bin/python3 bench/neighbours/shared_index.py [--repeat 3] [--quick] [--no-dask]

Every core: adaptive_neighbours(points, 5, 20, n_jobs=-1) (one index built
in parts over the threads, then one block of the index's order a thread)
against cKDTree(points).query(points, k=21, workers=-1), build plus query,
and the speed-up of each over its own one-thread call, divided by the
thread count (per core). One core: n_jobs=1 (one estimK_RML_rows call)
against workers=1, and against cKDTree queried in its tree's order
(points[tree.indices], build plus query). Clouds are drawn before timing:
uniform in the unit cube, or 5 Gaussian blobs (sd 0.02, centres uniform).
Times are the best of the repetitions (one on one core at 10**6 points); a
ratio is quorvex / cKDTree. The CPU count and the load average are printed
beside each table: other work on the machine slows both sides' all-core
figures.
"""

import argparse
import os
import time

import numpy as np
from scipy.spatial import cKDTree

import quorvex
from quorvex import neighbours
from quorvex._threads import cpu_count

K_MIN, K_MAX = 5, 20


def cloud(n, dim, shape, rng):
    if shape == "uniform":
        return rng.uniform(size=(n, dim))
    centres = rng.uniform(size=(5, dim))
    return centres[rng.integers(0, 5, size=n)] + rng.normal(scale=0.02, size=(n, dim))


def best(call, repeat):
    times = []
    for _ in range(repeat):
        start = time.perf_counter()
        call()
        times.append(time.perf_counter() - start)
    return min(times)


def load():
    return "load average %.1f %.1f %.1f" % os.getloadavg()


def tree_order_query(points, workers):
    tree = cKDTree(points)
    return tree.query(points[tree.indices], k=K_MAX + 1, workers=workers)


def every_core(cases, repeat, rng):
    cores = cpu_count()
    print(f"\nEvery core ({cores} CPUs, {load()}); ratio = quorvex / cKDTree, speed-up per core "
          f"= (one-thread time / all-thread time) / {cores}")
    print(f"{'points':>8} {'dim':>3} {'cloud':>8} {'quorvex s':>10} {'cKDTree s':>10} {'ratio':>6} "
          f"{'q/core':>7} {'k/core':>7}")
    for n, dim, shape in cases:
        p = cloud(n, dim, shape, rng)
        one_repeat = 1 if n >= 10**6 else repeat
        tq = best(lambda: quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=-1), repeat)
        tk = best(lambda: cKDTree(p).query(p, k=K_MAX + 1, workers=-1), repeat)
        tq1 = best(lambda: quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=1), one_repeat)
        tk1 = best(lambda: cKDTree(p).query(p, k=K_MAX + 1, workers=1), one_repeat)
        print(f"{n:>8} {dim:>3} {shape:>8} {tq:>10.3f} {tk:>10.3f} {tq / tk:>6.2f} "
              f"{tq1 / tq / cores:>7.2f} {tk1 / tk / cores:>7.2f}", flush=True)


def one_core(cases, repeat, rng):
    print(f"\nOne core ({load()}); ratios = quorvex / cKDTree, input order and tree order")
    print(f"{'points':>8} {'dim':>3} {'cloud':>8} {'quorvex s':>10} {'cKDTree s':>10} {'ratio':>6} "
          f"{'tree-order s':>12} {'ratio':>6}")
    for n, dim, shape in cases:
        p = cloud(n, dim, shape, rng)
        r = 1 if n >= 10**6 else repeat
        tq = best(lambda: quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=1), r)
        tk = best(lambda: cKDTree(p).query(p, k=K_MAX + 1, workers=1), r)
        to = best(lambda: tree_order_query(p, 1), r)
        print(f"{n:>8} {dim:>3} {shape:>8} {tq:>10.3f} {tk:>10.3f} {tq / tk:>6.2f} {to:>12.3f} "
              f"{tq / to:>6.2f}", flush=True)


def index_table(cases, repeat, rng):
    cores = cpu_count()
    print(f"\nThe index apart ({load()}): doubles and bytes a point, build on one thread and on {cores}")
    print(f"{'points':>8} {'dim':>3} {'tree':>5} {'doubles/pt':>10} {'bytes/pt':>9} {'build 1 s':>10} "
          f"{'build all s':>11}")
    for n, dim, shape in cases:
        p = np.ascontiguousarray(cloud(n, dim, shape, rng))
        index = neighbours.shared_index(p, n, dim, K_MAX, 1)
        t1 = best(lambda: neighbours.shared_index(p, n, dim, K_MAX, 1), repeat)
        ta = best(lambda: neighbours.shared_index(p, n, dim, K_MAX, cores), repeat)
        print(f"{n:>8} {dim:>3} {str(index.size > 16):>5} {index.size / n:>10.2f} {8 * index.size / n:>9.1f} "
              f"{t1:>10.3f} {ta:>11.3f}", flush=True)


def on_dask(n, dim, rng):
    import joblib
    import distributed
    from quorvex import _dask

    p = np.ascontiguousarray(cloud(n, dim, "uniform", rng))
    os.environ["QUORVEX_LIBRARY"] = quorvex.lib().path
    os.environ["PYTHONPATH"] = os.pathsep.join(
        filter(None, [os.path.dirname(os.path.dirname(quorvex.__file__)), os.environ.get("PYTHONPATH")]))
    cores = cpu_count()
    threads = max(1, cores // 4)
    with distributed.LocalCluster(n_workers=4, threads_per_worker=threads, processes=True,
                                  host="127.0.0.1", dashboard_address=None) as local, \
            distributed.Client(local) as client:
        client.run(lambda: __import__("quorvex").lib().path)  # workers load the library before timing
        local_time = best(lambda: quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=-1), 3)
        with joblib.parallel_backend("dask"):
            quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=-1)  # warm-up
            dask_time = best(lambda: quorvex.adaptive_neighbours(p, K_MIN, K_MAX, n_jobs=-1), 3)
        index = neighbours.shared_index(p, n, dim, K_MAX, cores)
        start = time.perf_counter()
        futures = client.scatter([p, np.array([-1.0]), index], broadcast=True, hash=False)
        scatter = time.perf_counter() - start
        del futures
    print(f"\nDask ({n} points, {dim}-D, LocalCluster of 4 workers x {threads} threads, {load()})")
    print(f"threaded call {local_time:.3f} s; on Dask {dask_time:.3f} s ({dask_time / local_time:.2f}x), "
          f"of which scattering the cloud and its index ({8 * (p.size + index.size) / 1e6:.0f} MB) "
          f"to 4 workers {scatter:.3f} s")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="10**5 points at most")
    parser.add_argument("--no-dask", action="store_true")
    args = parser.parse_args()
    rng = np.random.default_rng(2027)
    big = [] if args.quick else [10**6]
    every = [(n, d, s) for n in [10**5] + big for d in (2, 3) for s in ("uniform", "blobs")]
    every.append((10**5, 10, "uniform"))
    print(f"quorvex library {quorvex.library_version}, {cpu_count()} CPUs, {load()}")
    every_core(every, args.repeat, rng)
    one_core([(10**4, d, s) for d in (2, 3) for s in ("uniform", "blobs")] + every, args.repeat, rng)
    index_table([(n, d, "uniform") for n in [10**5] + big for d in (2, 3)] + [(10**5, 10, "uniform")],
                args.repeat, rng)
    if not args.no_dask and not args.quick:
        on_dask(10**6, 2, rng)


if __name__ == "__main__":
    main()
