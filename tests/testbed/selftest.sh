#!/usr/bin/env bash
# Self-test of the test bed: clients of every server kind get through, the wrong password does
# not, DNS answers the build's names, and nothing is left behind, also after a failed start.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=SCRIPTDIR/lib.sh
. "$here/lib.sh"

failures=0
quiet() { "$@" >/dev/null; }
check() { # description, command...
    local what=$1; shift
    if "$@"; then echo "ok: $what"; else echo "FAIL: $what"; failures=$((failures + 1)); fi
}
cleanup() {
    local pid
    for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
    testbed_down
    [ -z "${orphan:-}" ] || "$TESTBED_SCRIPT" down "$orphan" 2>/dev/null
    rm -rf "$work"
}

testbed_up selftest || { echo "FAIL: testbed up"; exit 1; }
# Made once the test bed is up, so a failed set-up leaves no folder; this trap replaces the test bed's.
work=$(mktemp -d)
trap cleanup EXIT

# One openvpn client per server kind, each on its own device; with a credentials file, since no
# management server plays the GUI here.
kinds=(udp tcp udp-crypt tcp-crypt)
for k in "${kinds[@]}"; do
    testbed_ovpn_config "$k" "$work/$k.ovpn"
    testbed_cli timeout 20 openvpn --config "$work/$k.ovpn" --dev "tun-$k" --route-noexec \
        --auth-user-pass "$TESTBED_OVPN_CREDENTIALS_FILE" --log "$work/$k.log" &
done
printf 'qarn-tester\nwrong password\n' > "$work/wrong-credentials"
testbed_ovpn_config udp "$work/wrong.ovpn"
testbed_cli timeout 20 openvpn --config "$work/wrong.ovpn" --dev tun-wrong --auth-retry none \
    --auth-user-pass "$work/wrong-credentials" --log "$work/wrong.log" &

for k in "${kinds[@]}"; do
    check "openvpn $k connects" testbed_wait_for "$work/$k.log" "Initialization Sequence Completed" 10
done
declare -A tunnel_server=([udp]=10.8.0.1 [tcp]=10.8.1.1 [udp-crypt]=10.8.2.1 [tcp-crypt]=10.8.3.1)
for k in "${kinds[@]}"; do
    check "ping crosses the $k tunnel" quiet testbed_cli ping -q -c 1 -W 2 -I "tun-$k" "${tunnel_server[$k]}"
done
check "the server pushes two DNS servers" \
    grep -q "dhcp-option DNS $TESTBED_OVPN_UDP_TUNNEL_DNS,dhcp-option DNS $TESTBED_PUBLIC_DNS_ADDR" "$work/udp.log"
check "the server pushes an IPv6 address" grep -q "ifconfig-ipv6 fd00:8::" "$work/udp.log"
check "the wrong password is refused" testbed_wait_for "$work/wrong.log" "AUTH_FAILED" 10

answers() { testbed_cli getent ahostsv4 "$1" | awk 'NR == 1 {print $1}'; }
check "status host resolves" test "$(answers status.qarn.test)" = "$TESTBED_SERVER_ADDR"
check "any name under the leak domain resolves" test "$(answers "x$RANDOM.leak.qarn.test")" = 127.0.0.1

# WireGuard: a userspace client in the client namespace reaches the peer.
wgc=wgtc${TESTBED_ID##*-}
WG_PROCESS_FOREGROUND=1 testbed_cli wireguard-go -f "$wgc" >"$work/wgc.log" 2>&1 &
for _ in $(seq 1 50); do testbed_cli ip link show "$wgc" >/dev/null 2>&1 && break; sleep 0.1; done
testbed_wg_config "$work/wg.conf" "10.66.0.0/24"
testbed_cli wg setconf "$wgc" <(grep -v -E '^(Address|DNS) =' "$work/wg.conf")
testbed_cli ip addr add "$TESTBED_WG_CLIENT_ADDR/32" dev "$wgc"
testbed_cli ip link set "$wgc" up
testbed_cli ip route add 10.66.0.0/24 dev "$wgc"
check "ping crosses the WireGuard tunnel" quiet testbed_cli ping -q -c 1 -W 3 "$TESTBED_WG_SERVER_ADDR"

for pid in $(jobs -p); do kill "$pid" 2>/dev/null; done
wait
rm -f "/var/run/wireguard/$wgc.sock"

id=$TESTBED_ID srv=$TESTBED_SERVER_NS cli=$TESTBED_CLIENT_NS wgif=$TESTBED_WG_SERVER_IF
testbed_down
gone() {
    ! ip netns list | grep -E "^($srv|$cli)( |$)" >/dev/null && [ ! -e "/run/qarn-testbed/$id" ] &&
        [ ! -e "/etc/netns/$cli" ] && [ ! -e "/var/run/wireguard/$wgif.sock" ]
}
check "down removes namespaces, state and sockets" gone
check "down is safe a second time" "$TESTBED_SCRIPT" down "$id"
check "down is safe a second time by the env file's path" "$TESTBED_SCRIPT" down "$TESTBED_ENV"

# A start that fails half-way reports it and leaves nothing: a server key openvpn cannot read,
# a DNS answer dnsmasq refuses.
mkdir "$work/badpki"
cp "$TESTBED_PKI_DIR"/{ca.crt,server.crt,ta.key} "$work/badpki/"
echo broken > "$work/badpki/server.key"
pki=$TESTBED_PKI_DIR
for failing in "openvpn TESTBED_PKI_DIR=$work/badpki" "dnsmasq TESTBED_DNS_HOSTS=x.qarn.test=no-address"; do
    what=${failing%% *} broken="broken-$what-$$"
    check "a failed start of $what reports failure" \
        bash -c "! env TESTBED_PKI_DIR='$pki' '${failing#* }' '$TESTBED_SCRIPT' up $broken >/dev/null 2>&1"
    check "a failed start of $what leaves no namespace" bash -c "! ip netns list | grep -q 'qtb-$broken-'"
    check "a failed start of $what leaves no state" bash -c "! ls -d /run/qarn-testbed/$broken-* >/dev/null 2>&1"
done

# sweep removes a test bed whose owner has gone.
sleep 60 & owner=$!
env_file=$(TESTBED_OWNER_PID=$owner "$TESTBED_SCRIPT" up orphan | tail -n 1)
orphan=$(basename "$(dirname "$env_file")")
kill "$owner"; wait "$owner" 2>/dev/null
"$TESTBED_SCRIPT" sweep 2>/dev/null
check "sweep removes an orphaned test bed" bash -c "! ip netns list | grep -q 'qtb-$orphan-' && [ ! -e /run/qarn-testbed/$orphan ]"

[ "$failures" -eq 0 ]
