# Plain build: the whole GoogleTest suite, the export list and the install check.
set -euo pipefail
cd "$QUORVEX_ROOT"
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$QUORVEX_JOBS"
ctest --test-dir build --output-on-failure -j "$QUORVEX_JOBS"
