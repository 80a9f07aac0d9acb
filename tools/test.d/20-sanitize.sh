# Library and tests under AddressSanitizer and UndefinedBehaviorSanitizer;
# the large comparisons with plain transcriptions (label oracle) run in the
# plain build only.
set -euo pipefail
cd "$QUORVEX_ROOT"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON \
  -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-asan -j "$QUORVEX_JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -LE oracle -j "$QUORVEX_JOBS"
