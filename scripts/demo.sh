#!/usr/bin/env bash
# The demo: builds Qarn and runs it against the local test bed and provider emulator.
#
#   sudo scripts/demo.sh [--once] [--no-gui] [--no-build]
#
# Everything the daemon changes (firewall, routes, resolv.conf) happens inside the test bed's client
# network namespace, never on the host. The GUI (build/bundle/Qarn) runs in that namespace as the
# user who ran sudo, with a private home and keyring, on the user's display or a private Xvfb.
#   --once      walk the road once (sign in, choose, connect, disconnect) and tear everything down
#   --no-gui    no window: send the daemon the GUI's lines with qarnctl, and the web API with curl
#   --no-build  skip installing the dependencies and building (the build must already exist)
# Without --once everything keeps running until Ctrl-C.
set -euo pipefail

once=0 build_it=1 gui=1
for arg in "$@"; do
    case $arg in
        --once) once=1 ;;
        --no-gui) gui=0 ;;
        --no-build) build_it=0 ;;
        -h | --help) sed -n '2,12p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
        *) echo "demo: unknown option '$arg' (try --help)" >&2; exit 2 ;;
    esac
done

top=$(cd "$(dirname "$0")/.." && pwd)
export QARN_BUILD_DIR=${QARN_BUILD_DIR:-$top/build}
build=$QARN_BUILD_DIR

step_no=0
step() { step_no=$((step_no + 1)); printf '\n== %d. %s\n' "$step_no" "$*"; }
say() { printf '   %s\n' "$*"; }
indent() { sed 's/^/      /'; }
die() { printf '\ndemo: FAILED: %s\n' "$*" >&2; exit 1; }

[ "$(id -u)" -eq 0 ] || { echo "demo: run as root (sudo scripts/demo.sh): it makes network namespaces" >&2; exit 1; }

if [ "$build_it" = 1 ]; then
    step "Installing the dependencies (Debian packages, only what is missing)"
    "$top/scripts/install-deps.sh"
    step "Building into $build"
    "$top/scripts/build.sh"
fi

# Ctrl-C must end the demo whichever program it lands in, but bash skips its INT trap when the
# foreground program catches SIGINT and ends normally (ping does), and the daemon and the test
# bed's servers would stop on it by themselves. So the walk runs in a session of its own, out of
# the terminal's reach, and this parent turns Ctrl-C into a SIGTERM for it.
if [ -z "${QARN_DEMO_WALK:-}" ]; then
    walk_args=(--no-build)
    [ "$once" = 0 ] || walk_args+=(--once)
    [ "$gui" = 1 ] || walk_args+=(--no-gui)
    QARN_DEMO_WALK=1 setsid "$BASH" "$0" "${walk_args[@]}" &
    walk=$!
    trap 'interrupted=1; kill -TERM "$walk" 2>/dev/null || true' INT TERM HUP
    while :; do
        interrupted=0 status=0
        wait "$walk" || status=$?
        # A trap ends wait early with 128 + the signal; the walk's own end is waited for.
        if [ "$interrupted" = 0 ] || [ "$status" -le 128 ]; then break; fi
    done
    exit "$status"
fi

bundle=$build/bundle
daemon=$bundle/qarn-daemon
wgward=$bundle/vpn-controller/wgward/wgward
emulator=$build/tools/provider-emulator/provider-emulator
qarnctl=$build/tools/qarnctl/qarnctl
pki=$build/pki
for f in "$daemon" "$wgward" "$emulator" "$qarnctl"; do
    [ -x "$f" ] || die "$f is missing: build first (run without --no-build)"
done
[ -r "$pki/ca.crt" ] || die "$pki/ca.crt is missing: build first"

