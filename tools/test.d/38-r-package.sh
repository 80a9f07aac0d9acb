# The R package: its source tarball installed into a temporary library and
# tested there, then checked as CRAN would (R CMD check --no-manual, which
# runs the examples and the tests again); any ERROR or WARNING fails.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
plain_build >/dev/null
echo "==> R package"
tarball=$(tools/r-package build)
work=$(mktemp -d "$QUORVEX_ROOT/build/r-package-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
export MAKEFLAGS="-j$QUORVEX_JOBS"
# The tests compare the package with the CMake build bit for bit.
export QUORVEX_SHARED_LIBRARY=$QUORVEX_ROOT/build/libquorvex.so
# The tests that cap a child R's memory run here, not on CRAN.
export NOT_CRAN=true

# The first install lets the compiler use fused multiply-adds where the CPU
# has them, so the comparison shows that the package's own flags keep the
# results exact.
: > "$work/Makevars"
if grep -qw fma /proc/cpuinfo 2>/dev/null; then
  echo 'CXX20FLAGS += -mfma' > "$work/Makevars"
fi
mkdir "$work/lib"
if ! R_MAKEVARS_USER="$work/Makevars" R CMD INSTALL --no-test-load -l "$work/lib" "$tarball" \
    >"$work/install.log" 2>&1; then
  cat "$work/install.log"
  exit 1
fi
echo "installed with $(grep -o '\-ffp-contract=off\|-mfma' "$work/install.log" | sort -u | paste -sd' ')"
(cd r/tests/testthat && R_LIBS="$work/lib" Rscript --vanilla -e \
  'testthat::test_dir(".", package = "quorvex", load_package = "installed", stop_on_failure = TRUE, reporter = "check")')

# A build whose every scratch request can be made to fail, for the table
# that fails each request of each R function in turn
# (tests/testthat/test-failing-scratch.R; a normal build skips it).
mkdir "$work/lib-failing"
if ! R CMD INSTALL --no-test-load --configure-args=--enable-failing-scratch -l "$work/lib-failing" "$tarball" \
    >"$work/install-failing.log" 2>&1; then
  cat "$work/install-failing.log"
  exit 1
fi
(cd r/tests/testthat && R_LIBS="$work/lib-failing" Rscript --vanilla -e \
  'testthat::test_file("test-failing-scratch.R", package = "quorvex", load_package = "installed",
                       stop_on_failure = TRUE, reporter = "check")')
echo "every scratch request of every R function failed in turn"

# The R manual's code (docs/r.md, section "From R"), from a folder of its own:
# the session with the package and the lines through .C, which name the
# library by QUORVEX_LIBRARY. Each prints what its "#>" lines show
# (tools/check-r-session.R compares them).
readme_r_block() {
  awk -v want="$1" '/^## /{section = ($0 == "## From R")}
    section && /^```r$/{block++; inside = 1; next} inside && /^```$/{inside = 0; next}
    inside && block == want {print}' docs/r.md
}
readme_r_line() {
  awk -v want="$1" '/^## /{section = ($0 == "## From R")}
    section && /^```r$/{block++; if (block == want) {print NR + 1; exit}}' docs/r.md
}
mkdir "$work/elsewhere"
readme_r_block 1 > "$work/readme_package.R"
readme_r_block 2 > "$work/readme_dotC.R"
run_readme() {
  if ! (cd "$work/elsewhere" && env "$@" >"$work/readme.out" 2>&1); then
    cat "$work/readme.out"
    exit 1
  fi
}
check_session=$QUORVEX_ROOT/tools/check-r-session.R
run_readme R_LIBS="$work/lib" Rscript --vanilla "$check_session" ../readme_package.R "$(readme_r_line 1)"
run_readme QUORVEX_LIBRARY="$QUORVEX_SHARED_LIBRARY" Rscript --vanilla "$check_session" \
  ../readme_dotC.R "$(readme_r_line 2)"
echo "the R manual's session and .C lines print what it shows, from another folder"

(cd "$work" && _R_CHECK_FORCE_SUGGESTS_=false R CMD check --no-manual "$tarball" >check.out 2>&1) || true
log=$work/quorvex.Rcheck/00check.log
if [ ! -f "$log" ]; then
  cat "$work/check.out"
  exit 1
fi
grep -E '^\* checking .*\.\.\. (NOTE|WARNING|ERROR)' "$log" || true
status=$(grep '^Status:' "$log" || echo "Status: unknown")
echo "R CMD check: $status"
if ! grep -q '^Status:' "$log" || grep -Eq '^Status:.*(ERROR|WARNING)' "$log"; then
  cat "$log"
  exit 1
fi
