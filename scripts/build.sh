#!/usr/bin/env bash
# Configures and builds everything into build/ (override with QARN_BUILD_DIR); programs land in build/bundle/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QARN_BUILD_DIR:-$top/build}
echo "build: configuring $build"
cmake -S "$top" -B "$build" -G Ninja "$@"
echo "build: building"
cmake --build "$build" --parallel "$(nproc)"
