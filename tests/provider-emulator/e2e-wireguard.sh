#!/usr/bin/env bash
# End to end in the test bed: the emulator serves a catalogue the test bed wrote, and a WireGuard key
# registered through it becomes a peer of the test bed's server (by the key hook) and handshakes.
#   e2e-wireguard.sh EMULATOR
set -euo pipefail
emulator=${1:?usage: e2e-wireguard.sh EMULATOR}
. "${QARN_SOURCE_DIR:?}/tests/testbed/lib.sh"

scratch=
emulator_pid=
wg_pid=
cleanup() {
    [ -z "$wg_pid" ] || { kill "$wg_pid" 2>/dev/null || true; wait "$wg_pid" 2>/dev/null || true; }
    [ -z "$emulator_pid" ] || { kill "$emulator_pid" 2>/dev/null || true; wait "$emulator_pid" 2>/dev/null || true; }
    testbed_down
    [ -z "$scratch" ] || rm -rf "$scratch"
}
fail() { echo "e2e-wireguard: $*" >&2; cat "$scratch/emulator.log" >&2 || true; exit 1; }

testbed_up emu-wg
# Made once the test bed is up, so a failed set-up leaves no folder; this trap replaces the test bed's.
scratch=$(mktemp -d)
trap cleanup EXIT

# The catalogue as the test bed writes it: its real server address and WireGuard public key.
cat > "$scratch/catalogue.json" <<JSON
{"success":true,"datacenters":[{"ping_address":"$TESTBED_SERVER_ADDR","slug":"se-tb","city":"Testbed","country":"SE","country_name":"Sweden","pools":["tb.qarn.test"],"servers":[{"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb.qarn.test","name":"TB1 - Testbed","load":1,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]}]}
JSON
# The hook runs in the client namespace, where the emulator runs, and changes the server's peers.
testbed_key_hook "$scratch/hook.sh" "$scratch/hook.log"

# Port 18443 of the client namespace's own loopback, as the development build names it.
testbed_cli "$emulator" --catalogue "$scratch/catalogue.json" --key-hook "$scratch/hook.sh" \
    --tunnel-ipv4 10.66.0.0/24 --tunnel-first 10 --idle-timeout 120 > "$scratch/emulator.log" 2>&1 &
emulator_pid=$!
testbed_wait_for "$scratch/emulator.log" "listening" 10 || fail "the emulator did not start"

api() { testbed_cli curl -sS --max-time 10 --cacert "$QARN_BUILD_DIR/pki/ca.crt" "$@"; }

entry=$(api https://localhost:18443/v2/api/client/entry)
[ "$entry" = "$(cat "$scratch/catalogue.json")" ] || fail "the server list is not the test bed's catalogue: $entry"

(umask 077; wg genkey > "$scratch/client.key")
pub=$(wg pubkey < "$scratch/client.key")
reply=$(api -w '\n%{http_code}' https://localhost:18443/v4/api/keys --data-urlencode "username=$TESTBED_OVPN_USER" \
    --data-urlencode "password=$TESTBED_OVPN_PASSWORD" --data-urlencode "previous_key=" --data-urlencode "new_key=$pub")
[ "$(tail -n 1 <<<"$reply")" = 201 ] || fail "registration: $reply"
ipv4=$(sed -n 's/.*"ipv4":"\([^"]*\)".*/\1/p' <<<"$reply")
ipv6=$(sed -n 's/.*"ipv6":"\([^"]*\)".*/\1/p' <<<"$reply")
[[ "$ipv4" =~ ^10\.66\.0\.[0-9]+/32$ ]] || fail "unexpected tunnel address: $reply"
testbed_srv wg show "$TESTBED_WG_SERVER_IF" allowed-ips | grep -qF "$pub	$ipv4" || fail "the key is no peer of the server"

# A WireGuard client with the registered key and address handshakes with the server.
ifname="wge$(printf '%04x%04x' "$RANDOM" "$RANDOM")"
WG_PROCESS_FOREGROUND=1 testbed_cli wireguard-go -f "$ifname" < /dev/null > "$scratch/wg.log" 2>&1 &
wg_pid=$!
for _ in $(seq 1 50); do
    [ -S "/var/run/wireguard/$ifname.sock" ] && break
    sleep 0.1
done
[ -S "/var/run/wireguard/$ifname.sock" ] || fail "wireguard-go did not come up: $(cat "$scratch/wg.log")"
testbed_cli wg set "$ifname" private-key "$scratch/client.key" peer "$TESTBED_WG_SERVER_PUBKEY" \
    endpoint "$TESTBED_WG_ENDPOINT" allowed-ips "$TESTBED_WG_SERVER_ADDR/32"
ip -n "$TESTBED_CLIENT_NS" addr add "$ipv4" dev "$ifname"
ip -n "$TESTBED_CLIENT_NS" link set "$ifname" up
ip -n "$TESTBED_CLIENT_NS" route add "$TESTBED_WG_SERVER_ADDR/32" dev "$ifname"
pinged=
for _ in $(seq 1 5); do
    testbed_cli ping -c 1 -W 2 "$TESTBED_WG_SERVER_ADDR" > /dev/null 2>&1 && { pinged=1; break; }
done
[ -n "$pinged" ] || fail "no answer through the tunnel"
handshake=$(testbed_srv wg show "$TESTBED_WG_SERVER_IF" latest-handshakes | awk -v k="$pub" '$1 == k {print $2}')
[ -n "$handshake" ] && [ "$handshake" -gt 0 ] || fail "no handshake of the registered key"

# Removal takes the peer away again.
reply=$(api -X DELETE -w '\n%{http_code}' https://localhost:18443/v4/api/keys --data-urlencode "username=$TESTBED_OVPN_USER" \
    --data-urlencode "password=$TESTBED_OVPN_PASSWORD" --data-urlencode "key=$pub")
[ "$(tail -n 1 <<<"$reply")" = 200 ] || fail "removal: $reply"
if testbed_srv wg show "$TESTBED_WG_SERVER_IF" peers | grep -qxF "$pub"; then fail "the removed key is still a peer"; fi
[ "$(cat "$scratch/hook.log")" = "add $pub $ipv4 $ipv6
remove $pub $ipv4 $ipv6" ] || fail "hook calls: $(cat "$scratch/hook.log")"
echo "e2e-wireguard: registered key $pub handshook as $ipv4, removed again"
