# Helpers for tests that use the namespace test bed; source this file from bash.
# shellcheck shell=bash
#
#   testbed_up NAME            make a test bed, load its TESTBED_* variables, remove it at exit
#   testbed_down               remove it now (safe to call twice)
#   testbed_srv CMD...         run CMD in the server namespace
#   testbed_cli CMD...         run CMD in the client namespace (with the test bed's resolv.conf)
#   testbed_ovpn_config KIND OUT
#                              write an OpenVPN client configuration of the GUI's template form;
#                              KIND is udp, tcp, udp-crypt or tcp-crypt
#   testbed_wg_config OUT [ALLOWED_IPS]
#                              write a WireGuard client configuration for the test bed's peer
#   testbed_wg_add_peer PUBKEY ADDRESS
#                              let another client key in (ADDRESS inside 10.66.0.0/24)
#   testbed_wg_port_redirect PORT
#                              let WireGuard on UDP PORT (a client's default port) reach the
#                              test bed's server
#   testbed_ovpn_login USER PASSWORD
#                              the OpenVPN servers take this login (in place of the test
#                              bed's own) from now on
#   testbed_wait_for FILE TEXT [SECONDS]
#                              wait (bounded) until FILE holds TEXT
#
# testbed_up sets an EXIT trap; a caller that needs its own calls testbed_down from it.

TESTBED_SCRIPT="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/testbed.sh"
TESTBED_ENV=

testbed_up() {
    local name=${1:-tb} out
    # No pipe here: without the caller's pipefail, a failed up would pass for one that worked.
    out=$(TESTBED_OWNER_PID=$$ "$TESTBED_SCRIPT" up "$name") || return 1
    TESTBED_ENV=${out##*$'\n'}
    # shellcheck disable=SC1090
    . "$TESTBED_ENV"
    trap testbed_down EXIT
    trap 'exit 130' INT TERM HUP
}

testbed_down() {
    [ -n "${TESTBED_ID:-}" ] || return 0
    "$TESTBED_SCRIPT" down "$TESTBED_ID" || true
    TESTBED_ID=
}

testbed_srv() { ip netns exec "$TESTBED_SERVER_NS" "$@"; }
testbed_cli() { ip netns exec "$TESTBED_CLIENT_NS" "$@"; }

testbed_ovpn_config() {
    local kind=${1:?kind} out=${2:?output file} proto port crypt=
    case "$kind" in
        udp) proto=udp; port=$TESTBED_OVPN_UDP_PORT ;;
        tcp) proto=tcp; port=$TESTBED_OVPN_TCP_PORT ;;
        udp-crypt) proto=udp; port=$TESTBED_OVPN_CRYPT_PORT; crypt=1 ;;
        tcp-crypt) proto=tcp; port=$TESTBED_OVPN_CRYPT_PORT; crypt=1 ;;
        *) echo "testbed_ovpn_config: unknown kind $kind" >&2; return 1 ;;
    esac
    # The same directives, in the same order, as the GUI's configuration templates.
    {
        echo "client"
        echo "dev tun"
        echo "proto $proto"
        echo "remote $TESTBED_SERVER_ADDR $port"
        [ "$proto" = udp ] && echo "remote-random"
        echo "remote-cert-tls server"
        echo "data-ciphers CHACHA20-POLY1305"
        echo
        echo "pull"
        echo "nobind"
        if [ "$proto" = udp ]; then echo "mute-replay-warnings"; echo "replay-window 256"; fi
        echo "auth-user-pass"
        if [ -z "$crypt" ]; then echo "key-direction 1"; else echo; fi
        echo "reneg-sec 0"
        echo "resolv-retry infinite"
        echo "compress"
        echo "verb 3"
        echo "mute 10"
        [ "$proto" = udp ] && echo "fast-io"
        echo "persist-key"
        echo "persist-tun"
        echo
        echo "<ca>"
        cat "$TESTBED_PKI_DIR/ca.crt"
        echo "</ca>"
        if [ -z "$crypt" ]; then echo "<tls-auth>"; else echo "<tls-crypt>"; fi
        grep -v '^#' "$TESTBED_PKI_DIR/ta.key"
        if [ -z "$crypt" ]; then echo "</tls-auth>"; else echo "</tls-crypt>"; fi
    } > "$out"
}

