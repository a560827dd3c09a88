#!/usr/bin/env bash
# The README's run command end to end: the window's road once, the window waiting for Ctrl-C; the
# qarnctl road (--no-gui) once, Ctrl-C while its tunnel is up and while it idles, and its daemon
# ending by itself; every time it leaves nothing behind and the host's network untouched.
set -uo pipefail
src=${QARN_SOURCE_DIR:?}
export QARN_BUILD_DIR=${QARN_BUILD_DIR:?}
demo=$src/scripts/demo.sh
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)"; exit 1; }

tmp=$(mktemp -d /tmp/demo-e2e.XXXXXX)
demo_pid=
failures=0
cleanup() {
    [ -z "$demo_pid" ] || { kill -TERM -- "-$demo_pid" 2>/dev/null; wait "$demo_pid" 2>/dev/null; }
    rm -rf "$tmp"
}
trap cleanup EXIT

fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
ok() { echo "ok - $*"; }

# What the demo must never change on the host (other tests move links through the host's
# namespace at any time, so the link list is not compared).
host_state() {
    { nft list ruleset; cat /etc/resolv.conf; ip route show table main; ip -6 route show table main; } 2>&1
}
host_state >"$tmp/host.before"

# Starts the demo in a process group of its own and with SIGINT as a terminal leaves it (a
# background job would ignore it), so a signal to the group reaches it as Ctrl-C would.
start_demo() {
    setsid env --default-signal=INT "$demo" --no-build "$@" >"$tmp/out" 2>&1 &
    demo_pid=$!
}
# Waits (bounded) for the demo to end; sets status.
wait_demo() {
    local i
    for ((i = 0; i < ${1:-600}; i++)); do kill -0 "$demo_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$demo_pid" 2>/dev/null; then
        fail "the demo did not end"
        kill -KILL -- "-$demo_pid" 2>/dev/null
    fi
    status=0
    wait "$demo_pid" || status=$?
    demo_pid=
}
# Polls often, so that a Ctrl-C sent at a step's header lands in the step's first program.
wait_output() { # TEXT, bounded 60 s
    local i
    for ((i = 0; i < 3000; i++)); do grep -qF -- "$1" "$tmp/out" && return 0; sleep 0.02; done
    return 1
}
show_output() { echo "--- demo output"; tail -n 40 "$tmp/out"; }

# Nothing of the run is left: test bed, work folder, processes, tunnel socket, host network.
check_left_nothing() {
    local what=$1 id work
    id=$(sed -n 's/^   test bed \([^:]*\): the client namespace.*/\1/p' "$tmp/out")
    work=$(sed -n 's|.*socket \(/tmp/qarn-demo\.[A-Za-z0-9]*\)/.*|\1|p' "$tmp/out" | head -n 1)
    if [ -z "$id" ] || [ -z "$work" ]; then fail "$what: no test bed or work folder in the output"; show_output; return; fi
    # grep reads the whole list: an early end would be a SIGPIPE, which pipefail takes for "none".
    if ip netns list | grep "qtb-$id-" >/dev/null; then fail "$what: namespaces of $id left"; fi
    [ ! -e "/run/qarn-testbed/$id" ] || fail "$what: /run/qarn-testbed/$id left"
    [ ! -e "$work" ] || fail "$what: $work left"
    if pgrep -f -- "$work" >/dev/null; then fail "$what: processes of $work left: $(pgrep -af -- "$work")"; fi
    [ ! -e /var/run/wireguard/wg-qarn.sock ] || fail "$what: the wg-qarn control socket left"
    if ip link show wg-qarn >/dev/null 2>&1; then fail "$what: wg-qarn on the host"; fi
    host_state >"$tmp/host.after"
    diff "$tmp/host.before" "$tmp/host.after" >"$tmp/host.diff" || fail "$what: the host's network changed: $(cat "$tmp/host.diff")"
    ok "$what: nothing left behind, the host untouched"
}

echo "== the window's road once"
start_demo --once
wait_demo
grep -qF "the window answers on its automation channel" "$tmp/out" || { fail "the window did not answer"; show_output; }
if [ "$status" = 0 ]; then ok "demo --once (window) ends with 0"; else fail "demo --once (window) ended with $status"; show_output; fi
for expected in '"data":"Connected"' "3 packets transmitted, 3 received" "bytes downloaded" \
    "the client namespace holds the table inet qarn_killswitch" "outside the tunnel, is dropped" \
    '"data":"Disconnected"' "the kill-switch table is gone" "resolv.conf is restored, byte for byte" \
    "Logging out"; do
    grep -qF -- "$expected" "$tmp/out" || fail "the window's road lacks: $expected"
