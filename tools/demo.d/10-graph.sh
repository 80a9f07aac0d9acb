# Components and shortest routes of the small road map bundled with the demo.
set -euo pipefail
cd "$(dirname "$0")/../.."
echo "==> graph demo"
./build/examples/graph_demo
