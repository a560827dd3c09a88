#!/usr/bin/env bash
# The DNS script against a real systemd-resolved in a test bed's client namespace: set with save,
# lookups through the stub and the NSS module, get, restore; then dnsward's watch and leak check
# (WATCH-TEST, a gtest binary) on the same service. Checks that the host's /etc/resolv.conf and
# /run/systemd are untouched.
#
#   live.sh SCRIPT DNSWARD WATCH-TEST EMULATOR
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)

if [ "${1:-}" = --inner ]; then
    # In the client namespace, in a mount namespace of our own.
    shift
    script=$1 dnsward=$2 watch_test=$3 emulator=$4 root=$5 scratch=$6 dnsmasq_log=$7
    . "$here/lib.sh"
    emulator_pid=
    tcpdump_pid=
    openvpn_pid=
    finish() {
        local pid
        for pid in $tcpdump_pid $emulator_pid $openvpn_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
        resolved_down
    }
    trap finish EXIT
    fail() {
        echo "FAIL: $*" >&2
        tail -20 "$scratch/resolved.log" >&2
        exit 1
    }

    # The desktop's view: resolv.conf names the stub.
    printf 'nameserver 127.0.0.53\noptions edns0 trust-ad\n' > "$scratch/resolv.conf"
    mount --bind "$scratch/resolv.conf" /etc/resolv.conf
    resolved_up "$root" "$scratch"
    ctl=$QARN_RESOLVECTL
    export QARN_RESOLV_SAVED="$scratch/state/resolv.conf.saved" QARN_DNS_LOG="$scratch/dnsward.log"
    old=172.30.0.1 new=198.18.0.53

    # What a network manager would have set on the network's link.
    "$ctl" dns veth-cli "$old"
    "$ctl" domain veth-cli lan.test
    # The service takes a link's servers into use once it has seen the link's addresses.
    for _ in $(seq 1 50); do
        "$ctl" status veth-cli | grep -q "Current Scopes: DNS" && break
        sleep 0.1
    done
    before_dns=$("$ctl" dns veth-cli)
    before_domain=$("$ctl" domain veth-cli)
    [ "$("$script" get)" = "$old" ] || fail "get before set: $("$script" get)"

    # lookup NSS-ORDER NAME: one lookup by a fresh process, through nss-resolve or the stub.
    lookup() {
        printf 'passwd: files\ngroup: files\nhosts: %s\n' "$1" > "$scratch/nsswitch.conf"
        LD_LIBRARY_PATH="$RESOLVED_LIBS" getent hosts "$2" >/dev/null || fail "no answer for $2 ($1)"
    }
    tcpdump -i veth-cli -nn -l 'port 53' > "$scratch/capture" 2> "$scratch/tcpdump.log" &
    tcpdump_pid=$!
    for _ in $(seq 1 50); do grep -q "listening on" "$scratch/tcpdump.log" && break; sleep 0.1; done
    lookup resolve before-nss.qarn.test

    "$dnsward" --log "$scratch/dnsward.log" set --save --dns "$new" || fail "dnsward set: $(cat "$scratch/dnsward.log")"
    grep -q "set: DNS back end systemd-resolved" "$scratch/dnsward.log" || fail "the choice was not logged"
    [ "$("$ctl" dns veth-cli)" = "Link 2 (veth-cli): $new" ] || fail "link servers: $("$ctl" dns veth-cli)"
    [ "$("$ctl" domain veth-cli)" = "Link 2 (veth-cli): lan.test ~." ] ||
        fail "link domains: $("$ctl" domain veth-cli)"
    [ "$("$script" get)" = "$new" ] || fail "get after set: $("$script" get)"
    grep -qx "nameserver $new" /run/systemd/resolve/resolv.conf || fail "the service's resolv.conf misses $new"

    lookup resolve after-nss.qarn.test
    lookup dns after-stub.qarn.test
    sleep 0.5
    kill "$tcpdump_pid"; wait "$tcpdump_pid" 2>/dev/null || true; tcpdump_pid=
    # Each name reached the test bed's DNS server, and went to the new address only.
    for name in before-nss after-nss after-stub; do
        grep -q "query\[A\] $name.qarn.test" "$dnsmasq_log" || fail "$name never reached the DNS server"
    done
    grep -q "> $old.53: .* A? before-nss.qarn.test" "$scratch/capture" || fail "the capture missed the first lookup"
    for name in after-nss.qarn.test after-stub.qarn.test; do
        grep -q "> $new.53: .* $name" "$scratch/capture" || fail "$name did not go to $new"
        if grep -q "> $old.53: .* $name" "$scratch/capture"; then fail "$name went to $old"; fi
    done

    # A service of another network namespace is never changed: resolvectl would name other links.
    if unshare --net "$script" set "$old" 2>/dev/null; then fail "set from another network namespace"; fi
    [ "$("$ctl" dns veth-cli)" = "Link 2 (veth-cli): $new" ] || fail "a set from another namespace changed the link"

    # A second save keeps the original, not our own servers.
    "$script" save || fail "second save"
    grep -q "$new" "$scratch/state/resolved.saved" && fail "the save took our own servers"

    "$dnsward" --log "$scratch/dnsward.log" restore || fail "dnsward restore"
    [ "$("$ctl" dns veth-cli)" = "$before_dns" ] || fail "restored servers: $("$ctl" dns veth-cli)"
    [ "$("$ctl" domain veth-cli)" = "$before_domain" ] || fail "restored domains: $("$ctl" domain veth-cli)"
    out=$("$script" restore 2>&1) || fail "restore with nothing saved failed: $out"
    [[ $out == *"no saved DNS settings"* ]] || fail "restore with nothing saved said: $out"

    # get prints addresses as the user gives them: IPv6 in its shortest form, without a port.
    "$ctl" dns veth-cli 2001:db8:0:0:1::53 "[fd00::1]:5353" "$old"
    [ "$("$script" get)" = "2001:db8::1:0:0:53,fd00::1,$old" ] || fail "get of IPv6 servers: $("$script" get)"
    "$ctl" dns veth-cli "$old"

    # The service is found on the bus also when resolv.conf is a file of its own: both change.
    printf 'search lan.test\nnameserver %s\n' "$old" > "$scratch/resolv.conf"
    "$script" save && "$script" set "$new" || fail "save and set with a file of its own"
    grep -q "set: DNS back end systemd-resolved (the service answers on the system bus" "$QARN_DNS_LOG" ||
        fail "the bus was not asked: $(tail -1 "$QARN_DNS_LOG")"
    [ "$(cat "$scratch/resolv.conf")" = "# Qarn: DNS servers set by dnsward"$'\n'"search lan.test"$'\n'"nameserver $new" ] ||
        fail "the file: $(cat "$scratch/resolv.conf")"
    [ "$("$script" get)" = "$new" ] || fail "get with a file of its own: $("$script" get)"
    "$script" restore || fail "restore with a file of its own"
    [ "$(cat "$scratch/resolv.conf")" = "search lan.test"$'\n'"nameserver $old" ] || fail "the file after restore"
    printf 'nameserver 127.0.0.53\noptions edns0 trust-ad\n' > "$scratch/resolv.conf"

    if [ -n "$watch_test" ]; then
        # The emulator answers the leak check's probes, whose names the test bed's DNS server
        # sends to 127.0.0.1.
        "$emulator" --idle-timeout 300 > "$scratch/emulator.log" 2>&1 &
        emulator_pid=$!
        for _ in $(seq 1 100); do grep -q "listening" "$scratch/emulator.log" && break; sleep 0.05; done
        QARN_TEST_OLD_DNS=$old QARN_TEST_NEW_DNS=$new QARN_DNSWARD="$dnsward" QARN_DNS_SCRIPT="$script" \
            "$watch_test" || fail "the watch on systemd-resolved"
    fi
    # The tunnel comes up after the servers were set: they must move onto it, since the service
    # asks a link's servers only through that link.
    tunnel_dns=10.8.0.1
    "$ctl" dns veth-cli "$old"
    "$ctl" domain veth-cli lan.test
    "$script" save && "$script" set "$tunnel_dns" || fail "set before the tunnel"
    [ "$("$ctl" dns veth-cli)" = "Link 2 (veth-cli): $tunnel_dns" ] || fail "before the tunnel: $("$ctl" dns)"
    openvpn --config "$QARN_TEST_OVPN_CONFIG" --auth-user-pass "$QARN_TEST_OVPN_CREDENTIALS" \
        --log "$scratch/openvpn.log" >/dev/null 2>&1 &
    openvpn_pid=$!
    for _ in $(seq 1 100); do grep -q "Initialization Sequence Completed" "$scratch/openvpn.log" 2>/dev/null && break; sleep 0.1; done
    grep -q "Initialization Sequence Completed" "$scratch/openvpn.log" || fail "no tunnel: $(cat "$scratch/openvpn.log")"
    [ -z "$("$script" get)" ] || fail "get did not show the servers stranded on the network's link: $("$script" get)"
    "$script" set "$tunnel_dns" || fail "set with the tunnel up"
    [ "$("$ctl" dns veth-cli)" = "Link 2 (veth-cli):" ] || fail "the network's link kept servers: $("$ctl" dns)"
    "$ctl" dns | grep -qx "Link [0-9]* (tun0): $tunnel_dns" || fail "the tunnel has no servers: $("$ctl" dns)"
    [ "$("$script" get)" = "$tunnel_dns" ] || fail "get with the tunnel up: $("$script" get)"
    tcpdump -i any -nn -l 'port 53' > "$scratch/capture-tunnel" 2> "$scratch/tcpdump.log" &
    tcpdump_pid=$!
    for _ in $(seq 1 50); do grep -q "listening on" "$scratch/tcpdump.log" && break; sleep 0.1; done
    lookup dns in-tunnel.qarn.test
    sleep 0.5
    kill "$tcpdump_pid"; wait "$tcpdump_pid" 2>/dev/null || true; tcpdump_pid=
    grep -q "tun0 .* > $tunnel_dns.53: .* in-tunnel.qarn.test" "$scratch/capture-tunnel" || fail "the lookup did not use the tunnel"
    if grep -q "veth-cli .* > $tunnel_dns.53: .* in-tunnel" "$scratch/capture-tunnel"; then fail "the lookup left outside the tunnel"; fi
    "$script" restore || fail "restore after the tunnel"
    [ "$("$ctl" dns veth-cli)" = "Link 2 (veth-cli): $old" ] || fail "restored after the tunnel: $("$ctl" dns)"
    kill "$openvpn_pid"; wait "$openvpn_pid" 2>/dev/null || true

    echo "live: all cases passed"
    exit 0
