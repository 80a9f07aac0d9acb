"""What each estimK_RML_rows call pays for its own spatial index: the call
for one row (the index over the whole cloud, then one row's selection)
against the call for every row, on the same points in the same run. The
share is the figure of the header's comment on estimK_RML_rows and of
docs/python.md ("about a tenth ... in 2-D and 3-D").

    PYTHONPATH=python /usr/bin/python3 bench/neighbours/index_share.py [--repeat 3] [--quick]
"""

import argparse
import ctypes
import sys
from pathlib import Path

import numpy as np

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from quorvex import lowlevel  # noqa: E402
from timing import best_time  # noqa: E402

K_MIN, K_MAX = 5, 20


def rows_call(points, first, count):
    n, dim = points.shape
    out = np.empty(count * K_MAX, dtype=np.int32)
    status = ctypes.c_int32(-1)

    def int32(value):
        return ctypes.byref(ctypes.c_int32(value))

    lowlevel.lib().estimK_RML_rows(
        points.ctypes.data_as(lowlevel.P_double), ctypes.byref(ctypes.c_double(-1.0)),
        int32(n), int32(dim), int32(K_MIN), int32(K_MAX), ctypes.byref(ctypes.c_double(0.0)),
        int32(first), int32(count), out.ctypes.data_as(lowlevel.P_int32), ctypes.byref(status))
    if status.value != 0:
        raise RuntimeError(f"estimK_RML_rows wrote status {status.value}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--repeat", type=int, default=3)
    parser.add_argument("--quick", action="store_true", help="10**5 points only")
    options = parser.parse_args()
    sizes = [10**5] if options.quick else [10**5, 10**6]
    rng = np.random.default_rng(3)
    print(f"kMin {K_MIN}, kMax {K_MAX}, angleLimit 0, uniform points in the unit cube; "
          f"best of {options.repeat}")
    print(f"{'n':>8} {'dim':>4} {'one row s':>10} {'all rows s':>11} {'share':>7}")
    for n in sizes:
        for dim in (2, 3):
            points = np.ascontiguousarray(rng.random((n, dim)))
            one = best_time(lambda: rows_call(points, 0, 1), options.repeat)
            every = best_time(lambda: rows_call(points, 0, n), 1 if n >= 10**6 else options.repeat)
            print(f"{n:8d} {dim:4d} {one:10.3f} {every:11.3f} {one / every:7.3f}")


if __name__ == "__main__":
    main()
