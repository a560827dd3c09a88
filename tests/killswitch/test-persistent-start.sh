#!/usr/bin/env bash
# Persistent kill switch: with the marker in its log folder, a daemon started fresh in the test
# bed's client namespace applies the kill switch (the real script) and the provider's DNS servers
# (the real dnsward) by itself, before any client has connected.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
bundle=${QARN_BUNDLE_DIR:?}
[[ $(id -u) == 0 ]] || { echo "needs root (network namespaces)"; exit 1; }
for f in qarn-daemon vpn-controller/killswitch/block-rules.sh vpn-controller/dnsward/dnsward; do
    [[ -x $bundle/$f ]] || { echo "missing $bundle/$f"; exit 1; }
done
# shellcheck source=../testbed/lib.sh
. "$here/../testbed/lib.sh"

work=$(mktemp -d)
chmod 0755 "$work"
daemon_pid=
cleanup() {
    if [[ -n $daemon_pid ]]; then
        kill -TERM "$daemon_pid" 2>/dev/null
        for _ in $(seq 1 50); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$daemon_pid" 2>/dev/null
        wait "$daemon_pid" 2>/dev/null
    fi
    testbed_down
    rm -rf "$work"
}
testbed_up persist || { echo "FAIL: testbed up"; exit 1; }
trap cleanup EXIT

failures=0 checks=0
check() { # description, command...
    local what=$1; shift
    checks=$((checks + 1))
    if "$@"; then echo "ok - $what"; else echo "FAIL - $what"; failures=$((failures + 1)); fi
}
wait_until() { # bounded: 10 s
    local i
    for i in $(seq 1 100); do "$@" && return 0; sleep 0.1; done
    return 1
}

# A program folder of the daemon's own, with the real script and DNS tool beside it.
program=$work/program
mkdir -p "$program/vpn-controller/killswitch" "$program/vpn-controller/dnsward" "$work/log"
cp "$bundle/qarn-daemon" "$program/"
cp "$bundle/vpn-controller/killswitch/block-rules.sh" "$program/vpn-controller/killswitch/"
cp -a "$bundle/vpn-controller/dnsward/." "$program/vpn-controller/dnsward/"
: > "$work/log/killswitch.persistent"
resolv=/etc/netns/$TESTBED_CLIENT_NS/resolv.conf
first_dns=${QARN_PROVIDER_DNS_FIRST:-10.8.0.1}

testbed_cli "$program/qarn-daemon" --log-dir "$work/log" --socket "$work/qarn.sock" \
    >"$work/console.txt" 2>&1 &
daemon_pid=$!

table_present() { testbed_cli nft list table inet qarn_killswitch >/dev/null 2>&1; }
dns_set() { grep -q "^nameserver $first_dns" "$resolv"; }
check "the kill switch is applied without a client" wait_until table_present
check "the provider's DNS servers are set without a client" wait_until dns_set
quiet() { "$@" >/dev/null 2>&1; }
check "the VPN server is reachable" quiet testbed_cli ping -c 1 -W 1 -q "$TESTBED_SERVER_ADDR"
check "another test-bed address is not" bash -c "! ip netns exec $TESTBED_CLIENT_NS ping -c 1 -W 1 -q $TESTBED_PUBLIC_DNS_ADDR >/dev/null"
check "the daemon ran its own lines 100000 and 100001" \
    bash -c "cat '$work'/log/*.qarn-daemon.log | grep -q '100000,firewall all enable killswitch' &&
             cat '$work'/log/*.qarn-daemon.log | grep -q '100001,setdns set --dns'"
check "the marker stays" test -e "$work/log/killswitch.persistent"

if ((failures)); then
    echo "--- daemon console"; tail -20 "$work/console.txt"
    echo "--- daemon log"; tail -30 "$work"/log/*.qarn-daemon.log 2>/dev/null
fi
echo "$((checks - failures)) passed, $failures failed"
((failures == 0))
