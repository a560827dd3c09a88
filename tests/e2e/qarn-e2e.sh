#!/usr/bin/env bash
# The Qarn program end to end, with no click: in the client namespace of a test bed of its own,
# beside the real daemon and the provider emulator, in a private D-Bus session whose keyring holds
# the test user's login, with "connect on start" and the kill switch on connection. It signs in
# and connects by itself over OpenVPN (a default-route change and a daemon restart each bring the
# tunnel back), then over WireGuard; SIGTERM leaves nothing behind. With the persistent kill
# switch the block and the provider's DNS stay after the quit, and clean mode takes them away.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
[ "$(id -u)" = 0 ] || { echo "needs root (network namespaces)"; exit 1; }
# shellcheck source=tests/e2e/qarnbed.sh
. "$here/qarnbed.sh"
if [ "${1:-}" != --inner ]; then
    qarnbed_run qarn-e2e "$here/qarn-e2e.sh"
    exit $?
fi

# ---- The runs, in the client namespace and the private session.
qarnbed_inner
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }
ok() { echo "ok - $*"; }

# After the quit, as the user had it before the connection.
check_left_nothing() {
    local name=$1 i file before=$failures
    [ "$quit_status" = 0 ] || fail "$name: SIGTERM ended Qarn with status $quit_status"
    client_log | grep -qF "{Application} Do quit" || fail "$name: the quit did not go through 'Do quit'"
    client_log | grep -qF "Quit guard timer event" && { fail "$name: the guard ended the run"; show_log; }
    # wgward takes its interface down as it ends, which may come just after the GUI's end.
    for ((i = 0; i < 100; i++)); do [ -z "$(tunnel_links)" ] && break; sleep 0.1; done
    [ -z "$(tunnel_links)" ] || fail "$name: a tunnel interface is left: $(tunnel_links)"
    has_table && fail "$name: the kill-switch table is left"
    cmp -s "$resolv" "$work/resolv.conf.original" || fail "$name: resolv.conf is not the original: $(cat "$resolv")"
    for file in statistics.day statistics.speed; do
        [ -s "$XDG_DATA_HOME/QARN/$file" ] || fail "$name: $file not written"
    done
    [ "$failures" = "$before" ] && ok "$name: SIGTERM ends with 0 and leaves no tunnel, no block, the original resolv.conf"
}

start_daemon || { fail "the daemon did not start: $(cat "$work/daemon.console")"; exit 1; }

# ---- OpenVPN
start_qarn openvpn killSwitch=1 wireguardUse=false || { fail "openvpn: no login or settings"; exit 1; }
if wait_connected 1 90; then
    ok "openvpn: signed in with the stored login and connected by itself"
    ip -o tuntap show | grep -q "^tun" || fail "openvpn: no tun interface while connected"
    has_table || fail "openvpn: no kill-switch table while connected"
    grep -qF "nameserver $TESTBED_OVPN_UDP_TUNNEL_DNS" "$resolv" || grep -qF "nameserver $TESTBED_OVPN_TCP_TUNNEL_DNS" "$resolv" ||
        fail "openvpn: the tunnel's DNS is not in resolv.conf: $(cat "$resolv")"

    # The default route moves to another link, a second pair to the server's namespace, and the
    # tunnel is built again over it; moving back builds it again. The new link's address comes
    # first and is absorbed (an address change does not reconnect OpenVPN).
    before=$(connected_count)
    if ip link add qarn-e2e0 type veth peer name qarn-e2e1 netns "$TESTBED_SERVER_NS" &&
        ip -n "$TESTBED_SERVER_NS" addr add 198.51.100.1/24 dev qarn-e2e1 &&
        ip -n "$TESTBED_SERVER_NS" link set qarn-e2e1 up &&
        ip addr add 198.51.100.2/24 dev qarn-e2e0 && ip link set qarn-e2e0 up; then
        sleep 7
        [ "$(count_log "{Application} Send 'reconnect' signal due to DEFAULT ROUTE")" = 0 ] ||
            fail "openvpn: an address change was taken for a route change"
        old_default=$(ip route show default | head -n 1)
        ip route replace default via 198.51.100.1 dev qarn-e2e0
        if wait_count "{Application} Send 'reconnect' signal due to DEFAULT ROUTE change" 1 30 &&
            wait_connected $((before + 1)) 90; then
            ok "openvpn: a default-route change reconnects"
        else
            fail "openvpn: no reconnect after the default-route change"
            show_log
        fi
        # Past the network analyzer's next look (every 5 s), so that it knows the new route.
        sleep 6
        # shellcheck disable=SC2086 # the route's own words
        ip route replace $old_default
        ip link del qarn-e2e0
        if wait_count "{Application} Send 'reconnect' signal due to DEFAULT ROUTE change" 2 30 &&
            wait_connected $((before + 2)) 90; then
            ok "openvpn: the route's return reconnects"
        else
            fail "openvpn: no reconnect after the default route came back"
            show_log
        fi
    else
        fail "openvpn: the second link could not be made"
    fi

    # The daemon restarts under the connected tunnel: the program starts it again, once.
    sleep 3
    stop_daemon
    start_daemon || fail "the daemon did not start again"
    # The daemon's children outlive it, and the old OpenVPN may still report over its management
    # link: only a connect logged after the program's own reconnect counts.
    if wait_count "{Application} trying to reconnect..." 1 30 &&
        wait_after "{Application} trying to reconnect..." "[CONNECTION PROCESS COMPLETED]" 90; then
        ok "openvpn: a daemon restart reconnects"
    else
        fail "openvpn: no reconnect after the daemon's restart"
        show_log
    fi
    [ "$(count_log "{Application} trying to reconnect...")" = 1 ] || fail "openvpn: more than one reconnect for one restart"