# ---------------------------------------------------------------------------------------------
# Clean-up: runs on every exit, also after a failure or Ctrl-C. A signal's trap runs inside the
# function call it lands in, with that call's redirections, so the clean-up speaks on copies of
# the demo's own output (3 and 4; the programs left running do not hold them).
exec 3>&1 4>&2
work=$(mktemp -d /tmp/qarn-demo.XXXXXX)
pids=()
daemon_pid=
gui_pid=
# shellcheck disable=SC2317 # only the traps call it
cleanup() {
    local status=$? pid i
    exec 1>&3 2>&4
    # A second Ctrl-C must not leave the test bed half torn down.
    trap '' INT TERM HUP
    trap - EXIT
    printf '\n== Clean-up\n'
    [ "$status" = 0 ] || ! declare -F demo_failed >/dev/null || demo_failed || true
    # The window first, while its daemon still answers: it quits through its own procedure.
    if [ -n "$gui_pid" ] && kill -0 "$gui_pid" 2>/dev/null; then
        if [ -s "$work/gui.pid" ]; then kill -TERM "$(cat "$work/gui.pid")" 2>/dev/null || true; fi
        for ((i = 0; i < 150; i++)); do kill -0 "$gui_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL -- "-$gui_pid" 2>/dev/null || true
        wait "$gui_pid" 2>/dev/null || true
        say "the window has closed"
    fi
    if [ -n "$daemon_pid" ] && kill -0 "$daemon_pid" 2>/dev/null; then
        kill -TERM "$daemon_pid" 2>/dev/null || true
        for ((i = 0; i < 50; i++)); do kill -0 "$daemon_pid" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$daemon_pid" 2>/dev/null || true
    fi
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}" $daemon_pid; do wait "$pid" 2>/dev/null || true; done
    if [ -n "${TESTBED_ID:-}" ]; then
        # A tunnel left up (by a failure half-way) goes down before its namespace does.
        ip netns exec "$TESTBED_CLIENT_NS" "$wgward" --log "$work/wgward-cleanup.log" terminate >/dev/null 2>&1 || true
        say "test bed $TESTBED_ID down"
        testbed_down
    fi
    rm -rf "$work"
    say "processes ended, $work removed"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# shellcheck source=tests/testbed/lib.sh
. "$top/tests/testbed/lib.sh"

step "Bringing up the test bed (server and client network namespaces)"
testbed_up demo >/dev/null 3>&- 4>&-
trap cleanup EXIT # testbed_up set its own
trap 'exit 130' INT TERM HUP
say "test bed $TESTBED_ID: the client namespace $TESTBED_CLIENT_NS, the servers at $TESTBED_SERVER_ADDR"
say "OpenVPN on UDP $TESTBED_OVPN_UDP_PORT and TCP $TESTBED_OVPN_TCP_PORT, WireGuard on UDP $TESTBED_WG_PORT, DNS (dnsmasq)"
ns=$TESTBED_CLIENT_NS
cli() { ip netns exec "$ns" "$@"; }

