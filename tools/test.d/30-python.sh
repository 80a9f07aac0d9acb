# The Python package against the plain build, with Debian's interpreter:
# the suite, then every docstring example of the package's modules.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
plain_build >/dev/null
QUORVEX_LIBRARY="$QUORVEX_ROOT/build/libquorvex.so" PYTHONPATH=python \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider python/tests
QUORVEX_LIBRARY="$QUORVEX_ROOT/build/libquorvex.so" PYTHONPATH=python \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider --doctest-modules \
  -o doctest_optionflags=NORMALIZE_WHITESPACE python/quorvex