done
# The test bed's password (te st'pa\ss"word) is typed, never shown, on the road.
grep -qF -- "st'pa" "$tmp/out" && fail "the password is shown in the window's road"
check_left_nothing "after the window's road"

echo "== the window waits for Ctrl-C"
start_demo
if wait_output "Ctrl-C ends the demo"; then
    grep -q "qarn-uictl --token [0-9a-f]\{32\} list" "$tmp/out" || fail "no qarn-uictl line with the token shown"
    grep -qF "password" "$tmp/out" || fail "no test account shown"
    kill -INT -- "-$demo_pid"
    wait_demo 300
    grep -qF "the window has closed" "$tmp/out" || fail "the window was not closed"
    check_left_nothing "after Ctrl-C with the window"
else
    fail "the demo with the window did not reach its waiting end"; show_output; wait_demo 1
fi

echo "== the qarnctl road once"
start_demo --once --no-gui
wait_demo
if [ "$status" = 0 ]; then ok "demo --once ends with 0"; else fail "demo --once ended with $status"; show_output; fi
# What the user is shown at each step; the demo fails by itself when a step does not work.
for expected in \
    "chosen: TB2 - Testbed (172.30.0.1, load 12) in se-tb" \
    "REPLY 1,setdns::FINISHED::status::0" \
    "REPLY 2,firewall-all-enable-killswitch::FINISHED::status::0" \
    "REPLY 3,openvpn::STARTED::status::0" \
    ">CONNECTED:" \
    '"event":"DNS_OK"' \
    "3 packets transmitted, 3 received" \
    "status.qarn.test is 172.30.0.1" \
    "nameserver 10.66.0.1" \
    "meta nfproto ipv4 drop" \
    "New reply: '3,openvpn::FINISHED::status::9'" \
    "REPLY 6,firewall-all-disable-killswitch::FINISHED::status::0" \
    "REPLY 7,setdns::FINISHED::status::0"; do
    grep -qF -- "$expected" "$tmp/out" || fail "the output lacks: $expected"
done
if grep -q 'PrivateKey = [A-Za-z0-9+/]\{43\}=' "$tmp/out"; then fail "the private key is shown"; fi
if grep -q -- '--key [0-9a-f]\{32\}' "$tmp/out"; then fail "the events key is shown"; fi
check_left_nothing "after --once"

# Ctrl-C at two points of the road: as the tunnel is up, and during the kill switch's check that
# an outside address is blocked, a ping that waits a second, catches SIGINT and ends normally.
for point in "the tunnel is up|Across the tunnel|0" "a ping catches it|qarn-block-ipv6|0.3"; do
    IFS='|' read -r what marker delay <<<"$point"
    echo "== Ctrl-C while $what"
    start_demo --once --no-gui
    if wait_output "$marker"; then
        sleep "$delay"
        kill -INT -- "-$demo_pid"
        wait_demo 300
        [ "$status" = 130 ] || fail "Ctrl-C while $what: the demo ended with $status, not 130"
        if grep -q "demo: FAILED" "$tmp/out"; then fail "Ctrl-C while $what: $(grep "demo: FAILED" "$tmp/out")"; fi
        grep -q "test bed .* down" "$tmp/out" || fail "no clean-up after Ctrl-C while $what"
        check_left_nothing "after Ctrl-C while $what"
    else
        fail "the demo did not reach '$marker'"; show_output; wait_demo 1
    fi
done

echo "== Ctrl-C while the daemon and emulator keep running"
start_demo --no-gui
if wait_output "Ctrl-C ends the demo"; then
    grep -q "qarnctl --socket .* '8,firewall all enable killswitch" "$tmp/out" || fail "no qarnctl commands shown"
    kill -INT -- "-$demo_pid"
    wait_demo 300
    check_left_nothing "after Ctrl-C at the end"
else
    fail "the demo did not reach its waiting end"; show_output; wait_demo 1
fi

echo "== the daemon ends by itself while the demo waits"
start_demo --no-gui
if wait_output "Ctrl-C ends the demo"; then
    kill -KILL "$(sed -n 's/^   pid \([0-9]*\), socket .*/\1/p' "$tmp/out")"
    wait_demo 300
    [ "$status" != 0 ] || fail "the demo ended with 0 after its daemon was killed"
    check_left_nothing "after the daemon's end"
else
    fail "the demo did not reach its waiting end"; show_output; wait_demo 1
fi

((failures == 0)) && echo "all passed" || echo "$failures failed"
((failures == 0))
