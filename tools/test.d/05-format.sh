# The C and C++ sources as clang-format 14 lays them out (.clang-format).
# Other versions lay out some constructs differently, so the stage runs
# that version alone; `clang-format-14 -i FILE...` applies the layout.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
mapfile -t files < <(git ls-files '*.c' '*.cpp' '*.h')
clang-format-14 --dry-run --Werror "${files[@]}"
echo "layout of ${#files[@]} C and C++ files as clang-format 14 writes it"
