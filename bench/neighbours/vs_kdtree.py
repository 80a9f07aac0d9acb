"""The whole estimK_RML call against SciPy's k-d tree on the same points, in
the same run, and the peak resident memory of both at a million points.

    /usr/bin/python3 bench/neighbours/vs_kdtree.py [--library build/libquorvex.so]
        [--repeat 3] [--quick] [--no-memory]

estimK_RML (kMin 5, kMax 20, angleLimit 0, no weight matrix) is called
through ctypes as a host would call it; the peer is cKDTree(points) with
default options plus query(points, k=kMax + 1, workers=1), which finds the
same kMax nearest other points (the point itself comes first) without the
angle screening and trimming. Times are the best of the repetitions
(one at a million points); the ratio is quorvex / peer, below 1 quorvex is
faster. Clouds: uniform in the unit cube, and tight Gaussian blobs (100
centres, spread 1e-3) with the points in random order.

Memory: each side runs in a child process that holds the points and the
output (for the peer: the points and the query's distances and indices);
a third child holds only the points and the int32 output, touched. The
peak resident sizes (VmHWM) and their differences over that baseline are
printed.
"""

import argparse
import ctypes
import os
import subprocess
import sys
from pathlib import Path

import numpy as np
from scipy.spatial import cKDTree

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from timing import best_time  # noqa: E402

K_MIN, K_MAX, ANGLE = 5, 20, 0.0
ROOT = Path(__file__).resolve().parents[2]


def cloud(kind, n, dim, seed=12345):
    rng = np.random.default_rng(seed + n + 1000 * dim)
    if kind == "uniform":
        return rng.random((n, dim))
    centres = rng.random((100, dim))
    return centres[rng.integers(0, 100, size=n)] + 1e-3 * rng.standard_normal((n, dim))


def load(path):
    lib = ctypes.CDLL(str(path))
    p_d, p_i = ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int32)
    lib.estimK_RML.argtypes = [p_d, p_d, p_i, p_i, p_i, p_i, p_d, p_i]
    lib.estimK_RML.restype = None
    return lib


def estimk(lib, points):
    n, dim = points.shape
    out = np.zeros((n, K_MAX), dtype=np.int32)
    p_d, p_i = ctypes.POINTER(ctypes.c_double), ctypes.POINTER(ctypes.c_int32)
    ints = [ctypes.c_int32(v) for v in (n, dim, K_MIN, K_MAX)]
    weights, angle = ctypes.c_double(-1.0), ctypes.c_double(ANGLE)
    lib.estimK_RML(points.ctypes.data_as(p_d), ctypes.byref(weights), *[ctypes.byref(v) for v in ints],
                   ctypes.byref(angle), out.ctypes.data_as(p_i))
    return out


def peer(points):
    return cKDTree(points).query(points, k=K_MAX + 1, workers=1)


def timings(lib, quick, repeat):
    cases = [(kind, n, dim) for n in ((10**5,) if quick else (10**5, 10**6)) for dim in (2, 3)
             for kind in ("uniform", "blobs")]
    cases += [("uniform", 20000, dim) for dim in (3, 10, 20)]
    print(f"{'cloud':<8} {'n':>8} {'dim':>4} {'estimK_RML [s]':>15} {'cKDTree [s]':>12} {'ratio':>7}")
    for kind, n, dim in cases:
        points = cloud(kind, n, dim)
        times = 1 if n >= 10**6 else repeat
        mine = best_time(lambda: estimk(lib, points), times)
        theirs = best_time(lambda: peer(points), times)
        print(f"{kind:<8} {n:>8} {dim:>4} {mine:>15.3f} {theirs:>12.3f} {mine / theirs:>7.2f}", flush=True)


def child(role, library, kind, n, dim):
    points = cloud(kind, n, dim)
    if role == "estimK_RML":
        estimk(load(library), points)
    elif role == "cKDTree":
        peer(points)
    else:
        np.zeros((n, K_MAX), dtype=np.int32).fill(1)
    # The peak of this process image alone: the rusage of a child also counts
    # the parent's size at the fork.
    with open("/proc/self/status") as status:
        print(next(line.split()[1] for line in status if line.startswith("VmHWM:")))


def peak_mb(role, library, kind, n, dim):
    result = subprocess.run([sys.executable, __file__, "--child", role, "--library", str(library),
                             "--child-case", kind, str(n), str(dim)], capture_output=True, text=True, check=True)
    return int(result.stdout.split()[-1]) / 1024.0  # VmHWM is in kB


def memory(library):
    print(f"\n{'cloud':<8} {'n':>8} {'dim':>4} {'baseline [MB]':>14} {'estimK_RML [MB]':>16} "
          f"{'cKDTree [MB]':>13} {'estimK extra':>13} {'cKDTree extra':>14}")
    for dim in (2, 3):
        n = 10**6
        base, mine, theirs = (peak_mb(r, library, "uniform", n, dim) for r in ("baseline", "estimK_RML", "cKDTree"))
        print(f"{'uniform':<8} {n:>8} {dim:>4} {base:>14.1f} {mine:>16.1f} {theirs:>13.1f} "
              f"{mine - base:>13.1f} {theirs - base:>14.1f}", flush=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--library", default=os.environ.get("QUORVEX_LIBRARY", ROOT / "build" / "libquorvex.so"))
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="leave out the million-point cases")
    parser.add_argument("--no-memory", action="store_true")
    parser.add_argument("--memory-only", action="store_true")
    parser.add_argument("--child")
    parser.add_argument("--child-case", nargs=3)
    args = parser.parse_args()
    if args.memory_only:
        memory(args.library)
        return
    if args.child:
        kind, n, dim = args.child_case
        child(args.child, args.library, kind, int(n), int(dim))
        return
    lib = load(args.library)
    timings(lib, args.quick, args.repeat)
    if not args.no_memory and not args.quick:
        memory(args.library)


if __name__ == "__main__":
    main()
