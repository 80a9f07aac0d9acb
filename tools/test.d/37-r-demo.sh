# The R demo: every host entry point through base R's .C against the plain
# build; it stops at the first result that is not the known one.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
plain_build >/dev/null
echo "==> R demo"
Rscript --vanilla examples/demo.R build/libquorvex.so
