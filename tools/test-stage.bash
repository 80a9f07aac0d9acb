# Sourced by every stage of tools/test.d: the same setting whether the stage
# runs from tools/test or on its own (bash tools/test.d/<stage>.sh).
set -euo pipefail
QUORVEX_ROOT=${QUORVEX_ROOT:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
QUORVEX_JOBS=${QUORVEX_JOBS:-$(nproc)}
export QUORVEX_ROOT QUORVEX_JOBS
cd "$QUORVEX_ROOT"

# The plain build in build/, warnings as errors. Stages that need the plain
# library or test programs call it; when build/ is current it costs a second.
plain_build() {
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DQUORVEX_WERROR=ON >/dev/null
  cmake --build build -j "$QUORVEX_JOBS"
}
