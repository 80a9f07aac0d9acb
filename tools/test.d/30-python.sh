# The Python package against the plain build of stage 10, with Debian's interpreter.
set -euo pipefail
cd "$QUORVEX_ROOT"
QUORVEX_LIBRARY="$QUORVEX_ROOT/build/libquorvex.so" PYTHONPATH=python \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
