#!/usr/bin/env bash
# Peak resident memory of estimK_RML against its peer (the plain distance
# loop, which holds the same input and output vectors), one case per process,
# measured with /usr/bin/time -v. The difference is estimK_RML's own scratch.
# Usage: bench/neighbours/peak_rss.sh [bench binary] [case ...]
# A case is cloud/n=N/dim=D, e.g. uniform/n=20000/dim=20.
set -euo pipefail
bin=${1:-build/bench/bench_neighbours}
shift || true
cases=("$@")
if [ ${#cases[@]} -eq 0 ]; then
  cases=(uniform/n=20000/dim=20 uniform/n=20000/dim=3 sorted_line/n=20000/dim=1)
fi
peak_kb() {
  /usr/bin/time -v "$bin" --benchmark_filter="^$1\$" --benchmark_min_time=0.01 2>&1 >/dev/null |
    awk -F: '/Maximum resident set size/ { gsub(/ /, "", $2); print $2 }'
}
printf '%-28s %14s %14s %14s\n' case "estimK [MB]" "peer [MB]" "scratch [MB]"
for c in "${cases[@]}"; do
  mine=$(peak_kb "estimK_RML/$c")
  peer=$(peak_kb "plain_distances/$c")
  awk -v c="$c" -v a="$mine" -v b="$peer" \
    'BEGIN { printf "%-28s %14.1f %14.1f %14.1f\n", c, a / 1024, b / 1024, (a - b) / 1024 }'
done
