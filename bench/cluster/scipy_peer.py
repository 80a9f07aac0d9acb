"""Times SciPy's average linkage on an n x n float64 matrix stored raw in a
file; prints the best of three runs in seconds. Run by bench_hclust."""
import sys
import time

import numpy as np
from scipy.cluster.hierarchy import linkage
from scipy.spatial.distance import squareform

path, n = sys.argv[1], int(sys.argv[2])
d = np.fromfile(path, dtype=np.float64).reshape(n, n)
condensed = squareform(d, checks=False)
best = float("inf")
for _ in range(3):
    start = time.perf_counter()
    linkage(condensed, method="average")
    best = min(best, time.perf_counter() - start)
print(best)
