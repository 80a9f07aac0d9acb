# The concurrency test, the cheap host-vector test and the seeded clustering
# export's tests under ThreadSanitizer: any report fails the stage.
set -euo pipefail
cd "$QUORVEX_ROOT"
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_TSAN=ON \
  -DQUORVEX_BUILD_BENCH=OFF -DQUORVEX_BUILD_EXAMPLES=OFF >/dev/null
cmake --build build-tsan -j "$QUORVEX_JOBS" --target hardening_concurrency_test hardening_host_vectors_test \
  cluster_hclust_seeded_test
export TSAN_OPTIONS=halt_on_error=1:exitcode=66:second_deadlock_stack=1
build-tsan/tests/hardening_concurrency_test
build-tsan/tests/hardening_host_vectors_test
build-tsan/tests/cluster_hclust_seeded_test
