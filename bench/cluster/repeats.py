"""Repeated clustering runs in parallel: cluster_size_histogram with
repeats=64 at n=1000, n_jobs=1 against n_jobs = every core, and against a
peer, the same runs on a plain thread pool without joblib (what threads get
from the machine at that moment); each measured in a fresh child process,
in turn, several times.

Prints, per measurement, the wall time of the first call in the process and
of a second one (which finds the threads' heaps already grown), and the
first call's own peak memory: the process's peak resident memory during the
call, the peak having been reset just before, minus its resident memory
then. Then the median speed-ups of all cores over one against the target of
half the number of cores, and the memory per concurrent run in units of n^2
bytes. Speed-ups need quiet cores: the load average is printed around the run.

    PYTHONPATH=python /usr/bin/python3 bench/cluster/repeats.py [--rounds 3] [--n 1000] [--repeats 64]
"""
import argparse
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time


def status_kb(field):
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} in /proc/self/status")


def reset_peak():
    """Sets the process's peak resident memory (VmHWM) to its current one."""
    with open("/proc/self/clear_refs", "w") as clear_refs:
        clear_refs.write("5")


def make_input(n, path):
    """Euclidean distances between uniform points of the 8-dimensional unit
    cube, the input of bench_hclust (everything merges: n - 1 passes), saved
    for the children to load without building it."""
    import numpy as np

    points = np.random.default_rng(12345).uniform(size=(n, 8))
    np.save(path, np.sqrt(((points[:, None, :] - points[None, :, :]) ** 2).sum(-1)))


def plain_threads(distances, repeats, workers):
    """The peer: the same runs on a plain thread pool, one C call a task,
    without joblib."""
    from concurrent.futures import ThreadPoolExecutor

    import numpy as np

    from quorvex import _seeds, cluster

    seeds = _seeds.run_seeds(7, repeats)
    n = distances.shape[0]
    with ThreadPoolExecutor(workers) as pool:
        parts = list(pool.map(lambda i: cluster._runs(distances, n, np.nan, seeds[i:i + 1]), range(repeats)))
    return np.sum(parts, axis=0)


def child(path, repeats, n_jobs):
    """One measurement (n_jobs = -k: the peer with k threads); prints a JSON line."""
    import joblib  # noqa: F401  (loaded before the baseline is taken)
    import numpy as np

    import quorvex

    distances = np.load(path)
    quorvex.lib()

    def call():
        start = time.perf_counter()
        if n_jobs > 0:
            counts = quorvex.cluster_size_histogram(distances, repeats=repeats, random_state=7, n_jobs=n_jobs)
        else:
            counts = plain_threads(distances, repeats, -n_jobs)
        return time.perf_counter() - start, counts.tolist()

    reset_peak()
    before = status_kb("VmRSS")
    first, counts = call()
    peak = status_kb("VmHWM")
    second, counts_again = call()
    print(json.dumps({"first": first, "second": second, "own_kb": peak - before, "counts": counts,
                      "repeatable": counts_again == counts}))


def measure(path, repeats, n_jobs):
    out = subprocess.run([sys.executable, __file__, "--child", str(n_jobs), "--input", path,
                          "--repeats", str(repeats)], capture_output=True, text=True, check=True)
    return json.loads(out.stdout.strip().splitlines()[-1])


def load_average():
    return " ".join(f"{x:.2f}" for x in os.getloadavg())


def report(args, path):
    cores = os.cpu_count()
    print(f"n = {args.n}, repeats = {args.repeats}, {cores} cores; load average {load_average()} "
          "(1, 5, 15 min) before the run")
    unit = args.n * args.n / 1024.0  # n^2 bytes, in kB
    configurations = (1, cores, -cores)
    runs = {c: [] for c in configurations}
    print(f"{'n_jobs':>14} {'first s':>8} {'second s':>9} {'call peak MB':>12} {'peak / n^2':>10}")
    for _ in range(args.rounds):
        for n_jobs in configurations:
            m = measure(path, args.repeats, n_jobs)
            runs[n_jobs].append(m)
            name = str(n_jobs) if n_jobs > 0 else f"peer {-n_jobs} thr"
            print(f"{name:>14} {m['first']:8.2f} {m['second']:9.2f} {m['own_kb'] / 1024:12.1f} "
                  f"{m['own_kb'] / unit:10.2f}")
    reference = runs[1][0]["counts"]
    if any(m["counts"] != reference or not m["repeatable"] for ms in runs.values() for m in ms):
        print("MISMATCH: a sum differs from the serial one")
        sys.exit(1)

    def median(n_jobs, key):
        return statistics.median(m[key] for m in runs[n_jobs])

    target = 0.5 * cores
    for key, label in (("first", "first call in a process"), ("second", "second call")):
        serial, parallel, peer = median(1, key), median(cores, key), median(-cores, key)
        speedup = serial / parallel
        print(f"{label}: n_jobs=1 {serial:.2f} s, n_jobs={cores} {parallel:.2f} s, speed-up {speedup:.2f} "
              f"({speedup / cores:.2f} per core; target {target:.1f} {'reached' if speedup >= target else 'NOT reached'}); "
              f"peer {peer:.2f} s, speed-up {serial / peer:.2f}")
    serial_mem, parallel_mem = median(1, "own_kb") / unit, median(cores, "own_kb") / unit
    print(f"call's own peak memory: n_jobs=1 {serial_mem:.2f} n^2 bytes, n_jobs={cores} {parallel_mem:.2f} n^2 bytes "
          f"({parallel_mem / min(cores, args.repeats):.2f} per concurrent run)")
    print(f"load average {load_average()} after the run")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--n", type=int, default=1000)
    parser.add_argument("--repeats", type=int, default=64)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--child", type=int, default=None, help=argparse.SUPPRESS)
    parser.add_argument("--input", default=None, help=argparse.SUPPRESS)
    args = parser.parse_args()
    if args.child is not None:
        child(args.input, args.repeats, args.child)
        return
    with tempfile.TemporaryDirectory() as scratch:
        path = os.path.join(scratch, "distances.npy")
        make_input(args.n, path)
        report(args, path)


if __name__ == "__main__":
    main()
