# libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer),
# each run for a bounded time from its seed corpus, two at a time. Any
# finding fails the stage; the crashing input is kept in build-fuzz/findings/.
# The large twin of each target (<target>_large, real sizes: each input
# costs more, so it runs for less time) starts from its target's seeds.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
seconds=${QUORVEX_FUZZ_SECONDS:-45}
large_seconds=${QUORVEX_FUZZ_LARGE_SECONDS:-15}
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_FUZZ=ON -DQUORVEX_WERROR=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DBUILD_TESTING=OFF -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-fuzz --target fuzzers -j "$QUORVEX_JOBS"
mapfile -t targets < <(grep . build-fuzz/fuzz/fuzzers.txt || true)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets yet"
  exit 0
fi
rm -rf build-fuzz/findings build-fuzz/logs
mkdir -p build-fuzz/findings build-fuzz/logs

run_target() {
  local t=$1 corpus=build-fuzz/corpus/$1 time=$seconds timeout=10
  case $t in *_large) time=$large_seconds timeout=60 ;; esac
  mkdir -p "$corpus"
  # The seeds stay as committed; new inputs go to the working corpus.
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/$t" -max_total_time="$time" -timeout="$timeout" -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="build-fuzz/findings/$t-" "$corpus" "fuzz/corpus/${t%_large}" >"build-fuzz/logs/$t.log" 2>&1
}

pids=()
names=()
status=0
for t in "${targets[@]}"; do
  run_target "$t" &
  pids+=($!)
  names+=("$t")
  if [ ${#pids[@]} -eq 2 ]; then
    wait "${pids[0]}" || { echo "FINDING in ${names[0]}"; status=1; }
    pids=("${pids[1]}")
    names=("${names[1]}")
  fi
done
for i in "${!pids[@]}"; do
  wait "${pids[$i]}" || { echo "FINDING in ${names[$i]}"; status=1; }
done

printf '%-34s %12s %10s %8s\n' target executions "per second" corpus
for t in "${targets[@]}"; do
  log=build-fuzz/logs/$t.log
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  units=$(ls "build-fuzz/corpus/$t" | wc -l)
  printf '%-34s %12s %10s %8s\n' "$t" "${runs:-?}" "${rate:-?}" "$units"
done
if [ $status -ne 0 ]; then
  for f in build-fuzz/findings/*; do
    [ -e "$f" ] && echo "finding: $f"
  done
  for t in "${targets[@]}"; do
    grep -q "ERROR\|fuzz check failed\|runtime error" "build-fuzz/logs/$t.log" && tail -40 "build-fuzz/logs/$t.log"
  done
fi
exit $status
