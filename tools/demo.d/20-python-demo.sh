# The Python demo against the build in build/: writes build/demo.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
echo "==> python demo"
QUORVEX_LIBRARY="$root/build/libquorvex.so" PYTHONPATH=python MPLBACKEND=Agg \
  /usr/bin/python3 examples/demo.py --out build/demo.png
