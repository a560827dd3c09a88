#!/usr/bin/env bash
# Runs the kill-switch script inside two network namespaces of its own and checks what passes.
#
# Layout: client "eth0" 10.203.0.10 (fd03::10) <-> server 10.203.0.1, .2, .3 (fd03::1), and a
# second veth pair whose client end is named "tun0" (10.204.0.10 <-> 10.204.0.1) standing in for
# the tunnel. The script is only ever run in the client namespace: run_script refuses otherwise.
set -euo pipefail

script=${QARN_BUNDLE_DIR:?}/vpn-controller/killswitch/block-rules.sh
[[ $(id -u) == 0 ]] || { echo "needs root (network namespaces)"; exit 1; }
[[ -x $script ]] || { echo "missing $script"; exit 1; }

client=qks-c-$$ server=qks-s-$$
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    ip netns del "$client" 2>/dev/null || true
    ip netns del "$server" 2>/dev/null || true
}
trap cleanup EXIT

failures=0 checks=0
check() { # description, then the command that must succeed
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}

host_netns=$(readlink /proc/self/ns/net)
# Runs the script in the client namespace, never in the one this test started in.
run_script() {
    ip netns exec "$client" bash -c \
        '[[ $(readlink /proc/self/ns/net) != "$1" ]] || { echo "refusing: host namespace" >&2; exit 99; }; shift; exec "$@"' \
        guard "$host_netns" "$script" "$@"
}
in_client() { ip netns exec "$client" "$@"; }
in_server() { ip netns exec "$server" "$@"; }
reachable() { in_client ping -c 1 -W 1 -q "$@" >/dev/null 2>&1; }
unreachable() { ! reachable "$@"; }
status_is() { # expected status, then the script's arguments
    local want=$1 got=0; shift
    run_script "$@" >/dev/null 2>&1 || got=$?
    [[ $got == "$want" ]] || { echo "  '$*' gave $got, expected $want"; return 1; }
}

ip netns add "$client"
ip netns add "$server"
ip link add qks-eth0-$$ type veth peer name qks-peer0-$$
ip link set qks-eth0-$$ netns "$client" name eth0
ip link set qks-peer0-$$ netns "$server" name eth0
ip link add qks-tun0-$$ type veth peer name qks-peer1-$$
ip link set qks-tun0-$$ netns "$client" name tun0
ip link set qks-peer1-$$ netns "$server" name tun-peer
in_client ip link set lo up
in_server ip link set lo up
in_client ip addr add 10.203.0.10/24 dev eth0
in_client ip addr add fd03::10/64 dev eth0 nodad
in_client ip link set eth0 up
in_client ip addr add 10.204.0.10/24 dev tun0
in_client ip link set tun0 up
for address in 10.203.0.1 10.203.0.2 10.203.0.3; do in_server ip addr add $address/24 dev eth0; done
in_server ip addr add fd03::1/64 dev eth0 nodad
in_server ip link set eth0 up
in_server ip addr add 10.204.0.1/24 dev tun-peer
in_server ip link set tun-peer up

check "the fixture answers before any rule" reachable 10.203.0.2

# A ruleset of someone else's that must come through untouched.
in_client nft -f - <<'EOF'
table inet other_tool {
    chain output { type filter hook output priority 0; policy accept; tcp dport 9 accept; }
}
EOF
before=$(in_client nft list ruleset)

check "enable exits 0" status_is 0 all enable killswitch 10.203.0.1 0.0.0.0 -1
check "the allowed server is reachable" reachable 10.203.0.1
check "another address is blocked" unreachable 10.203.0.2
check "the tunnel interface passes" reachable 10.204.0.1
check "loopback passes" reachable 127.0.0.1
check "IPv6 is blocked with scope all" unreachable -6 fd03::1
first=$(in_client nft list ruleset)
check "enable again exits 0" status_is 0 all enable killswitch 10.203.0.1 0.0.0.0 -1
check "enabling twice gives the same rules" test "$first" == "$(in_client nft list ruleset)"

