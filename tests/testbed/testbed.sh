#!/usr/bin/env bash
# The namespace test bed: a "server" and a "client" network namespace joined by a veth pair, with
# real OpenVPN servers, a WireGuard peer and a DNS server on the server side.
#
#   testbed.sh up [NAME]      make one; prints the path of its env file as the last line
#   testbed.sh down ID|ENV    remove everything it made (safe to run twice, and on a half-made one)
#   testbed.sh sweep          remove every test bed whose owner process has gone (up does it too)
#   testbed.sh list           the test beds that are up
#   testbed.sh openvpn ID|ENV SERVER stop|start
#                             stop (SIGTERM, bounded) or start again one openvpn server: udp, tcp,
#                             udpcrypt or tcpcrypt
#
# Environment: QARN_BUILD_DIR (the development PKI is $QARN_BUILD_DIR/pki), or TESTBED_PKI_DIR;
# TESTBED_OWNER_PID (the process whose death makes a test bed stale for sweep; default: the caller);
# TESTBED_DNS_HOSTS ("name=address ..." extra DNS answers); for the UDP servers
# TESTBED_OVPN_UDP_KEEPALIVE ("PING RESTART", default "10 60") and TESTBED_OVPN_UDP_EXIT_NOTIFY
# (N: explicit-exit-notify N, so clients hear of a stop at once; default none). See README.md.
set -euo pipefail

TESTBED_STATE_ROOT=${TESTBED_STATE_ROOT:-/run/qarn-testbed}

# Fixed addressing: every test bed has its own namespaces, so these never meet the host's.
SERVER_ADDR=172.30.0.1
CLIENT_ADDR=172.30.0.2
PREFIX=24
DNS_ADDR=172.30.0.1          # the client's resolver before any tunnel
PUBLIC_DNS_ADDR=198.18.0.53  # a second "internet" resolver on the server's loopback
WG_SERVER_ADDR=10.66.0.1
WG_CLIENT_ADDR=10.66.0.2
WG_PORT=51820
OVPN_USER=qarn-tester
# Holds a single quote, a double quote, a backslash and a blank on purpose.
OVPN_PASSWORD="te st'pa\\ss\"word"

die() { echo "testbed: $*" >&2; exit 1; }
log() { echo "testbed: $*" >&2; }

# Ends every process inside a namespace: the namespace is ours alone, so all of them are ours.
kill_netns_processes() {
    local ns=$1 pids i
    for i in 1 2 3 4 5 6 7 8 9 10; do
        mapfile -t pids < <(ip netns pids "$ns" 2>/dev/null || true)
        [ "${#pids[@]}" -gt 0 ] || return 0
        if [ "$i" -lt 6 ]; then kill -TERM "${pids[@]}" 2>/dev/null || true; else kill -KILL "${pids[@]}" 2>/dev/null || true; fi
        sleep 0.2
    done
}

# Whether namespace NAME exists. grep reads the whole list: with -q it may end the pipe early, and
# pipefail then takes the writer's SIGPIPE (a list of a few hundred namespaces) for "absent".
netns_exists() { ip netns list | awk '{print $1}' | grep -xF -- "$1" >/dev/null; }

cmd_down() {
    local arg=${1:?usage: testbed.sh down ID|ENVFILE} dir id
    # Only ever a folder below the state root, whatever the argument names. An env file's path
    # names its test bed also when a first down has removed it.
    case "$arg" in */*) id=$(basename "$(dirname "$arg")") ;; *) id=$arg ;; esac
    case "$id" in ''|.|..|*/*|*[!A-Za-z0-9-]*) die "bad test bed id '$id'";; esac
    dir="$TESTBED_STATE_ROOT/$id"
    local ns
    for ns in "qtb-$id-srv" "qtb-$id-cli"; do
        if netns_exists "$ns"; then
            kill_netns_processes "$ns"
            ip netns del "$ns" 2>/dev/null || true
        fi
        rm -rf "/etc/netns/$ns"
        rmdir /etc/netns 2>/dev/null || true
    done
    if [ -f "$dir/wg.ifname" ]; then
        rm -f "/var/run/wireguard/$(cat "$dir/wg.ifname").sock"
    fi
    rm -rf "$dir"
}

