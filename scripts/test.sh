#!/usr/bin/env bash
# Installs the dependencies, builds, and runs every test (labels unit, integration and e2e).
# The e2e tests need root: they make network namespaces and run real openvpn, wireguard-go and nft.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QARN_BUILD_DIR:-$top/build}
"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"
echo "test: running ctest"
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
