#!/usr/bin/env bash
# No leak window: with the kill switch on, an OpenVPN and then a WireGuard tunnel of the test bed go
# up and down ten times each while the client keeps sending to another address; a capture on the
# client's outer interface must see no IP packet to any address but the VPN server's.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
script=${QARN_BUNDLE_DIR:?}/vpn-controller/killswitch/block-rules.sh
[[ $(id -u) == 0 ]] || { echo "needs root (network namespaces)"; exit 1; }
[[ -x $script ]] || { echo "missing $script"; exit 1; }
# shellcheck source=../testbed/lib.sh
. "$here/../testbed/lib.sh"

work=$(mktemp -d)
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null; done
    testbed_down
    rm -f /var/run/wireguard/wg-qarn-ks.sock
    rm -rf "$work"
}
testbed_up noleak || { echo "FAIL: testbed up"; exit 1; }
trap cleanup EXIT

host_netns=$(readlink /proc/self/ns/net)
run_script() { # only ever inside the test bed's client namespace
    testbed_cli bash -c \
        '[[ $(readlink /proc/self/ns/net) != "$1" ]] || { echo "refusing: host namespace" >&2; exit 99; }; shift; exec "$@"' \
        guard "$host_netns" "$script" "$@"
}
outer=veth-cli
other=$TESTBED_PUBLIC_DNS_ADDR
# IP packets to anything but the VPN server; IPv6 neighbour discovery (types 133-137) aside. The
# capture takes outgoing packets only.
leak_filter="(ip and not dst host $TESTBED_SERVER_ADDR) or (ip6 and not (icmp6 and ip6[40] >= 133 and ip6[40] <= 137))"

# Starts a capture on the outer interface into $1 and waits until it listens. Immediate mode, or
# packets still in the kernel's ring buffer are lost when the capture is stopped.
start_capture() {
    testbed_cli tcpdump -i "$outer" -Q out -n -U --immediate-mode -w "$1" >"$1.log" 2>&1 &
    capture_pid=$!
    pids+=("$capture_pid")
    testbed_wait_for "$1.log" "listening on" 5
}
stop_capture() {
    kill -TERM "$capture_pid" 2>/dev/null
    wait "$capture_pid" 2>/dev/null
}
count() { tcpdump -r "$1" -n "$2" 2>/dev/null | wc -l; }

failures=0 checks=0
check() { # description, command...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

# Control: without the kill switch the filter does see the traffic to the other address.
start_capture "$work/control.pcap" || { echo "FAIL: tcpdump did not start"; exit 1; }
testbed_cli ping -c 3 -i 0.2 -W 1 -q "$other" >/dev/null 2>&1
stop_capture
check "the capture sees traffic to $other without the kill switch" \
    test "$(count "$work/control.pcap" "$leak_filter")" -gt 0

check "kill switch on" run_script all enable killswitch "$TESTBED_SERVER_ADDR" 0.0.0.0 -1
start_capture "$work/cycles.pcap" || { echo "FAIL: tcpdump did not start"; exit 1; }
# Keeps trying the other address through all the cycles (bounded: 60 s at most).
testbed_cli ping -i 0.01 -w 60 -q "$other" >/dev/null 2>&1 &
pinger=$!
pids+=("$pinger")

# Through each tunnel the other address answers.
answered() { testbed_cli ping -c 1 -W 2 -q "$other" >/dev/null 2>&1 && through=$((through + 1)); }
testbed_ovpn_config udp "$work/client.ovpn"
ups=0 through=0
for round in $(seq 1 10); do
    log="$work/openvpn-$round.log"
    testbed_cli openvpn --config "$work/client.ovpn" --auth-user-pass "$TESTBED_OVPN_CREDENTIALS_FILE" \
        --log "$log" &
    tunnel=$!
    pids+=("$tunnel")
    if testbed_wait_for "$log" "Initialization Sequence Completed" 10; then
        ups=$((ups + 1))
        answered
    fi
    kill -TERM "$tunnel" 2>/dev/null
    for _ in $(seq 1 50); do kill -0 "$tunnel" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$tunnel" 2>/dev/null
    wait "$tunnel" 2>/dev/null
done
# The same with WireGuard (wireguard-go under wg-quick); its interface name is one the rules let
# through, and no other test uses it.
wg_conf=$work/wg-qarn-ks.conf
testbed_wg_config "$work/wg.conf"
grep -v '^DNS' "$work/wg.conf" > "$wg_conf" # the test bed's resolver stays as it is
wg_ups=0
for round in $(seq 1 10); do
    if WG_QUICK_USERSPACE_IMPLEMENTATION=wireguard-go testbed_cli wg-quick up "$wg_conf" >/dev/null 2>&1; then
        wg_ups=$((wg_ups + 1))
        answered
    fi
    testbed_cli wg-quick down "$wg_conf" >/dev/null 2>&1
done
kill "$pinger" 2>/dev/null
wait "$pinger" 2>/dev/null
stop_capture

check "the OpenVPN tunnel came up ten times" test "$ups" -eq 10
check "the WireGuard tunnel came up ten times" test "$wg_ups" -eq 10
check "the other address answered through every tunnel" test "$through" -eq 20
check "the capture saw the tunnel's packets to the server" \
    test "$(count "$work/cycles.pcap" "ip and dst host $TESTBED_SERVER_ADDR")" -gt 0
leaks=$(count "$work/cycles.pcap" "$leak_filter")
check "no packet left for any other address ($leaks seen)" test "$leaks" -eq 0
[[ $leaks -eq 0 ]] || tcpdump -r "$work/cycles.pcap" -n "$leak_filter" 2>/dev/null | head -5
check "kill switch off" run_script all disable killswitch 0.0.0.0 0.0.0.0 -1

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
