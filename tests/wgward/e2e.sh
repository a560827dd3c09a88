#!/usr/bin/env bash
# wgward end to end in the namespace test bed: `run` brings the tunnel up against the test bed's
# WireGuard peer and reports it on 127.0.0.1:2000; SIGTERM and `terminate` take it down; a failed
# bring-up, a SIGTERM during bring-up and a failure after bring-up leave no interface behind.
set -euo pipefail
sink=${1:?usage: e2e.sh DATAGRAM_SINK}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=${QARN_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
bundle=${QARN_BUNDLE_DIR:?}
wgward=$bundle/vpn-controller/wgward/wgward
iface=wg-qarn
copy=/run/qarn-wgward/$iface.conf

# shellcheck source=../testbed/lib.sh
. "$src/tests/testbed/lib.sh"
tmp=$(mktemp -d /tmp/wgward-e2e.XXXXXX)
started=()

cleanup() {
    local status=$?
    local pid
    for pid in "${started[@]}"; do kill -KILL "$pid" 2>/dev/null || true; done
    for pid in "${started[@]}"; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${TESTBED_ID:-}" ]; then
        ip netns exec "$TESTBED_CLIENT_NS" "$wgward" -l "$tmp/cleanup.log" terminate >/dev/null 2>&1 || true
    fi
    testbed_down
    rm -rf "$tmp"
    exit "$status"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*"
    for f in "$tmp"/*.log "$tmp"/*.err "$tmp"/datagrams*; do
        [ -s "$f" ] && { echo "--- $f"; cat "$f"; }
    done
    exit 1
}

cli() { ip netns exec "$TESTBED_CLIENT_NS" "$@"; }
has_interface() { cli ip link show dev "$iface" >/dev/null 2>&1; }
# wg-quick's routing rules for a default route through the tunnel.
has_rules() { cli ip -4 rule show | grep -q fwmark || cli ip -6 rule show | grep -q fwmark; }

# Starts wgward run in the client namespace; sets run_pid. Arguments: program, name, config.
start_run() {
    ip netns exec "$TESTBED_CLIENT_NS" "$1" -l "$tmp/$2.log" run -k 1234567 -c "$3" --wg-log "$tmp/$2-connection.log" &
    run_pid=$!
    started+=("$run_pid")
}

# Waits (bounded) for a process of ours to end; sets run_status.
wait_exit() {
    local pid=$1 i
    for ((i = 0; i < 100; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$pid" 2>/dev/null && fail "process $pid did not end"
    run_status=0
    wait "$pid" || run_status=$?
}

echo "== a log that cannot be opened ends the tool with 101 and the reason"
run_status=0
"$wgward" -l "$tmp/no-such-folder/x.log" terminate 2>"$tmp/early.err" || run_status=$?
[ "$run_status" = 101 ] && grep -q "no-such-folder/x.log: No such file or directory" "$tmp/early.err" \
    || fail "a missing log folder gave status $run_status: $(cat "$tmp/early.err")"

testbed_up wgward
# The test bed's own EXIT trap is replaced again: cleanup also takes the test bed down.
trap cleanup EXIT
echo "test bed $TESTBED_ID"

# The datagram listener of the GUI, in the client namespace.
cli "$sink" "$tmp/datagrams" "$tmp/ports" &
started+=("$!")
for ((i = 0; i < 50; i++)); do
    [ -n "$(cli ss -Hlun 'sport = :2000')" ] && break
    sleep 0.1
done
[ -n "$(cli ss -Hlun 'sport = :2000')" ] || fail "the datagram sink did not bind 127.0.0.1:2000"

# The configuration the daemon hands over, with an IPv6 address and hooks that must never run.
testbed_wg_config "$tmp/qarn.conf"
sed -i "s|^Address = .*|&, fd66::2/128|; /^\[Interface\]/a PostUp = touch $tmp/hook-ran\npredown = touch $tmp/hook-ran" "$tmp/qarn.conf"

echo "== run brings the tunnel up and reports it"
start_run "$wgward" run "$tmp/qarn.conf"
testbed_wait_for "$tmp/run.log" "WireGuard Start status" 20 || fail "no bring-up"
has_interface || fail "no $iface after run"
[ "$(stat -c %a "$copy")" = 600 ] && [ "$(stat -c %a "${copy%/*}")" = 700 ] || fail "working copy not private"
cli ping -c 3 -i 0.2 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "no ping through the tunnel"
testbed_wait_for "$tmp/datagrams" ">BYTECOUNT:" 5 || fail "no datagrams"
mapfile -t got <"$tmp/datagrams"
[ "${got[0]}" = ">CONNECTED:" ] || fail "first datagram: ${got[0]}"
[ "${got[1]}" = ">DEVNAME:wg-qarn" ] || fail "second datagram: ${got[1]}"
expected=">LOG:1,,PUSH: Received control message: 'PUSH_REPLY,dhcp-option DNS $TESTBED_WG_SERVER_ADDR,ifconfig-ipv6 fd66::2/128 fd66::2/128,ifconfig $TESTBED_WG_CLIENT_ADDR/32 $TESTBED_WG_CLIENT_ADDR/32"
[ "${got[2]}" = "$expected" ] || fail "state line: ${got[2]}"
[[ ${got[3]} =~ ^\>BYTECOUNT:([0-9]+),([0-9]+)\\n$ ]] || fail "byte count: ${got[3]}"
first_in=${BASH_REMATCH[1]}
[ ! -e "$tmp/hook-ran" ] || fail "a PostUp hook ran"

cli ping -c 10 -i 0.05 -s 1200 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "no ping through the tunnel"
grown=
for ((i = 0; i < 40; i++)); do
    while read -r line; do
        if [[ $line =~ ^\>BYTECOUNT:([0-9]+), ]] && ((BASH_REMATCH[1] > first_in + 12000)); then grown=1; fi
    done <"$tmp/datagrams"
    [ -n "$grown" ] && break
    sleep 0.1
done
[ -n "$grown" ] || fail "byte counts did not grow with traffic"
[ "$(grep -c '^>CONNECTED:' "$tmp/datagrams")" = 1 ] || fail "connected sent more than once"

# Sends SIGNAL to the run NAME and checks the orderly end: status 0, the signal in the log, the
# tunnel and its fwmark rules gone, ">DISCONNECTED:" last, no error text.
signal_ends_run() {
    local signal=$1 number=$2 name=$3
    kill -"$signal" "$run_pid"
    wait_exit "$run_pid"
    [ "$run_status" = 0 ] || fail "run exited $run_status after SIG$signal"
    [ "$(tail -n 1 "$tmp/datagrams")" = ">DISCONNECTED:" ] || fail "no disconnection reported last after SIG$signal"
    grep -q "^Received signal $number$" "$tmp/$name.log" || fail "SIG$signal not logged"
    has_interface && fail "$iface still there after SIG$signal"
    has_rules && fail "fwmark rules still there after SIG$signal"
    [ ! -e "$tmp/hook-ran" ] || fail "a PreDown hook ran"
    [ ! -s "$tmp/$name.log.err" ] || fail "errors after a clean run"
}

echo "== SIGTERM takes the tunnel down and reports it"
has_rules || fail "no fwmark rules while the tunnel is up"
signal_ends_run TERM 15 run
# The listener checks who sends by the source port: a run sends everything from one socket.
[ "$(wc -l <"$tmp/ports")" = "$(wc -l <"$tmp/datagrams")" ] || fail "a datagram without its port"
[ "$(sort -u "$tmp/ports" | wc -l)" = 1 ] || fail "a run sent from several ports: $(sort -u "$tmp/ports" | tr '\n' ' ')"

echo "== SIGINT does the same"
: >"$tmp/datagrams"
start_run "$wgward" int "$tmp/qarn.conf"
testbed_wait_for "$tmp/int.log" "WireGuard Start status" 20 || fail "no bring-up before SIGINT"
cli ping -c 1 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "no ping through the tunnel before SIGINT"
testbed_wait_for "$tmp/datagrams" ">BYTECOUNT:" 5 || fail "no datagrams before SIGINT"
signal_ends_run INT 2 int

echo "== terminate ends a running run, and nothing else"
: >"$tmp/datagrams"
start_run "$wgward" run2 "$tmp/qarn.conf"
testbed_wait_for "$tmp/run2.log" "WireGuard Start status" 20 || fail "no second bring-up"
bash -c 'exec -a wgward-bystander sleep 60' &
bystander=$!
started+=("$bystander")
cli "$wgward" -l "$tmp/terminate.log" terminate || fail "terminate exited $?"
wait_exit "$run_pid"
[ "$run_status" = 137 ] || fail "run was not killed by terminate ($run_status)"
kill -0 "$bystander" 2>/dev/null || fail "terminate killed a process that only bears the name"
has_interface && fail "$iface still there after terminate"
[ ! -e "$copy" ] || fail "working copy left after terminate"
grep -q "DISCONNECTED" "$tmp/datagrams" && fail "a killed run reported a disconnection"

echo "== a bad key: the tunnel never comes up, nothing is reported, terminate leaves nothing"
testbed_wg_config "$tmp/bad.conf"
sed -i 's|^PrivateKey = .*|PrivateKey = not-a-key|' "$tmp/bad.conf"
: >"$tmp/datagrams"
start_run "$wgward" bad "$tmp/bad.conf"
testbed_wait_for "$tmp/bad.log" "WireGuard Start status" 20 || fail "no bring-up attempt"
grep -q "WireGuard Start status : exit status: [1-9]" "$tmp/bad.log" || fail "the failed bring-up is not in the log"
sleep 2.5
kill -0 "$run_pid" 2>/dev/null || fail "run ended on a failed bring-up"
[ ! -s "$tmp/datagrams" ] || fail "datagrams sent for a tunnel that never came up"
cli "$wgward" -l "$tmp/terminate-bad.log" terminate || fail "terminate exited $?"
wait_exit "$run_pid"
has_interface && fail "$iface left after a failed bring-up"

echo "== a datagram that cannot be sent ends the run at once: tunnel down, status 101"
: >"$tmp/datagrams"
start_run "$wgward" unsent "$tmp/qarn.conf"
testbed_wait_for "$tmp/unsent.log" "WireGuard Start status" 20 || fail "no bring-up"
cli ping -c 1 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "no ping through the tunnel"
testbed_wait_for "$tmp/datagrams" ">BYTECOUNT:" 5 || fail "no datagrams"
# Locally sent packets that netfilter drops fail their send with EPERM.
cli nft -f - <<'NFT'
table inet wgward_test {
    chain output { type filter hook output priority 0; udp dport 2000 drop; }
}
NFT
wait_exit "$run_pid"
cli nft delete table inet wgward_test
[ "$run_status" = 101 ] || fail "run exited $run_status after a failed send"
grep -q "Operation not permitted" "$tmp/unsent.log.err" || fail "no reason in the .err file"
has_interface && fail "$iface left after a failed send"
has_rules && fail "fwmark rules left after a failed send"

# A copy of the bundle whose script is a stand-in that delays the bring-up (after reading the
# configuration) or the tear-down, or loses its output.
mkdir -p "$tmp/bundle/vpn-controller/wgward"
cp "$wgward" "$tmp/bundle/vpn-controller/wgward/wgward"
ln -s /usr/bin/bash "$tmp/bundle/bash"
ln -s /usr/bin/wg "$tmp/bundle/wg"
cat >"$tmp/bundle/wg-updown" <<STANDIN
#!/bin/bash
if [ "\$1" = up ] && [ -n "\${WGWARD_TEST_UP_DELAY:-}" ]; then
    # The configuration is read first, as the real script reads it before wg-quick starts.
    mkdir -p "$tmp/held" && cp "\$2" "$tmp/held/$iface.conf"
    set -- up "$tmp/held/$iface.conf"
    sleep "\$WGWARD_TEST_UP_DELAY"
fi
[ "\$1" = down ] && [ -n "\${WGWARD_TEST_DOWN_DELAY:-}" ] && sleep "\$WGWARD_TEST_DOWN_DELAY"
status=0
"$bundle/wg-updown" "\$@" || status=\$?
[ "\$1" = up ] && [ -n "\${WGWARD_TEST_LOSE_LOG:-}" ] && rm -f "\$WGWARD_TEST_LOSE_LOG"
exit \$status
STANDIN
chmod +x "$tmp/bundle/wg-updown"

echo "== SIGTERM during bring-up leaves no tunnel behind"
: >"$tmp/datagrams"
WGWARD_TEST_UP_DELAY=1 start_run "$tmp/bundle/vpn-controller/wgward/wgward" early "$tmp/qarn.conf"
testbed_wait_for "$tmp/early.log" "WireGuard Start command" 10 || fail "no bring-up"
kill -TERM "$run_pid"
wait_exit "$run_pid"
[ "$run_status" = 0 ] || fail "run exited $run_status after an early SIGTERM"
has_interface && fail "$iface left after SIGTERM during bring-up"
grep -q CONNECTED: "$tmp/datagrams" && ! grep -q DISCONNECTED: "$tmp/datagrams" && fail "connected without disconnected"
[ "$(tail -n 1 "$tmp/datagrams")" = ">DISCONNECTED:" ] || fail "no disconnection reported"

echo "== terminate during another run's bring-up leaves no tunnel, no rule and no wgward"
: >"$tmp/datagrams"
WGWARD_TEST_UP_DELAY=1.5 start_run "$tmp/bundle/vpn-controller/wgward/wgward" racing "$tmp/qarn.conf"
testbed_wait_for "$tmp/racing.log" "WireGuard Start command" 10 || fail "no bring-up"
cli "$tmp/bundle/vpn-controller/wgward/wgward" -l "$tmp/terminate-racing.log" terminate || fail "terminate exited $?"
sleep 3
has_interface && fail "$iface came up after terminate"
has_rules && fail "fwmark rules left after terminate"
wait_exit "$run_pid"
[ "$run_status" = 137 ] || fail "the racing run was not killed ($run_status)"
for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/exe" 2>/dev/null)" = "$tmp/bundle/vpn-controller/wgward/wgward" ] && fail "a wgward still runs: ${proc#/proc/}"
    grep -qF "$tmp/bundle/wg-updown" "$proc/cmdline" 2>/dev/null && fail "its tunnel script still runs: ${proc#/proc/}"
done
grep -q "CONNECTED" "$tmp/datagrams" && fail "the killed run reported something"

echo "== a run started during a terminate waits for it and is left alone"
: >"$tmp/datagrams"
WGWARD_TEST_DOWN_DELAY=1.5 cli "$tmp/bundle/vpn-controller/wgward/wgward" -l "$tmp/terminate-slow.log" terminate &
slow=$!
started+=("$slow")
testbed_wait_for "$tmp/terminate-slow.log" "WireGuard Stop command" 10 || fail "terminate did not reach its tear-down"
start_run "$tmp/bundle/vpn-controller/wgward/wgward" after "$tmp/qarn.conf"
wait_exit "$slow"
[ "$run_status" = 0 ] || fail "the slow terminate exited $run_status"
testbed_wait_for "$tmp/after.log" "WireGuard Start status" 20 || fail "no bring-up after the terminate"
kill -0 "$run_pid" 2>/dev/null || fail "the run started during terminate did not survive"
has_interface || fail "no tunnel for the run started during terminate"
[ -e "$copy" ] || fail "the working copy of the run started during terminate was deleted"
cli ping -c 1 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "no ping through the tunnel"
signal_ends_run TERM 15 after

echo "== a failure after bring-up takes the tunnel down and exits 101"
WGWARD_TEST_LOSE_LOG=$tmp/lost-connection.log start_run "$tmp/bundle/vpn-controller/wgward/wgward" lost "$tmp/qarn.conf"
wait_exit "$run_pid"
[ "$run_status" = 101 ] || fail "run exited $run_status when the script log was lost"
grep -q "lost-connection.log" "$tmp/lost.log.err" || fail "no error text in the .err file"
has_interface && fail "$iface left after a failure"
cli "$wgward" -l "$tmp/terminate-end.log" terminate || fail "terminate exited $?"

echo "== terminate without a working copy says so and still succeeds"
cli "$wgward" -l "$tmp/terminate-again.log" terminate || fail "a second terminate exited $?"
grep -qx "Info: config file is not present" "$tmp/terminate-again.log" || fail "no note of the missing working copy"

echo "wgward e2e: all passed"