cmd_sweep() {
    local d owner
    [ -d "$TESTBED_STATE_ROOT" ] || return 0
    for d in "$TESTBED_STATE_ROOT"/*/; do
        [ -d "$d" ] || continue
        # One that is being made has no owner yet; give it a minute.
        if [ ! -s "$d/owner.pid" ] && [ -n "$(find "$d" -maxdepth 0 -newermt '-60 seconds')" ]; then
            continue
        fi
        owner=$(cat "$d/owner.pid" 2>/dev/null || echo 0)
        if [ "$owner" = 0 ] || ! kill -0 "$owner" 2>/dev/null; then
            log "sweeping stale $(basename "$d")"
            cmd_down "$(basename "$d")"
        fi
    done
}

cmd_list() {
    [ -d "$TESTBED_STATE_ROOT" ] || return 0
    ls -1 "$TESTBED_STATE_ROOT"
}

# Waits (bounded) until FILE holds TEXT, while process PID lives.
wait_for_line() {
    local file=$1 text=$2 what=$3 pid=$4 i
    for i in $(seq 1 100); do
        grep -qF "$text" "$file" 2>/dev/null && return 0
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    log "$what did not come up; its log:"; cat "$file" >&2 2>/dev/null || true
    return 1
}

write_verify_script() {
    local file=$1
    # The expected credentials live in a file beside the script, so no quoting is involved.
    printf '%s\n%s\n' "$OVPN_USER" "$OVPN_PASSWORD" > "$dir/expected-credentials"
    chmod 0600 "$dir/expected-credentials"
    cat > "$file" <<EOF
#!/bin/bash
# openvpn's auth-user-pass-verify via-file: \$1 holds the user name and the password, a line each.
cmp -s "\$1" "$dir/expected-credentials"
EOF
    chmod 0700 "$file"
}

# One openvpn server: NAME PROTO PORT SUBNET-THIRD-OCTET tls-auth|tls-crypt
start_openvpn_server() {
    local name=$1 proto=$2 port=$3 octet=$4 keymode=$5 conf="$dir/openvpn-$1.conf"
    local keyline keepalive="10 60" exitnotify=
    if [ "$keymode" = tls-crypt ]; then keyline="tls-crypt $pki/ta.key"; else keyline="tls-auth $pki/ta.key 0"; fi
    if [ "$proto" = udp4 ]; then
        keepalive=$udp_keepalive
        [ -z "$udp_exit_notify" ] || exitnotify="explicit-exit-notify $udp_exit_notify"
    fi
    cat > "$conf" <<EOF
mode server
tls-server
dev tun-$name
dev-type tun
topology subnet
proto $proto
port $port
server 10.8.$octet.0 255.255.255.0
server-ipv6 fd00:8:$octet::/64
ca $pki/ca.crt
cert $pki/server.crt
key $pki/server.key
dh none
$keyline
data-ciphers CHACHA20-POLY1305:AES-256-GCM:AES-128-GCM
compress
verify-client-cert none
username-as-common-name
duplicate-cn
script-security 2
auth-user-pass-verify $dir/verify.sh via-file
push "redirect-gateway def1"
push "dhcp-option DNS 10.8.$octet.1"
push "dhcp-option DNS $PUBLIC_DNS_ADDR"
keepalive $keepalive
$exitnotify
verb 3
EOF
    launch_openvpn_server "$name"
}

launch_openvpn_server() {
    local name=$1 conf="$dir/openvpn-$1.conf"
    ip netns exec "$srv" openvpn --config "$conf" --log "$dir/openvpn-$name.log" \
        --writepid "$dir/openvpn-$name.pid" </dev/null >/dev/null 2>&1 &
    echo "$!" > "$dir/openvpn-$name.launcher"
}

start_dnsmasq() {
    local extra=() args=() e
    read -r -a extra <<<"${TESTBED_DNS_HOSTS:-}"
    local entries=(
        "status.qarn.test=$SERVER_ADDR"
        "qarn.test=127.0.0.1"
        "leak.qarn.test=127.0.0.1"
        "${extra[@]}"
    )
    for e in "${entries[@]}"; do
        # address=/name/ip answers the name and every name below it.
        args+=("--address=/${e%%=*}/${e#*=}")
    done
    # Its start-up errors go to the same log (both append), where a failed start shows them.
    ip netns exec "$srv" dnsmasq --keep-in-foreground --no-resolv --no-hosts --no-poll \
        --user=root --pid-file="$dir/dnsmasq.pid" --log-queries --log-facility="$dir/dnsmasq.log" \
        "${args[@]}" </dev/null >/dev/null 2>>"$dir/dnsmasq.log" &
    echo "$!" > "$dir/dnsmasq.launcher"
}

start_wireguard() {
    wg_if=$(cat "$dir/wg.ifname")
    umask 077
    wg genkey > "$dir/wg-server.key"
    wg pubkey < "$dir/wg-server.key" > "$dir/wg-server.pub"
    wg genkey > "$dir/wg-client.key"
    wg pubkey < "$dir/wg-client.key" > "$dir/wg-client.pub"
    umask 022
    WG_PROCESS_FOREGROUND=1 ip netns exec "$srv" wireguard-go -f "$wg_if" \
        </dev/null >"$dir/wireguard-go.log" 2>&1 &
    local i
    for i in $(seq 1 50); do
        ip -n "$srv" link show "$wg_if" >/dev/null 2>&1 && [ -S "/var/run/wireguard/$wg_if.sock" ] && break
        sleep 0.1
    done
    ip -n "$srv" link show "$wg_if" >/dev/null 2>&1 || { cat "$dir/wireguard-go.log" >&2; die "wireguard-go did not come up"; }
    ip netns exec "$srv" wg set "$wg_if" listen-port "$WG_PORT" private-key "$dir/wg-server.key" \
        peer "$(cat "$dir/wg-client.pub")" allowed-ips "$WG_CLIENT_ADDR/32"
    ip -n "$srv" addr add "$WG_SERVER_ADDR/24" dev "$wg_if"
    ip -n "$srv" link set "$wg_if" up
}

q() { printf '%q' "$1"; }

write_env() {
    local env="$dir/testbed.env"
    {
        echo "# Test bed $id: source this file."
        echo "TESTBED_ID=$(q "$id")"
        echo "TESTBED_DIR=$(q "$dir")"
        echo "TESTBED_SERVER_NS=$(q "$srv")"
        echo "TESTBED_CLIENT_NS=$(q "$cli")"
        echo "TESTBED_SERVER_ADDR=$SERVER_ADDR"
        echo "TESTBED_CLIENT_ADDR=$CLIENT_ADDR"
        echo "TESTBED_DNS_ADDR=$DNS_ADDR"
        echo "TESTBED_PUBLIC_DNS_ADDR=$PUBLIC_DNS_ADDR"
        echo "TESTBED_PKI_DIR=$(q "$pki")"
        echo "TESTBED_OVPN_UDP_PORT=1194"
        echo "TESTBED_OVPN_TCP_PORT=443"
        echo "TESTBED_OVPN_CRYPT_PORT=20077"
        echo "TESTBED_OVPN_UDP_KEEPALIVE=$(q "$udp_keepalive")"
        echo "TESTBED_OVPN_UDP_TUNNEL_DNS=10.8.0.1"
        echo "TESTBED_OVPN_TCP_TUNNEL_DNS=10.8.1.1"
        echo "TESTBED_OVPN_USER=$(q "$OVPN_USER")"
        echo "TESTBED_OVPN_PASSWORD=$(q "$OVPN_PASSWORD")"
        echo "TESTBED_OVPN_CREDENTIALS_FILE=$(q "$dir/client-credentials")"
        echo "TESTBED_WG_SERVER_IF=$(q "$wg_if")"
        echo "TESTBED_WG_SERVER_PUBKEY=$(q "$(cat "$dir/wg-server.pub")")"
        echo "TESTBED_WG_PORT=$WG_PORT"
        echo "TESTBED_WG_ENDPOINT=$SERVER_ADDR:$WG_PORT"
        echo "TESTBED_WG_SERVER_ADDR=$WG_SERVER_ADDR"
        echo "TESTBED_WG_CLIENT_ADDR=$WG_CLIENT_ADDR"
        echo "TESTBED_WG_CLIENT_PRIVKEY=$(q "$(cat "$dir/wg-client.key")")"
        echo "TESTBED_WG_CLIENT_PUBKEY=$(q "$(cat "$dir/wg-client.pub")")"
    } > "$env.tmp"
    mv "$env.tmp" "$env"
    echo "$env"
}

# The state folder of ID|ENV, checked as down checks it.
state_dir_of() {
    local arg=$1 id
    case "$arg" in */*) id=$(basename "$(dirname "$arg")") ;; *) id=$arg ;; esac
    case "$id" in ''|.|..|*/*|*[!A-Za-z0-9-]*) die "bad test bed id '$id'";; esac
    [ -d "$TESTBED_STATE_ROOT/$id" ] || die "no test bed $id"
    echo "$TESTBED_STATE_ROOT/$id"
}

openvpn_server_running() {
    local pid
    pid=$(cat "$dir/openvpn-$1.pid" 2>/dev/null) || return 1
    [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null && [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = openvpn ]
}

cmd_openvpn() {
    local name=${2:?usage: testbed.sh openvpn ID|ENV SERVER stop|start} what=${3:?stop or start} i pid
    dir=$(state_dir_of "${1:?test bed}")
    id=$(basename "$dir")
    srv="qtb-$id-srv"
    case "$name" in udp|tcp|udpcrypt|tcpcrypt) ;; *) die "no openvpn server '$name'";; esac
    [ -f "$dir/openvpn-$name.conf" ] || die "no openvpn server '$name' in $id"
    case "$what" in
        stop)
            openvpn_server_running "$name" || return 0
            pid=$(cat "$dir/openvpn-$name.pid")
            # SIGTERM lets an exit notification out; KILL only if it has not ended in 10 s.
            kill -TERM "$pid" 2>/dev/null || true
            for i in $(seq 1 100); do openvpn_server_running "$name" || break; sleep 0.1; done
            if openvpn_server_running "$name"; then kill -KILL "$pid" 2>/dev/null || true; sleep 0.2; fi
            rm -f "$dir/openvpn-$name.pid"
            ;;
        start)
            openvpn_server_running "$name" && die "openvpn server $name is running"
            launch_openvpn_server "$name"
            wait_for_line "$dir/openvpn-$name.log" "Initialization Sequence Completed" "openvpn server $name" \
                "$(cat "$dir/openvpn-$name.launcher")" || die "openvpn server $name failed"
            ;;
        *) die "openvpn: stop or start, not '$what'" ;;
    esac
}

cmd_up() {
    local name=${1:-tb}
    case "$name" in *[!A-Za-z0-9-]*) die "name '$name' may hold only letters, digits and '-'";; esac
    udp_keepalive=${TESTBED_OVPN_UDP_KEEPALIVE:-10 60}
    udp_exit_notify=${TESTBED_OVPN_UDP_EXIT_NOTIFY:-}
    [[ $udp_keepalive =~ ^[0-9]+\ [0-9]+$ ]] || die "TESTBED_OVPN_UDP_KEEPALIVE is 'PING RESTART', not '$udp_keepalive'"
    [[ $udp_exit_notify =~ ^[0-9]?$ ]] || die "TESTBED_OVPN_UDP_EXIT_NOTIFY is a digit, not '$udp_exit_notify'"
    [ "$(id -u)" -eq 0 ] || die "needs root (network namespaces)"
    local p
    for p in ip openvpn wireguard-go wg dnsmasq; do command -v "$p" >/dev/null || die "missing program $p"; done

    pki=${TESTBED_PKI_DIR:-${QARN_BUILD_DIR:+$QARN_BUILD_DIR/pki}}
    [ -n "$pki" ] || die "set QARN_BUILD_DIR or TESTBED_PKI_DIR"
    for p in ca.crt server.crt server.key ta.key; do [ -s "$pki/$p" ] || die "no $pki/$p (configure the build first)"; done
    pki=$(cd "$pki" && pwd)

    mkdir -p "$TESTBED_STATE_ROOT"
    chmod 0755 "$TESTBED_STATE_ROOT"
    # What a killed test left behind goes first.
    cmd_sweep
    # Short names: interface names hold at most 15 characters and the WireGuard socket folder is
    # shared by all namespaces.
    local rnd
    rnd=$(od -An -N3 -tx1 /dev/urandom | tr -d ' \n')
    id="${name:0:20}-$rnd"
    dir="$TESTBED_STATE_ROOT/$id"
    srv="qtb-$id-srv"
    cli="qtb-$id-cli"
    mkdir "$dir"
    echo "${TESTBED_OWNER_PID:-$PPID}" > "$dir/owner.pid"
    echo "wgtb$rnd" > "$dir/wg.ifname"
    up_done=
    trap 'if [ -z "$up_done" ]; then log "failed; cleaning up"; cmd_down "$id"; fi' EXIT
    trap 'exit 130' INT TERM HUP

    ip netns add "$srv"
    ip netns add "$cli"
    ip -n "$srv" link set lo up
    ip -n "$cli" link set lo up
    ip -n "$srv" link add veth-srv type veth peer name veth-cli netns "$cli"
    ip -n "$srv" addr add "$SERVER_ADDR/$PREFIX" dev veth-srv
    ip -n "$cli" addr add "$CLIENT_ADDR/$PREFIX" dev veth-cli
    ip -n "$srv" link set veth-srv up
    ip -n "$cli" link set veth-cli up
    # The server is the client's way to "the internet".
    ip -n "$cli" route add default via "$SERVER_ADDR"
    ip -n "$srv" addr add "$PUBLIC_DNS_ADDR/32" dev lo
    ip netns exec "$srv" sysctl -qw net.ipv4.ip_forward=1
    # ip netns exec binds these over /etc/resolv.conf in its private mount namespace.
    # Another test bed's down may remove an empty /etc/netns between the two steps of mkdir -p.
    for _ in 1 2 3; do mkdir -p "/etc/netns/$cli" 2>/dev/null && break; done
    echo "nameserver $DNS_ADDR" > "/etc/netns/$cli/resolv.conf"

    write_verify_script "$dir/verify.sh"
    printf '%s\n%s\n' "$OVPN_USER" "$OVPN_PASSWORD" > "$dir/client-credentials"
    chmod 0600 "$dir/client-credentials"

    start_dnsmasq
    start_openvpn_server udp udp4 1194 0 tls-auth
    start_openvpn_server tcp tcp4-server 443 1 tls-auth
    start_openvpn_server udpcrypt udp4 20077 2 tls-crypt
    start_openvpn_server tcpcrypt tcp4-server 20077 3 tls-crypt
    start_wireguard
    local s
    for s in udp tcp udpcrypt tcpcrypt; do
        wait_for_line "$dir/openvpn-$s.log" "Initialization Sequence Completed" "openvpn server $s" \
            "$(cat "$dir/openvpn-$s.launcher")" || die "openvpn server $s failed"
    done
    # dnsmasq logs "started" once its sockets are bound.
    wait_for_line "$dir/dnsmasq.log" "started, version" "dnsmasq" "$(cat "$dir/dnsmasq.launcher")" ||
        die "dnsmasq failed"
    write_env
    up_done=1
}

case "${1:-}" in
    up) shift; cmd_up "$@" ;;
    down) shift; cmd_down "$@" ;;
    sweep) cmd_sweep ;;
    list) cmd_list ;;
    openvpn) shift; cmd_openvpn "$@" ;;
    *) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//' >&2; exit 2 ;;
esac
