#!/usr/bin/env bash
# The demo: builds Qarn and runs it against the local test bed and provider emulator.
# Needs root: the daemon changes the firewall and DNS of the network namespace it runs in, so it
# runs in a namespace of its own, never in the host's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${QARN_BUILD_DIR:-$top/build}
[ "$(id -u)" -eq 0 ] || { echo "demo: run as root (it makes a network namespace)" >&2; exit 1; }

"$top/scripts/install-deps.sh"
"$top/scripts/build.sh"

ns="qarn-demo-$$"
work=$(mktemp -d /tmp/qarn-demo.XXXXXX)
cleanup() {
    ip netns pids "$ns" 2>/dev/null | xargs -r kill 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

ip netns add "$ns"
ip netns exec "$ns" ip link set lo up
echo "demo: qarn-daemon in namespace $ns, logs in $work/log, socket $work/qarn.sock (Ctrl-C ends it)"
ip netns exec "$ns" "$build/bundle/qarn-daemon" --log-dir "$work/log" --socket "$work/qarn.sock"
