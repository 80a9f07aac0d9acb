#!/usr/bin/env bash
# Times benchmark programs of this tree against the same programs built from
# another commit, in one run: the two builds alternate, round after round, so
# that a busy machine slows both alike. Prints, for every benchmark, the
# median time per iteration of each build over the rounds and their ratio.
#
#   bench/against_commit.sh [-r rounds] [-f filter] commit program...
#
# e.g. bench/against_commit.sh -r 5 main bench_graph bench_assign
# The commit is built in build-against/<commit>/ (sources exported with git
# archive, nothing checked out), this tree in build-against/this-tree/.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
rounds=3
filter=.
while getopts "r:f:" opt; do
  case $opt in
    r) rounds=$OPTARG ;;
    f) filter=$OPTARG ;;
    *) exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -ge 2 ] || { sed -n 2,10p "$0"; exit 2; }
commit=$1
shift
programs=("$@")
jobs=${QUORVEX_JOBS:-4}

cd "$root"
rev=$(git rev-parse --short "$commit")
other=build-against/$rev
if [ ! -f "$other/src/CMakeLists.txt" ]; then
  mkdir -p "$other/src"
  git archive "$rev" | tar -x -C "$other/src"
fi
build() {
  cmake -S "$1" -B "$2" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
  cmake --build "$2" -j "$jobs" --target "${programs[@]}" >/dev/null
}
build "$other/src" "$other/build"
build . build-against/this-tree

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for round in $(seq "$rounds"); do
  for program in "${programs[@]}"; do
    for side in before after; do
      dir=$other/build
      [ $side = after ] && dir=build-against/this-tree
      "$dir/bench/$program" --benchmark_filter="$filter" --benchmark_out_format=json \
        --benchmark_out="$out/$program.$side.$round.json" >/dev/null 2>&1
    done
  done
  echo "round $round of $rounds done" >&2
done

/usr/bin/python3 - "$out" "$rev" "${programs[@]}" <<'EOF'
import glob, json, statistics, sys
out, rev, programs = sys.argv[1], sys.argv[2], sys.argv[3:]
print(f"before = {rev}, after = this tree; median of the rounds, ms per iteration")
print(f"{'benchmark':<52} {'before':>10} {'after':>10} {'after/before':>13}")
for program in programs:
    times = {}
    for side in ("before", "after"):
        for path in sorted(glob.glob(f"{out}/{program}.{side}.*.json")):
            for b in json.load(open(path))["benchmarks"]:
                if b.get("run_type") == "aggregate":
                    continue
                scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
                times.setdefault(b["name"], {}).setdefault(side, []).append(b["real_time"] * scale)
    for name, sides in times.items():
        if len(sides) < 2:
            continue
        before = statistics.median(sides["before"])
        after = statistics.median(sides["after"])
        print(f"{name:<52} {before:10.3f} {after:10.3f} {after / before:13.3f}")
EOF
