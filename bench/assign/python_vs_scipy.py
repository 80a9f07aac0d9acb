"""quorvex.optimize.linear_sum_assignment against SciPy's, through the Python
call, on the same matrices in one run, one core.

    PYTHONPATH=python /usr/bin/python3 bench/assign/python_vs_scipy.py
        [--sizes 500 1000 2000 4000] [--rounds 3] [--maximize] [--no-profile]

Costs are uniform whole numbers in [0, top) for top = 10, 1000 and 10**6,
int64 arrays as a SciPy user holds them. Rounds alternate the two calls so
that load from elsewhere falls on both; each time is the best of its
rounds. The totals must agree. Ratios are quorvex / SciPy (below 1 quorvex
is faster). Each row also splits quorvex's time into its phases: the checks
and the int32 copy in Python, hungarian_init, hungarian_solve, and reading
the assignment back (with hungarian_free).

The worst case of the table (highest ratio), and the slowest call when that
is another, are then profiled: each runs again in a child process under
`perf record`, and the share of the samples in each object (the library,
the kernel, NumPy, ...) and in each function above 1 % are printed (needs perf and a library built with symbols, as
the RelWithDebInfo build in build/ is).
"""

import argparse
import ctypes
import os
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

import numpy as np
from scipy.optimize import linear_sum_assignment as scipy_lsa

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "python"))

import quorvex  # noqa: E402
from quorvex import optimize  # noqa: E402
from quorvex._abi import int32s  # noqa: E402


def costs_of(k, top, seed=20261225):
    return np.random.default_rng(seed + k + top).integers(0, top, size=(k, k))


def phases(costs, maximize):
    """Seconds of each phase of one quorvex call, as the function runs them."""
    raw = quorvex.lib()
    t0 = time.perf_counter()
    strided, size = optimize._strided(*optimize._whole_costs(costs), maximize)
    t1 = time.perf_counter()
    problem = quorvex.HungarianProblem()
    raw.hungarian_init(ctypes.byref(problem), int32s(strided), costs.shape[0], costs.shape[1],
                       1 if maximize else 0)
    t2 = time.perf_counter()
    raw.hungarian_solve(ctypes.byref(problem))
    t3 = time.perf_counter()
    optimize._chosen_columns(problem, costs.shape[0])
    raw.hungarian_free(ctypes.byref(problem))
    t4 = time.perf_counter()
    return t1 - t0, t2 - t1, t3 - t2, t4 - t3


def table(sizes, rounds, maximize):
    print(f"quorvex {quorvex.__version__} (library {quorvex.library_version}), one core, "
          f"{'maximising' if maximize else 'minimising'}, best of {rounds} alternating rounds")
    print(f"{'k':>5} {'costs <':>8} {'scipy s':>9} {'quorvex s':>10} {'q/scipy':>8}   "
          f"{'check+copy':>10} {'init':>7} {'solve':>7} {'read':>7}  (s)")
    results = []
    for k in sizes:
        for top in (10, 1000, 10**6):
            costs = costs_of(k, top)
            mine = theirs = float("inf")
            for _ in range(rounds):
                start = time.perf_counter()
                r, c = scipy_lsa(costs, maximize=maximize)
                theirs = min(theirs, time.perf_counter() - start)
                start = time.perf_counter()
                rq, cq = optimize.linear_sum_assignment(costs, maximize=maximize)
                mine = min(mine, time.perf_counter() - start)
            if costs[r, c].sum() != costs[rq, cq].sum():
                raise SystemExit(f"k = {k}, top = {top}: totals differ")
            split = phases(costs, maximize)
            print(f"{k:>5} {top:>8} {theirs:>9.3f} {mine:>10.3f} {mine / theirs:>8.2f}   "
                  f"{split[0]:>10.3f} {split[1]:>7.3f} {split[2]:>7.3f} {split[3]:>7.3f}",
                  flush=True)
            results.append((mine / theirs, mine, k, top))
    return results


def profile(k, top, maximize):
    if shutil.which("perf") is None:
        print("\nperf not found: no profile")
        return
    with tempfile.TemporaryDirectory() as folder:
        data = os.path.join(folder, "perf.data")
        child = [sys.executable, __file__, "--one", str(k), str(top)]
        if maximize:
            child.append("--maximize")
        recorded = subprocess.run(["perf", "record", "-q", "-o", data, "--"] + child,
                                  capture_output=True, text=True)
        if recorded.returncode != 0:
            print(f"\nperf record failed: {recorded.stderr.strip()}")
            return
        reports = [subprocess.run(["perf", "report", "-i", data, "--stdio", "--no-children",
                                   "--sort", sort, "--percent-limit", "1"],
                                  capture_output=True, text=True, check=True).stdout
                   for sort in ("dso", "dso,symbol")]
    print(f"\nprofile, k = {k}, costs < {top} (quorvex calls for 4 s): the share of the "
          f"samples in each object, then in each function above 1 %")
    for report, fields in zip(reports, (2, 4)):
        for line in report.splitlines():
            if line.strip() and not line.startswith("#"):
                print("  " + " ".join(line.split()[:fields]))
        print()


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--sizes", type=int, nargs="+", default=[500, 1000, 2000, 4000])
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--maximize", action="store_true")
    parser.add_argument("--no-profile", action="store_true")
    parser.add_argument("--profile", type=int, nargs=2, metavar=("K", "TOP"),
                        help="only the profile of this case, no table")
    parser.add_argument("--one", type=int, nargs=2, metavar=("K", "TOP"),
                        help="one quorvex call only (what the profile records)")
    options = parser.parse_args()
    cpu = min(os.sched_getaffinity(0))
    os.sched_setaffinity(0, {cpu})
    if options.one:
        # Calls for a few seconds, so that they, not the start of Python,
        # fill the profile.
        k, top = options.one
        costs, start = costs_of(k, top), time.perf_counter()
        while time.perf_counter() - start < 4.0:
            optimize.linear_sum_assignment(costs, maximize=options.maximize)
        return
    if options.profile:
        profile(*options.profile, options.maximize)
        return
    results = table(options.sizes, options.rounds, options.maximize)
    worst, slowest = max(results), max(results, key=lambda r: r[1])
    print(f"\nworst ratio {worst[0]:.2f} at k = {worst[2]}, costs < {worst[3]}; "
          f"slowest call {slowest[1]:.2f} s at k = {slowest[2]}, costs < {slowest[3]}")
    if not options.no_profile:
        for case in {worst[2:], slowest[2:]}:
            profile(*case, options.maximize)


if __name__ == "__main__":
    main()
