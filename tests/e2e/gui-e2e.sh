#!/usr/bin/env bash
# The real window end to end through its automation channel, on a private Xvfb: the demo's road
# once each over WireGuard (in English, with a bounded download), OpenVPN over UDP (in Swedish)
# and OpenVPN over TCP, against one test bed and daemon. Each run signs in, connects, pings across
# the tunnel, turns the kill switch on while connected, disconnects and logs out; its screenshots,
# logs and settings go to build/test-artifacts/gui-e2e/, and none of the logs or settings holds
# the password, the channel's token, the events key or the private key.
set -uo pipefail
src=${QARN_SOURCE_DIR:?}
export QARN_BUILD_DIR=${QARN_BUILD_DIR:?}
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)"; exit 1; }

artifacts=$QARN_BUILD_DIR/test-artifacts/gui-e2e
rm -rf "$artifacts"
mkdir -p "$artifacts"
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
ok() { echo "ok - $*"; }

# No display of the caller's: the demo then starts its private Xvfb (-displayfd). Every wait of
# the road is bounded; the timeout is the last guard.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY QARN_DEMO_ARTIFACTS="$artifacts" \
    QARN_DEMO_RUNS="wireguard openvpn-udp@sv_SE.UTF-8 openvpn-tcp" \
    timeout --signal=INT --kill-after=30 540 "$src/scripts/demo.sh" --once --no-build \
    >"$artifacts/demo.out" 2>&1 </dev/null || status=$?
if [ "$status" = 0 ]; then ok "the three runs end with 0"; else fail "the road ended with $status"; tail -n 40 "$artifacts/demo.out"; fi

for run in wireguard openvpn-udp openvpn-tcp; do
    [ -s "$artifacts/$run-01-login.png" ] || fail "$run: no screenshots"
    [ -d "$artifacts/$run/client-logs" ] || fail "$run: the client's logs are not kept"
    ls "$artifacts/$run/daemon-logs/"*.qarn-daemon.log >/dev/null 2>&1 || fail "$run: the daemon's logs are not kept"
done
grep -c "the kill-switch table is gone" "$artifacts/demo.out" | grep -qx 3 || fail "not every run took the kill switch away"
grep -c "resolv.conf is restored, byte for byte" "$artifacts/demo.out" | grep -qx 3 || fail "not every run restored resolv.conf"
grep -c "outside the tunnel, is dropped" "$artifacts/demo.out" | grep -qx 3 || fail "not every run dropped a packet outside the tunnel"
grep -c "no password, token, events key or private key in them" "$artifacts/demo.out" | grep -qx 3 ||
    fail "not every run's logs were checked for secrets"
grep -qF "LANG=sv_SE.UTF-8)" "$artifacts/demo.out" || fail "no run in Swedish"
grep -rqF "Current locale: sv_SE" "$artifacts/openvpn-udp/client-logs" || fail "the Swedish run's window is not in sv_SE"

# The chart moves with the download: its area differs between the two screenshots.
before=$(find "$artifacts" -maxdepth 1 -name "wireguard-*-chart-before.png" | head -n 1)
after=$(find "$artifacts" -maxdepth 1 -name "wireguard-*-chart.png" | head -n 1)
if [ -n "$before" ] && [ -n "$after" ]; then
    # The speed chart's area of the 500-px window at the screen's top left.
    chart_area=480x320+10+195
    differ=$(compare -metric AE "${before}[$chart_area]" "${after}[$chart_area]" null: 2>&1 >/dev/null)
    if [ "${differ%% *}" != 0 ]; then ok "the chart's screenshots differ ($differ pixels)"; else fail "the chart did not move"; fi
else
    fail "no chart screenshots"
fi

((failures == 0)) && echo "all passed" || echo "$failures failed"
((failures == 0))