# ---------------------------------------------------------------------------------------------
step "Starting the provider emulator in the client namespace (https://localhost:18443)"
# The catalogue names the test bed's one server host twice, at two loads, and a data centre that
# no ping reaches; every address lies inside the test bed.
cat >"$work/catalogue.json" <<JSON
{"success":true,"datacenters":[
 {"ping_address":"$TESTBED_SERVER_ADDR","slug":"se-tb","city":"Testbed","country":"SE","country_name":"Sweden","pools":["tb.qarn.test"],"servers":[
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb1.qarn.test","name":"TB1 - Testbed","load":40,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0},
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb2.qarn.test","name":"TB2 - Testbed","load":12,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]},
 {"ping_address":"198.18.0.99","slug":"de-far","city":"Farside","country":"DE","country_name":"Germany","pools":["far.qarn.test"],"servers":[
  {"online":true,"ip":"198.18.0.99","ptr":"far1.qarn.test","name":"FAR1 - Farside","load":3,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]}]}
JSON
# The key hook makes a registered WireGuard key a peer of the test bed's server. The catalogue
# carries no WireGuard port, so the window knocks at its default one: the test bed takes it too.
testbed_key_hook "$work/key-hook.sh"
testbed_wg_port_redirect 9929
# The test account's OpenVPN ports are 1194 and 1195 (tools/provider-emulator/data/accounts.json),
# and openvpn picks one of them at random; the test bed serves 1194 alone.
testbed_ovpn_port_redirect 1195
ip netns exec "$ns" "$emulator" --cert "$pki/server.crt" --key "$pki/server.key" \
    --accounts "$top/tools/provider-emulator/data/accounts.json" --catalogue "$work/catalogue.json" \
    --key-hook "$work/key-hook.sh" --tunnel-ipv4 10.66.0.0/24 --tunnel-first 10 >"$work/emulator.log" 2>&1 3>&- 4>&- &
pids+=("$!")
testbed_wait_for "$work/emulator.log" "listening" 10 || die "the emulator did not start: $(cat "$work/emulator.log")"
say "$(head -n 1 "$work/emulator.log")"

# ---------------------------------------------------------------------------------------------
step "Starting qarn-daemon in the client namespace"
mkdir -p "$work/log"
sock=$work/qarn-daemon.sock
ip netns exec "$ns" "$daemon" --log-dir "$work/log" --socket "$sock" --allow-client "$qarnctl" >"$work/daemon.console" 2>&1 3>&- 4>&- &
daemon_pid=$!
for ((i = 0; i < 50; i++)); do [ -S "$sock" ] && break; sleep 0.1; done
[ -S "$sock" ] || die "the daemon did not open its socket: $(cat "$work/daemon.console")"
say "pid $daemon_pid, socket $sock, logs in $work/log, clients allowed: $qarnctl"
daemon_log() { cat "$work"/log/*.qarn-daemon.log 2>/dev/null || true; }

if [ "$gui" = 1 ]; then
    # shellcheck source=scripts/demo-gui.sh
    . "$top/scripts/demo-gui.sh"
    # shellcheck disable=SC2317 # the window's part ends the demo itself
    exit 1
fi

# Request ids count up from 1, as the GUI's daemon link numbers its lines.
next_id=0
# send LINE [SECONDS [SHOWN]]: one GUI line through qarnctl (SHOWN stands for a line that carries
# a secret); prints the daemon's frames and sets replies (qarnctl's output) and finished (the
# FINISHED code, empty when none came).
send() {
    local line=$1 status=0
    next_id=$((next_id + 1))
    say "GUI line: $next_id,${3:-$line}"
    replies=$(cli "$qarnctl" --socket "$sock" --timeout "${2:-15}" "$next_id,$line" 2>&1) || status=$?
    printf '%s\n' "$replies" | indent
    [ "$status" = 0 ] || say "(qarnctl stopped waiting after ${2:-15} s; the request's program may still run)"
    finished=$(sed -n "s/^REPLY $next_id,[^:]*::FINISHED::status::\(-\{0,1\}[0-9]*\)$/\1/p" <<<"$replies")
    [ "$status" = 0 ] || [ "$status" = 2 ] || die "qarnctl failed ($status)"
}
# expect_ok WHAT: the last request ended with status 0.
expect_ok() { [ "${finished:-}" = 0 ] || die "$1: no FINISHED reply with status 0 (got '${finished:-none}')"; }

# ---------------------------------------------------------------------------------------------
api() { cli curl -sS --max-time 10 --cacert "$pki/ca.crt" "$@"; }
web=https://localhost:18443
user=$TESTBED_OVPN_USER
printf '%s' "$TESTBED_OVPN_PASSWORD" >"$work/password" # kept off the command lines

step "Logging in at the provider (TLS, development CA) as $user"
api -X POST "$web/v2/api/client/" --data-urlencode "username=$user" --data-urlencode "password@$work/password" \
    >"$work/login.json" || die "login request failed"
jq -e '.success == true' "$work/login.json" >/dev/null || die "login refused: $(cat "$work/login.json")"
say "$(jq -r '.user | "account \(.email): active \(.active), devices \(.devices) of \(.allowed_devices), IPv6 \(.ipv6), \(.public_keys | length) WireGuard keys registered"' "$work/login.json")"
ipv6_account=$(jq -r '.user.ipv6' "$work/login.json")

step "Fetching the data-centre list"
api "$web/v2/api/client/entry" >"$work/entry.json" || die "server list request failed"
jq -r '.datacenters[] | "\(.country_name) / \(.city) (\(.slug)), ping \(.ping_address): " +
    ([.servers[] | "\(.name) \(.ip) load \(.load)"] | join(", "))' "$work/entry.json" | indent

step "Choosing the server: the data centre with the lowest ping, then its least-loaded server"
best_dc='' best_ms=''
while read -r slug address; do
    if ms=$(cli ping -c 1 -W 1 -q "$address" 2>/dev/null | sed -n 's|^rtt [^=]*= [0-9.]*/\([0-9.]*\)/.*|\1|p') && [ -n "$ms" ]; then
        say "$slug: $ms ms"
        if [ -z "$best_dc" ] || awk -v a="$ms" -v b="$best_ms" 'BEGIN { exit !(a < b) }'; then best_dc=$slug best_ms=$ms; fi
    else
        say "$slug: no answer"
    fi
done < <(jq -r '.datacenters[] | "\(.slug) \(.ping_address)"' "$work/entry.json")
[ -n "$best_dc" ] || die "no data centre answered a ping"
# Least-loaded: the first server with the lowest load (an equal load does not replace it).
server=$(jq -c --arg dc "$best_dc" '[.datacenters[] | select(.slug == $dc) | .servers[] | select(.online)]
    | reduce .[] as $s (null; if . == null or $s.load < .load then $s else . end)' "$work/entry.json")
server_name=$(jq -r .name <<<"$server")
server_ip=$(jq -r .ip <<<"$server")
server_key=$(jq -r .public_key <<<"$server")
say "chosen: $server_name ($server_ip, load $(jq -r .load <<<"$server")) in $best_dc"

step "Registering a fresh WireGuard key (wg genkey / wg pubkey)"
(umask 077; wg genkey >"$work/wg.key")
pub=$(wg pubkey <"$work/wg.key")
api -w '\n%{http_code}' -X POST "$web/v4/api/keys" --data-urlencode "username=$user" \
    --data-urlencode "password@$work/password" --data-urlencode "previous_key=" --data-urlencode "new_key=$pub" \
    >"$work/key.reply" || die "key request failed"
[ "$(tail -n 1 "$work/key.reply")" = 201 ] || die "key registration: $(cat "$work/key.reply")"
wg_ipv4=$(head -n 1 "$work/key.reply" | jq -r .data.ipv4)
wg_ipv6=$(head -n 1 "$work/key.reply" | jq -r .data.ipv6)
say "public key $pub registered: tunnel addresses $wg_ipv4, $wg_ipv6 (the private key stays in $work/wg.key)"
testbed_srv wg show "$TESTBED_WG_SERVER_IF" allowed-ips | grep -qF "$pub" || die "the key is no peer of the server"
say "the test bed's WireGuard server has it as a peer"

step "Writing the WireGuard configuration (the GUI's template)"
provider_dns=$TESTBED_WG_SERVER_ADDR
address=$wg_ipv4
[ "$ipv6_account" = true ] && address="$wg_ipv4, $wg_ipv6"
conf=$work/wg-qarn.conf
(
    umask 077
    printf '[Interface]\nPrivateKey = %s\nAddress = %s\nDNS = %s\n\n\n[Peer]\nPublicKey = %s\nAllowedIPs = 0.0.0.0/0, ::/0\nEndpoint = %s:%s\n' \
        "$(cat "$work/wg.key")" "$address" "$provider_dns" "$server_key" "$server_ip" "$TESTBED_WG_PORT" >"$conf"
)
sed 's/^PrivateKey = .*/PrivateKey = (hidden)/' "$conf" | indent
say "(port $TESTBED_WG_PORT is the test bed's; the GUI's default WireGuard port 9929 has no server here)"

# ---------------------------------------------------------------------------------------------
step "Starting the GUI's two listeners: wgward's state datagrams, dnsward's events"
# Stand-ins for the GUI's own: UDP 127.0.0.1:2000 (a datagram a line, its line feeds as "\n"),
# and the WebSocket events server on 127.0.0.1:63345 (each frame decrypted with the run's key).
events_key=$(openssl rand -hex 16)
ip netns exec "$ns" python3 -u -c '
import socket
s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
s.bind(("127.0.0.1", 2000))
while True:
    data, _ = s.recvfrom(65535)
    print(data.decode("utf-8", "replace").replace("\n", "\\n"), flush=True)
' >"$work/datagrams.txt" 2>"$work/datagrams.err" 3>&- 4>&- &
pids+=("$!")
QARN_DEMO_EVENTS_KEY=$events_key ip netns exec "$ns" python3 -u -c '
import base64, hashlib, os, socket, struct, subprocess
key = os.environ["QARN_DEMO_EVENTS_KEY"].encode().hex()
srv = socket.socket()
srv.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
srv.bind(("127.0.0.1", 63345))
srv.listen(4)
while True:
    conn, _ = srv.accept()
    f = conn.makefile("rb")
    head = [line.strip() for line in iter(f.readline, b"\r\n") if line]
    ws = [h.split(b":", 1)[1].strip() for h in head if h.lower().startswith(b"sec-websocket-key:")]
    if not ws:
        conn.close()
        continue
    accept = base64.b64encode(hashlib.sha1(ws[0] + b"258EAFA5-E914-47DA-95CA-C5AB0DC85B11").digest())
    conn.sendall(b"HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                 b"Sec-WebSocket-Accept: " + accept + b"\r\n\r\n")
    while True:
        h = f.read(2)
        if len(h) < 2 or h[0] & 15 == 8:
            break
        n = h[1] & 127
        if n >= 126:
            n = struct.unpack(">H" if n == 126 else ">Q", f.read(2 if n == 126 else 8))[0]
        mask = f.read(4) if h[1] & 128 else bytes(4)
        text = bytes(b ^ mask[i % 4] for i, b in enumerate(f.read(n))).decode("ascii", "replace")
        plain = subprocess.run(["openssl", "enc", "-d", "-aes-256-cbc", "-K", key, "-iv", text[:32]],
                               input=bytes.fromhex(text[32:]), capture_output=True)
        print(plain.stdout.decode("utf-8", "replace") if plain.returncode == 0 else "(undecryptable) " + text, flush=True)
    conn.close()
' >"$work/events.txt" 2>"$work/events.err" 3>&- 4>&- &
pids+=("$!")
for ((i = 0; i < 50; i++)); do
    [ -n "$(cli ss -Hlun 'sport = :2000')" ] && [ -n "$(cli ss -Hltn 'sport = :63345')" ] && break
    sleep 0.1
done
[ -n "$(cli ss -Hlun 'sport = :2000')" ] || die "the datagram listener did not start: $(cat "$work/datagrams.err")"
[ -n "$(cli ss -Hltn 'sport = :63345')" ] || die "the events listener did not start: $(cat "$work/events.err")"
say "listening on UDP 2000 and TCP 63345"

# The lines in the GUI's order: the DNS first, the kill switch as the connection starts, then the
# tunnel program, then the DNS watcher.
step "Connecting: setting the provider's DNS ($provider_dns), saving the system's first"
send "setdns set --save  --dns $provider_dns"
expect_ok "setdns set"
say "resolv.conf of the client namespace now:"
cli cat /etc/resolv.conf | indent

step "Connecting: the kill switch on, letting only $server_ip through"
send "firewall all enable killswitch $server_ip 0.0.0.0 -1"
expect_ok "kill switch on"
cli nft list table inet qarn_killswitch | indent
cli ping -c 1 -W 1 -q "$server_ip" >/dev/null || die "the kill switch blocks the VPN server"
cli ping -c 1 -W 1 -q "$TESTBED_PUBLIC_DNS_ADDR" >/dev/null 2>&1 && die "the kill switch lets $TESTBED_PUBLIC_DNS_ADDR through"
say "the server $server_ip answers a ping; $TESTBED_PUBLIC_DNS_ADDR, outside any tunnel, is blocked"

step "Connecting: starting the WireGuard tunnel through the daemon (startqarn)"
tunnel_id=$((next_id + 1))
next_id=$tunnel_id
start_line="startqarn wireguard \"$conf\" \"no-need\" \"$work/tunnel.log\""
say "GUI line: $tunnel_id,$start_line"
# This connection stays open while the tunnel runs, as the GUI's link does.
ip netns exec "$ns" "$qarnctl" --socket "$sock" --timeout 3600 "$tunnel_id,$start_line" >"$work/tunnel.out" 2>&1 3>&- 4>&- &
tunnel_client=$!
pids+=("$tunnel_client")
for ((i = 0; i < 100; i++)); do
    grep -q "^REPLY $tunnel_id,openvpn::STARTED" "$work/tunnel.out" && break
    sleep 0.1
done
indent <"$work/tunnel.out"
grep -q "^REPLY $tunnel_id,openvpn::STARTED::status::0" "$work/tunnel.out" || die "no STARTED reply for the tunnel"

step "The tunnel: wgward's state datagrams"
testbed_wait_for "$work/datagrams.txt" ">CONNECTED:" 20 || die "no CONNECTED datagram: $(cat "$work"/log/wg-qarn-controller.log 2>/dev/null)"
testbed_wait_for "$work/datagrams.txt" ">BYTECOUNT:" 5 || die "no BYTECOUNT datagram"
head -n 4 "$work/datagrams.txt" | indent

step "Connecting: the DNS watcher (dnsward keeps the DNS in place and checks for leaks)"
send "setdns set -c --key $events_key --port 63345 --dns $provider_dns" 2 \
    "setdns set -c --key (hidden) --port 63345 --dns $provider_dns"
grep -q "^REPLY $next_id,setdns::STARTED::status::0" <<<"$replies" || die "the DNS watcher did not start"
[ -z "$finished" ] || die "the DNS watcher ended with status $finished: $(tail -n 3 "$work/log/dnsward.log")"
say "it runs until the next set or restore; its events, decrypted:"
testbed_wait_for "$work/events.txt" '"event":"DNS_OK"' 15 || die "no DNS_OK event: $(cat "$work/events.txt")"
indent <"$work/events.txt"
say "the leak check's probes reached the emulator: $(api "$web/control" | jq -r '.leak_identifiers | length') identifiers seen"

step "Across the tunnel: ping $TESTBED_WG_SERVER_ADDR and a name looked up through the tunnel's DNS"
cli ping -c 3 -i 0.2 -W 2 "$TESTBED_WG_SERVER_ADDR" | indent || die "no ping through the tunnel"
looked_up=$(cli getent ahostsv4 status.qarn.test | awk 'NR == 1 { print $1 }') || die "no answer from the tunnel's DNS"
say "status.qarn.test is $looked_up (answered by $provider_dns through the tunnel)"
cli wg show wg-qarn | sed 's/^\(  private key\): .*/\1: (hidden)/' | indent

step "The client namespace while connected: resolv.conf and the kill-switch table"
cli cat /etc/resolv.conf | indent
cli nft list table inet qarn_killswitch | indent

# ---------------------------------------------------------------------------------------------
step "Disconnecting: killqarn wireguard"
send "killqarn wireguard" 20
expect_ok "killqarn"
# The tunnel program's FINISHED reply goes to the link that is current when it ends; the
# daemon's log shows it either way.
for ((i = 0; i < 100; i++)); do
    daemon_log | grep -q "New reply: '$tunnel_id,openvpn::FINISHED" && break
    sleep 0.1
done
daemon_log | grep -o "New reply: '$tunnel_id,openvpn::FINISHED[^']*'" | indent || die "the tunnel program did not end"
kill "$tunnel_client" 2>/dev/null || true
# terminate ends the run with SIGKILL (status 9) after taking the tunnel down itself, so no
# DISCONNECTED datagram follows: the GUI learns the end from the FINISHED reply.
say "$(wc -l <"$work/datagrams.txt") datagrams in all, the last: $(tail -n 1 "$work/datagrams.txt")"
cli ip link show wg-qarn >/dev/null 2>&1 && die "wg-qarn is still there"
say "wg-qarn is gone"

step "Disconnecting: the kill switch off"
send "firewall all disable killswitch 0.0.0.0 0.0.0.0 -1"
expect_ok "kill switch off"
cli nft list table inet qarn_killswitch >/dev/null 2>&1 && die "the kill-switch table is still there"
say "the table inet qarn_killswitch is gone"

step "Disconnecting: restoring the system's DNS"
send "setdns restore"
expect_ok "setdns restore"
cli cat /etc/resolv.conf | indent

if [ "$once" = 1 ]; then
    step "Done (--once): tearing everything down"
    exit 0
fi

# ---------------------------------------------------------------------------------------------
step "The daemon and the emulator keep running; Ctrl-C ends the demo and tears everything down"
q="ip netns exec $ns $qarnctl --socket $sock"
cat <<EOF
   Talk to the daemon (request ids must not repeat the previous one; the last was $next_id):
      $q '$((next_id + 1)),firewall all enable killswitch $server_ip 0.0.0.0 -1'
      $q '$((next_id + 2)),setdns set --dns $provider_dns'
      $q --timeout 3 '$((next_id + 3)),startqarn wireguard "$conf" "no-need" "$work/tunnel.log"'
      $q '$((next_id + 4)),killqarn wireguard'
      $q '$((next_id + 5)),firewall all disable killswitch 0.0.0.0 0.0.0.0 -1'
      $q '$((next_id + 6)),setdns restore'
   Look inside the client namespace:
      ip netns exec $ns nft list ruleset
      ip netns exec $ns cat /etc/resolv.conf
      ip netns exec $ns ping -c 1 $TESTBED_WG_SERVER_ADDR
   The provider emulator (its control interface is described in tools/provider-emulator/README.md):
      ip netns exec $ns curl --cacert $pki/ca.crt $web/control
   The daemon's log: $work/log/   wgward's datagrams: $work/datagrams.txt
EOF
# A daemon that ends by itself ends the demo with its status, so a crash does not pass for success.
daemon_status=0
wait "$daemon_pid" || daemon_status=$?
daemon_pid=
say "qarn-daemon has ended with status $daemon_status"
exit "$daemon_status"
