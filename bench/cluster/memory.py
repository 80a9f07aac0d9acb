"""Peak memory of rand_hclust: runs `bench_hclust --once` under
/usr/bin/time -v for each size and prints the time, the process's peak
resident memory and the call's own peak (peak minus the resident memory just
before the call), both in units of 8*n^2 bytes, the size of one n x n matrix
of doubles.

    /usr/bin/python3 bench/cluster/memory.py path/to/bench_hclust [n ...]
"""
import re
import subprocess
import sys

binary = sys.argv[1]
sizes = [int(a) for a in sys.argv[2:]] or [1000, 2000, 5000]
print(f"{'kind':8} {'n':>5} {'miss%':>5} {'seconds':>8} {'max RSS MB':>10} {'proc/8n2':>8} {'call/8n2':>8}")
for n in sizes:
    for kind, pct in (("points", 0), ("points", 10), ("uniform", 0)):
        run = subprocess.run(["/usr/bin/time", "-v", binary, "--once", kind, str(n), str(pct)],
                             capture_output=True, text=True, check=True)
        line = run.stdout.strip()
        seconds = float(re.search(r": ([0-9.]+) s;", line).group(1))
        before_kb = int(re.search(r"rss before call (\d+) kB", line).group(1))
        max_kb = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", run.stderr).group(1))
        unit = 8.0 * n * n
        print(f"{kind:8} {n:5d} {pct:5d} {seconds:8.3f} {max_kb / 1024:10.1f} "
              f"{max_kb * 1024 / unit:8.3f} {(max_kb - before_kb) * 1024 / unit:8.3f}")
