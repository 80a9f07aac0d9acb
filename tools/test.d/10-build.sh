# Plain build: the whole GoogleTest suite, the export list and the install check.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
plain_build
ctest --test-dir build --output-on-failure -j "$QUORVEX_JOBS"
