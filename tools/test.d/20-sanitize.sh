# Library and tests under AddressSanitizer and UndefinedBehaviorSanitizer;
# the large comparisons (label "large") run in the plain build only.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_SANITIZE=ON -DQUORVEX_WERROR=ON \
  -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-asan -j "$QUORVEX_JOBS"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$QUORVEX_JOBS" -LE large
