"""Times the library's solver against SciPy's linear_sum_assignment on the
same matrices in one run and prints the ratio (library / SciPy; below 1 means
the library is faster). The totals of the two optimal assignments must agree.

    /usr/bin/python3 bench/assign/solver_vs_scipy.py BUILD_DIR/bench/assign_solve_file [k ...]
"""
import os
import subprocess
import sys
import tempfile
import time

import numpy as np
from scipy.optimize import linear_sum_assignment


def run_ours(exe, path, k, mode):
    out = subprocess.run([exe, path, str(k), str(mode), "2"],
                         check=True, capture_output=True, text=True).stdout
    t_all, t_solve, total = out.split()
    return float(t_all), float(t_solve), int(total)


def main():
    exe = sys.argv[1]
    sizes = [int(a) for a in sys.argv[2:]] or [100, 300, 1000, 2000]
    rng = np.random.default_rng(20261222)
    print("ours = hungarian_init + hungarian_solve; solve = hungarian_solve alone;\n"
          "ratios are library time / SciPy time on the same matrix (best of alternating rounds)")
    print(f"{'k':>5} {'costs':>6} {'mode':>4} {'scipy s':>10} {'ours s':>10} "
          f"{'ours/scipy':>10} {'solve/scipy':>11}")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "costs.bin")
        for k in sizes:
            rounds = 7 if k <= 1000 else 3
            for top in (999, 9):
                costs = rng.integers(0, top + 1, size=(k, k), dtype=np.int32)
                costs.tofile(path)
                for mode, maximize in ((0, False), (1, True)):
                    # Rounds alternate the two solvers, so that load from
                    # elsewhere on the machine falls on both; best of each.
                    t_scipy = t_all = t_solve = float("inf")
                    for _ in range(rounds):
                        t0 = time.perf_counter()
                        r, c = linear_sum_assignment(costs, maximize=maximize)
                        t_scipy = min(t_scipy, time.perf_counter() - t0)
                        a, s, total = run_ours(exe, path, k, mode)
                        t_all, t_solve = min(t_all, a), min(t_solve, s)
                    scipy_total = int(costs[r, c].astype(np.int64).sum())
                    if total != scipy_total:
                        sys.exit(f"totals differ at k={k} 0..{top} mode {mode}: "
                                 f"{total} vs {scipy_total}")
                    print(f"{k:>5} {'0..' + str(top):>6} {('max' if maximize else 'min'):>4} "
                          f"{t_scipy:>10.4f} {t_all:>10.4f} {t_all / t_scipy:>10.2f} "
                          f"{t_solve / t_scipy:>11.2f}", flush=True)


if __name__ == "__main__":
    main()
