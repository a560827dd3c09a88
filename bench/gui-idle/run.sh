#!/usr/bin/env bash
# Qarn's CPU share of one core over 60 s with a WireGuard tunnel up and no traffic: (a) the window
# on the Support tab, (b) on the connected page, its speed chart and time counter live. The demo's
# test bed, emulator and daemon, and its window on a private Xvfb (the software renderer), walked
# by road.sh. Needs root.
#   sudo bench/gui-idle/run.sh [BUILD-DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$src/build}" && pwd)"
[ "$(id -u)" = 0 ] || { echo "gui-idle: run as root (the test bed)" >&2; exit 1; }
[ -x "$build/bundle/Qarn" ] || cmake --build "$build" --target Qarn qarn-daemon wgward dnsward provider-emulator qarnctl qarn-uictl

out=$(mktemp /tmp/qarn-gui-idle.XXXXXX)
trap 'rm -f "$out"' EXIT
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QARN_BUILD_DIR="$build" QARN_DEMO_ROAD="$here/road.sh" \
    QARN_DEMO_ARTIFACTS="$build/test-artifacts/gui-idle" \
    timeout --signal=INT --kill-after=30 400 "$src/scripts/demo.sh" --once --no-build >"$out" 2>&1 </dev/null || status=$?
if [ "$status" != 0 ]; then
    tail -n 40 "$out" >&2
    echo "gui-idle: the road ended with $status" >&2
    exit 1
fi
grep -E '^gui-idle-[a-z-]+: ' "$out"