testbed_wg_config() {
    local out=${1:?output file} allowed=${2:-0.0.0.0/0}
    (
        umask 077
        cat > "$out" <<EOF
[Interface]
PrivateKey = $TESTBED_WG_CLIENT_PRIVKEY
Address = $TESTBED_WG_CLIENT_ADDR/32
DNS = $TESTBED_WG_SERVER_ADDR

[Peer]
PublicKey = $TESTBED_WG_SERVER_PUBKEY
AllowedIPs = $allowed
Endpoint = $TESTBED_WG_ENDPOINT
EOF
    )
}

testbed_wg_add_peer() {
    testbed_srv wg set "$TESTBED_WG_SERVER_IF" peer "${1:?public key}" allowed-ips "${2:?address}/32"
}

# testbed_key_hook OUT [LOG]: writes the provider emulator's key hook, which makes a registered
# WireGuard key a peer of the test bed's server (and removes it again); LOG records each call.
testbed_key_hook() {
    local out=${1:?hook path} log=${2:-/dev/null}
    cat >"$out" <<HOOK
#!/bin/sh
echo "\$*" >> "$log"
case "\$1" in
    add) exec ip netns exec "$TESTBED_SERVER_NS" wg set "$TESTBED_WG_SERVER_IF" peer "\$2" allowed-ips "\$3" ;;
    remove) exec ip netns exec "$TESTBED_SERVER_NS" wg set "$TESTBED_WG_SERVER_IF" peer "\$2" remove ;;
esac
exit 1
HOOK
    chmod 0700 "$out"
}

# A client that takes its WireGuard port from its own defaults (the catalogue carries none) knocks
# at a port the test bed's server does not listen on.
testbed_wg_port_redirect() {
    testbed_srv nft -f - <<NFT
table ip qarn_wg_port {
    chain prerouting {
        type nat hook prerouting priority dstnat;
        udp dport ${1:?port} redirect to :$TESTBED_WG_PORT
    }
}
NFT
}

testbed_ovpn_login() {
    # The servers' verify script compares each login with this file.
    (umask 077; printf '%s\n%s\n' "${1:?user}" "${2?password}" >"$TESTBED_DIR/expected-credentials")
}

testbed_wait_for() {
    local file=$1 text=$2 seconds=${3:-10} i
    for ((i = 0; i < seconds * 10; i++)); do
        grep -qF -- "$text" "$file" 2>/dev/null && return 0
        sleep 0.1
    done
    return 1
}

# testbed_ovpn_server SERVER stop|start: stops (SIGTERM, so an exit notification goes out) or
# starts again one of the test bed's openvpn servers (udp, tcp, udpcrypt, tcpcrypt); bounded.
testbed_ovpn_server() {
    "$TESTBED_SCRIPT" openvpn "${TESTBED_ID:?no test bed}" "${1:?server}" "${2:?stop or start}"
}

# testbed_ovpn_port_redirect PORT...: OpenVPN over UDP at each PORT reaches the test bed's server.
# The provider's accounts list more OpenVPN ports than the test bed serves (1194 alone), and the
# client puts them all in its configuration and lets openvpn pick one at random.
testbed_ovpn_port_redirect() {
    local port rules=''
    for port in "$@"; do rules+="        udp dport $port redirect to :$TESTBED_OVPN_UDP_PORT"$'\n'; done
    testbed_srv nft -f - <<NFT
table ip qarn_ovpn_port {
    chain prerouting {
        type nat hook prerouting priority dstnat;
$rules    }
}
NFT
}