fi

script=$1 dnsward=$2 watch_test=${3:-} emulator=${4:-}
. "$QARN_SOURCE_DIR/tests/testbed/lib.sh"
host_resolv=$(sha256sum /etc/resolv.conf; ls -la --time-style=full-iso /etc/resolv.conf)
# What the service or its bus would leave on the host if they escaped their namespace.
host_run=$(ls -d /run/systemd/resolve /run/dbus/system_bus_socket 2>&1 || true)
root=$("$here/fetch.sh" "$QARN_BUILD_DIR/resolved")
scratch=$(mktemp -d /tmp/dns-resolved.XXXXXX)
chmod 0755 "$scratch"
finish() {
    testbed_down
    rm -rf "$scratch"
}
trap finish EXIT
testbed_up resolved >/dev/null
trap finish EXIT
testbed_ovpn_config udp "$scratch/client.ovpn"
export QARN_TEST_OVPN_CONFIG="$scratch/client.ovpn" QARN_TEST_OVPN_CREDENTIALS="$TESTBED_OVPN_CREDENTIALS_FILE"
status=0
testbed_cli unshare --mount --propagation private "$0" --inner "$script" "$dnsward" "$watch_test" "$emulator" \
    "$root" "$scratch" "$TESTBED_DIR/dnsmasq.log" || status=$?
if [ "$host_resolv" != "$(sha256sum /etc/resolv.conf; ls -la --time-style=full-iso /etc/resolv.conf)" ]; then
    echo "FAIL: the host's /etc/resolv.conf changed" >&2
    status=1
fi
if [ "$host_run" != "$(ls -d /run/systemd/resolve /run/dbus/system_bus_socket 2>&1 || true)" ]; then
    echo "FAIL: the host's /run/systemd or /run/dbus changed" >&2
    status=1
fi
exit "$status"
