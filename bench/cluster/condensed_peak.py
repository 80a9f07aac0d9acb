"""One clustering run from condensed distances against SciPy's and
fastcluster's average linkage on the same array: time and peak memory,
each measured in a child process of its own.

Memory is the peak resident size during the call minus the resident size
just before it (the condensed array already built), from /proc/self/status
after clearing the peak (clear_refs 5). Usage:

    QUORVEX_LIBRARY=build/libquorvex.so PYTHONPATH=python /usr/bin/python3 bench/cluster/condensed_peak.py [n ...]

The second table is the Python function on the same arrays, markers as the
array holds them, and with the missing cells as NaN (which takes one copy).
"""
import ctypes
import json
import os
import subprocess
import sys
import time

import numpy as np

KINDS = ("uniform", "blobs")


def points(kind, n, seed):
    rng = np.random.default_rng(seed)
    if kind == "uniform":
        return rng.random((n, 10))
    centres = rng.random((5, 10)) * 10
    return centres[rng.integers(0, 5, n)] + rng.normal(scale=0.5, size=(n, 10))


def status_kib(field):
    with open("/proc/self/status") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(field)


def reset_peak():
    with open("/proc/self/clear_refs", "w") as f:
        f.write("5")


def child(peer, kind, n, missing_share):
    from scipy.spatial.distance import pdist
    d = pdist(points(kind, n, 1))
    marker = -1.0
    if missing_share > 0:
        rng = np.random.default_rng(2)
        d[rng.random(d.size) < missing_share] = marker
    call = None
    if peer == "quorvex":
        lib = ctypes.CDLL(os.environ.get("QUORVEX_LIBRARY", "build/libquorvex.so"))
        P_double = ctypes.POINTER(ctypes.c_double)
        P_int = ctypes.POINTER(ctypes.c_int32)
        counts = np.zeros(n, dtype=np.int32)
        nn, miss, seed, status = (ctypes.c_int32(n), ctypes.c_double(marker), ctypes.c_int32(7),
                                  ctypes.c_int32(-1))
        fn = lib.rand_hclust_condensed

        def call():
            fn(d.ctypes.data_as(P_double), ctypes.byref(nn), ctypes.byref(miss),
               counts.ctypes.data_as(P_int), ctypes.byref(seed), ctypes.byref(status))
            assert status.value == 0
    elif peer == "python":
        import quorvex
        call = lambda: quorvex.cluster_size_histogram(d, missing=marker, random_state=7)
    elif peer == "python-nan":
        import quorvex
        d[d == marker] = np.nan  # missing cells as NaN: the host marks them in one copy
        call = lambda: quorvex.cluster_size_histogram(d, random_state=7)
    elif peer == "scipy":
        from scipy.cluster.hierarchy import linkage
        call = lambda: linkage(d, "average")
    else:
        import fastcluster
        call = lambda: fastcluster.linkage(d, "average")
    before = status_kib("VmRSS")
    reset_peak()
    start = time.perf_counter()
    call()
    seconds = time.perf_counter() - start
    peak = status_kib("VmHWM")
    print(json.dumps({"seconds": seconds, "bytes": (peak - before) * 1024}))


def measure(peer, kind, n, share):
    out = subprocess.run([sys.executable, __file__, "--child", peer, kind, str(n), str(share)],
                         check=True, capture_output=True, text=True, env=os.environ).stdout
    return json.loads(out)


def main(sizes):
    print("| n | points | missing | quorvex s | scipy s | fastcluster s | q/scipy | q/fc | "
          "quorvex B/n² | scipy B/n² | fc B/n² | q/scipy mem |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|")
    for n in sizes:
        for kind in KINDS:
            for share in (0.0, 0.1):
                r = {p: measure(p, kind, n, share) for p in ("quorvex", "scipy", "fastcluster")}
                # The peers have no missing distances: they cluster the same array,
                # markers and all, as a reference of size.
                q, s, f = r["quorvex"], r["scipy"], r["fastcluster"]
                nn = float(n) * n
                print(f"| {n} | {kind} | {int(share * 100)} % | {q['seconds']:.3f} | {s['seconds']:.3f} | "
                      f"{f['seconds']:.3f} | {q['seconds'] / s['seconds']:.2f} | "
                      f"{q['seconds'] / f['seconds']:.2f} | {q['bytes'] / nn:.2f} | "
                      f"{s['bytes'] / nn:.2f} | {f['bytes'] / nn:.2f} | {q['bytes'] / max(s['bytes'], 1):.2f} |",
                      flush=True)
    print("(input: 4 n² bytes of condensed distances, held before each call)")
    print()
    print("| n | points | missing | cluster_size_histogram s | B/n² | with NaN cells s | B/n² | scipy B/n² |")
    print("|---|---|---|---|---|---|---|---|")
    for n in sizes:
        for kind in KINDS:
            for share in (0.0, 0.1):
                p, q, s = (measure(peer, kind, n, share) for peer in ("python", "python-nan", "scipy"))
                nn = float(n) * n
                print(f"| {n} | {kind} | {int(share * 100)} % | {p['seconds']:.3f} | {p['bytes'] / nn:.2f} | "
                      f"{q['seconds']:.3f} | {q['bytes'] / nn:.2f} | {s['bytes'] / nn:.2f} |", flush=True)


if __name__ == "__main__":
    if len(sys.argv) > 1 and sys.argv[1] == "--child":
        child(sys.argv[2], sys.argv[3], int(sys.argv[4]), float(sys.argv[5]))
    else:
        main([int(a) for a in sys.argv[1:]] or [1000, 2000, 4000, 8000])