else
    fail "openvpn: did not connect by itself"
    show_log
fi
quit_qarn
check_left_nothing openvpn

# ---- WireGuard (its key registered at the emulator, whose hook makes it a peer)
start_qarn wireguard killSwitch=1 wireguardUse=true || { fail "wireguard: no login or settings"; exit 1; }
if wait_connected 1 90; then
    ok "wireguard: connected by itself"
    ip link show wg-qarn >/dev/null 2>&1 || fail "wireguard: no wg-qarn while connected"
    has_table || fail "wireguard: no kill-switch table while connected"
else
    fail "wireguard: did not connect by itself"
    show_log
fi
quit_qarn
check_left_nothing wireguard

# ---- The persistent kill switch stays after the quit, with the provider's DNS.
start_qarn persistent killSwitch=2 wireguardUse=false || { fail "persistent: no login or settings"; exit 1; }
if wait_connected 1 90; then
    quit_qarn
    [ "$quit_status" = 0 ] || fail "persistent: SIGTERM ended Qarn with status $quit_status"
    for ((i = 0; i < 100; i++)); do [ -z "$(tunnel_links)" ] && break; sleep 0.1; done
    [ -z "$(tunnel_links)" ] || fail "persistent: a tunnel interface is left: $(tunnel_links)"
    has_table || fail "persistent: the block went with the program"
    cmp -s "$resolv" "$work/resolv.conf.original" && fail "persistent: the provider's DNS went with the program"
    ok "persistent: the block and the provider's DNS stay after the quit"

    # Clean mode takes both away, and says so with its status; it builds nothing of the GUI.
    set_client_logs_apart
    clean_status=0
    QT_QPA_PLATFORM=offscreen "$program/Qarn" --clean --daemon-socket "$sock" >"$work/clean.out" 2>&1 || clean_status=$?
    [ "$clean_status" = 0 ] || fail "clean: status $clean_status: $(cat "$work/clean.out")"
    client_log | grep -qF "Got answer from DaemonProxy" && fail "clean: the program's components were built"
    has_table && fail "clean: the kill-switch table is left"
    cmp -s "$resolv" "$work/resolv.conf.original" || fail "clean: resolv.conf is not the original: $(cat "$resolv")"
    [ "$clean_status" = 0 ] && ! has_table && ok "clean: the block removed and DNS restored, status 0"
else
    fail "persistent: did not connect by itself"
    show_log
    quit_qarn
fi

stop_daemon
[ "$failures" = 0 ] || { echo "$failures failure(s)"; exit 1; }
exit 0