# Switching servers while packets to the old server, and to one never allowed, keep coming:
# the server side counts what reaches it from the client, which is only ever the allowed set.
in_server nft -f - <<'EOF'
table inet probe {
    chain input {
        type filter hook input priority 0; policy accept;
        ip saddr 10.203.0.10 ip daddr 10.203.0.2 counter name never
    }
    counter never { }
}
EOF
in_client ping -i 0.002 -w 4 -q 10.203.0.2 >/dev/null 2>&1 &
pids+=($!)
for round in $(seq 1 20); do
    if ((round % 2)); then servers=10.203.0.3; else servers=10.203.0.1; fi
    run_script all enable killswitch "$servers" 0.0.0.0 -1
done
check "no packet to a blocked address got out while switching" \
    bash -c "ip netns exec $server nft list counter inet probe never | grep -q 'packets 0 '"
check "after the switch the new server is reachable" reachable 10.203.0.1
run_script all enable killswitch 10.203.0.3:10.203.0.2 0.0.0.0 -1
check "the first listed server is reachable" reachable 10.203.0.3
check "the second listed server is reachable" reachable 10.203.0.2
check "the previous server is blocked now" unreachable 10.203.0.1

check "ipv6 disable releases IPv6 alone" status_is 0 ipv6 disable killswitch 0.0.0.0 0.0.0.0 -1
check "  IPv6 passes" reachable -6 fd03::1
check "  IPv4 stays blocked" unreachable 10.203.0.1
check "  the allowed servers are kept" reachable 10.203.0.3
check "update replaces the servers" status_is 0 update enable killswitch 10.203.0.1 0.0.0.0 -1
check "  the new server passes" reachable 10.203.0.1
check "  the old one is blocked" unreachable 10.203.0.3
check "  IPv6 stays released" reachable -6 fd03::1

check "disable exits 0" status_is 0 all disable killswitch 0.0.0.0 0.0.0.0 -1
check "disable leaves the ruleset as it was" test "$before" == "$(in_client nft list ruleset)"
check "everything passes again" reachable 10.203.0.2
check "disable again exits 0" status_is 0 all disable killswitch 0.0.0.0 0.0.0.0 -1
check "ipv4 scope leaves IPv6 alone" status_is 0 ipv4 enable all 0.0.0.0 0.0.0.0 -1
check "  IPv6 passes" reachable -6 fd03::1
check "  IPv4 is blocked, no server allowed" unreachable 10.203.0.1
check "persistent applies the same rules" status_is 0 all persistent killswitch 10.203.0.1
check "  the server passes" reachable 10.203.0.1
check "  IPv6 is blocked" unreachable -6 fd03::1
run_script all disable all 0.0.0.0 0.0.0.0 -1

# Exit status of every other form: bad arguments are 2 and change nothing; update needs rules.
while read -r want args; do
    # shellcheck disable=SC2086
    check "status $want for: $args" status_is "$want" $args
done <<'EOF'
4 update enable killswitch 10.203.0.1 0.0.0.0 -1
2 update disable killswitch 0.0.0.0 0.0.0.0 -1
2 mode persistent killswitch 0.0.0.0 0.0.0.0 -1
2 all unknown killswitch 0.0.0.0 0.0.0.0 -1
2 all enable other 0.0.0.0 0.0.0.0 -1
2 all enable killswitch
2 all enable killswitch 10.203.0.1 0.0.0.0 -1 extra
2 all enable killswitch 10.203.0.256 0.0.0.0 -1
2 all enable killswitch 10.203.0.01 0.0.0.0 -1
2 all enable killswitch 10.203.0.1: 0.0.0.0 -1
2 all enable killswitch 10.203.0.1::10.203.0.2 0.0.0.0 -1
2 all enable killswitch 10.203.0.1;reboot 0.0.0.0 -1
2 all enable killswitch fd03::1 0.0.0.0 -1
2 all enable killswitch 10.203.0.1 0.0.0.0 443
EOF
check "a refused request changed nothing" test "$before" == "$(in_client nft list ruleset)"

echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
