"""quorvex.optimize.linear_sum_assignment (the library's solveAssignment)
against scipy.optimize.linear_sum_assignment, one core, in one run.

Every matrix is built before timing; each row is the median of several calls
of each, alternated so that a busy machine slows both alike. Prints the
ratio quorvex / SciPy (below 1: quorvex faster) and, at k = 4000, the peak
memory of one call of each beyond the matrix, measured in a child process
through the kernel's peak resident set (reset before the call).

    PYTHONPATH=python /usr/bin/python3 bench/assign/real_assignment_vs_scipy.py [--quick]
"""

import os
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy.optimize import linear_sum_assignment as scipy_lsa

from quorvex.optimize import linear_sum_assignment as quorvex_lsa


def costs(kind, rows, cols, rng):
    if kind == "uniform":
        return rng.random((rows, cols))
    if kind.startswith("int<"):
        return rng.integers(0, int(float(kind[4:])), size=(rows, cols)).astype(np.float64)
    if kind == "geometric":
        a, b = rng.random((rows, 2)), rng.random((cols, 2))
        return np.sqrt(((a[:, None, :] - b[None, :, :]) ** 2).sum(-1))
    if kind == "30% forbidden":
        c = rng.random((rows, cols))
        c[rng.random((rows, cols)) < 0.3] = np.inf
        return c
    raise ValueError(kind)


def timed(solve, c, repeats):
    times = []
    for _ in range(repeats):
        start = time.perf_counter()
        solve(c)
        times.append(time.perf_counter() - start)
    return times


def row(label, c, repeats):
    ours, theirs = [], []
    for _ in range(repeats):  # alternate, one call each
        ours += timed(quorvex_lsa, c, 1)
        theirs += timed(scipy_lsa, c, 1)
    r1, c1 = quorvex_lsa(c)
    r2, c2 = scipy_lsa(c)
    same = c[r1, c1].sum() == c[r2, c2].sum() or np.isclose(c[r1, c1].sum(), c[r2, c2].sum(), rtol=1e-12)
    q, s = statistics.median(ours), statistics.median(theirs)
    print(f"| {label:<28} | {q * 1e3:9.1f} | {s * 1e3:9.1f} | {q / s:5.2f} | {'yes' if same else 'NO'} |",
          flush=True)


PEAK_CHILD = r"""
import sys, numpy as np
kind, k = sys.argv[1], int(sys.argv[2])
c = np.random.default_rng(1).random((k, k))
if kind == "quorvex":
    from quorvex.optimize import linear_sum_assignment as solve
else:
    from scipy.optimize import linear_sum_assignment as solve
solve(c[:2, :2])
def field(name):
    for line in open("/proc/self/status"):
        if line.startswith(name):
            return int(line.split()[1])
with open("/proc/self/clear_refs", "w") as f:
    f.write("5")
before = field("VmRSS:")
solve(c)
print(field("VmHWM:") - before)
"""


def peak_kib(which, k):
    out = subprocess.run([sys.executable, "-c", PEAK_CHILD, which, str(k)], check=True,
                         capture_output=True, text=True, env=os.environ)
    return int(out.stdout.split()[-1])


def main():
    os.sched_setaffinity(0, {sorted(os.sched_getaffinity(0))[0]})
    quick = "--quick" in sys.argv
    rng = np.random.default_rng(0)
    sizes = [500, 1000] if quick else [500, 1000, 2000, 4000]
    print("| problem                      | quorvex ms | SciPy ms | ratio | same total |")
    print("|---|---|---|---|---|")
    for kind in ["uniform", "int<10", "int<1e3", "int<1e6", "geometric", "30% forbidden"]:
        for k in sizes:
            c = costs(kind, k, k, rng)
            row(f"{kind}, k = {k}", c, 7 if k <= 1000 else 3 if k <= 2000 else 1)
    for rows, cols in [(1000, 4000), (4000, 1000)]:
        c = costs("uniform", rows, cols, rng)
        row(f"uniform, {rows} x {cols}", c, 5)
    if not quick:
        q, s = peak_kib("quorvex", 4000), peak_kib("scipy", 4000)
        print(f"\npeak memory of one call at k = 4000 (uniform), beyond the 128 MB matrix: "
              f"quorvex {q / 1024:.1f} MB, SciPy {s / 1024:.1f} MB")


if __name__ == "__main__":
    main()
