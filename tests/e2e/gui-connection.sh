#!/usr/bin/env bash
# The connection tab end to end: the demo's test bed, emulator and daemon, and its real window on
# a private Xvfb, walked through the automation channel by gui-connection-road.sh (WireGuard by
# hand-chosen server with a custom DNS server, Reconnect, a changed catalogue, the key limit and
# OpenVPN). Screenshots, logs and settings go to build/test-artifacts/gui-connection/.
set -uo pipefail
src=${QARN_SOURCE_DIR:?}
export QARN_BUILD_DIR=${QARN_BUILD_DIR:?}
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)"; exit 1; }

artifacts=$QARN_BUILD_DIR/test-artifacts/gui-connection
rm -rf "$artifacts"
mkdir -p "$artifacts"

# No display of the caller's: the demo then starts its private Xvfb (-displayfd). Every wait of
# the road is bounded; the timeout is the last guard.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QARN_DEMO_ARTIFACTS="$artifacts" \
    QARN_DEMO_ROAD="$src/tests/e2e/gui-connection-road.sh" \
    timeout --signal=INT --kill-after=30 420 "$src/scripts/demo.sh" --once --no-build \
    >"$artifacts/demo.out" 2>&1 </dev/null || status=$?
if [ "$status" = 0 ]; then
    grep -E '^== [0-9]+\. |^   (stage line|connected|dnsward|resolv|the chart|manual|after|VPN Info|the tunnel)' \
        "$artifacts/demo.out"
    echo "gui_connection: the whole road passed"
else
    tail -n 60 "$artifacts/demo.out"
    echo "gui_connection: the road ended with $status (output in $artifacts/demo.out)"
fi
[ "$status" = 0 ]
