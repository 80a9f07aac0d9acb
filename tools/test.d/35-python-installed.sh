# The Python package as a user installs it: pip in a fresh venv over Debian's
# interpreter, offline, then the pytest suite against the installed copy from
# a folder outside the tree, with no variable pointing at a library.
source "$(dirname "${BASH_SOURCE[0]}")/../test-stage.bash"
outside=$(mktemp -d)
trap 'rm -rf "$outside"' EXIT
venv=$outside/venv
/usr/bin/python3 -m venv --system-site-packages "$venv"
"$venv"/bin/pip install -q --no-build-isolation .
cd "$outside"
env -u QUORVEX_LIBRARY -u PYTHONPATH "$venv"/bin/python - <<'PY'
import pathlib, quorvex
here = pathlib.Path(quorvex.__file__).resolve().parent
assert pathlib.Path(quorvex.lib().path).resolve() == here / "libquorvex.so", quorvex.lib().path
print(f"installed quorvex {quorvex.__version__} (library {quorvex.library_version}) at {here}")
PY
env -u QUORVEX_LIBRARY -u PYTHONPATH "$venv"/bin/python -m pytest -q \
  -p no:cacheprovider "$QUORVEX_ROOT/python/tests"
