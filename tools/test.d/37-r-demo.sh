# The R demo: every host entry point through base R's .C against the plain
# build of stage 10; it stops at the first result that is not the known one.
set -euo pipefail
cd "$QUORVEX_ROOT"
echo "==> R demo"
Rscript --vanilla examples/demo.R build/libquorvex.so
