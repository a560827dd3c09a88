# The Qarn program in a test bed of its own, for the end-to-end test and the quit benchmark;
# source this file from bash (root).
# shellcheck shell=bash
#
#   qarnbed_run NAME SCRIPT   make the test bed (NAME), a copy of the bundle as the program folder,
#                             the catalogue and the provider emulator in the client namespace, then
#                             run "SCRIPT --inner" there, in a private D-Bus session with a keyring;
#                             its status. Everything goes again when the caller ends; after a
#                             failure the logs stay in NAME-logs under the build folder's
#                             Testing/, after any run in $QARN_E2E_KEEP if that is set.
# In SCRIPT --inner (after sourcing this file again):
#   qarnbed_inner             load the test bed's values and the helpers below
#   start_daemon / stop_daemon
#   start_qarn NAME SETTINGS...   the test user's login in the keychain, "connect on start" and the
#                             settings (property=value), then the program in the background (qarn_pid)
#   quit_qarn                 SIGTERM, and the exit status in quit_status (-1: not ended in 30 s)
#   client_log, count_log TEXT, wait_count TEXT N SECONDS, connected_count (this run's log),
#   wait_after MARK TEXT SECONDS
#   set_client_logs_apart     this run's client log out of client_log's sight
#   tunnel_links, has_table, restored (no tunnel, no block, the original resolv.conf)
#   show_log                  the last lines of the client and daemon logs
: "${QARN_SOURCE_DIR:?}" "${QARN_BUNDLE_DIR:?}" "${QARN_BUILD_DIR:?}" "${QARN_E2E_PREPARE:?}"
: "${QARN_PROVIDER_EMULATOR:?}"

qarnbed_run() {
    local name=$1 script=$2 status=0
    # shellcheck source=tests/testbed/lib.sh
    . "$QARN_SOURCE_DIR/tests/testbed/lib.sh"
    qarnbed_work=$(mktemp -d /tmp/qarn-e2e.XXXXXX)
    chmod 0755 "$qarnbed_work"
    qarnbed_emulator=
    trap qarnbed_cleanup EXIT
    testbed_up "$name" >/dev/null || { echo "FAIL - the test bed did not come up"; return 1; }
    trap qarnbed_cleanup EXIT
    trap 'exit 130' INT TERM HUP

    # The daemon serves only the Qarn in its own program folder: a copy of the bundle.
    cp -a "$QARN_BUNDLE_DIR" "$qarnbed_work/program"
    # The catalogue: the test bed's one server. The program's WireGuard port reaches the test bed's.
    cat >"$qarnbed_work/catalogue.json" <<JSON
{"success":true,"datacenters":[
 {"ping_address":"$TESTBED_SERVER_ADDR","slug":"se-tb","city":"Testbed","country":"SE","country_name":"Sweden","pools":["tb.qarn.test"],"servers":[
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb1.qarn.test","name":"TB1 - Testbed","load":10,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]}]}
JSON
    testbed_wg_port_redirect 9929
    # The account's second OpenVPN port, which openvpn may pick at random, reaches the served one.
    testbed_ovpn_port_redirect 1195
    testbed_key_hook "$qarnbed_work/key-hook.sh" "$qarnbed_work/key-hook.log"
    testbed_cli "$QARN_PROVIDER_EMULATOR" --cert "$QARN_BUILD_DIR/pki/server.crt" --key "$QARN_BUILD_DIR/pki/server.key" \
        --accounts "$QARN_SOURCE_DIR/tools/provider-emulator/data/accounts.json" --catalogue "$qarnbed_work/catalogue.json" \
        --key-hook "$qarnbed_work/key-hook.sh" --tunnel-ipv4 10.66.0.0/24 --tunnel-first 10 >"$qarnbed_work/emulator.log" 2>&1 &
    qarnbed_emulator=$!
    testbed_wait_for "$qarnbed_work/emulator.log" "listening" 15 ||
        { echo "FAIL - the emulator did not start: $(cat "$qarnbed_work/emulator.log")"; return 1; }

    mkdir -p "$qarnbed_work/home"
    testbed_cli env QARN_E2E_WORK="$qarnbed_work" QARN_E2E_TESTBED_ENV="$TESTBED_ENV" QARN_SESSION_HOME="$qarnbed_work/home" \
        "$QARN_SOURCE_DIR/tests/support/dbus-session.sh" bash "$script" --inner || status=$?
    if [ -n "${QARN_E2E_KEEP:-}" ]; then
        qarnbed_keep_logs "$QARN_E2E_KEEP"
    elif [ "$status" != 0 ]; then
        qarnbed_keep_logs "$QARN_BUILD_DIR/Testing/$name-logs"
    fi
    return "$status"
}

# Everything but the program folder: the daemon's, the tools' and the client's logs (in the
# session's home), the outputs.
qarnbed_keep_logs() {
    local keep=$1
    rm -rf "$keep" && mkdir -p "$keep" || return 0
    (cd "$qarnbed_work" && find . -path ./program -prune -o -type f -print0 | xargs -0r cp --parents -t "$keep")
    echo "logs kept in $keep"
}

qarnbed_cleanup() {
    [ -z "$qarnbed_emulator" ] || { kill -TERM "$qarnbed_emulator" 2>/dev/null; wait "$qarnbed_emulator" 2>/dev/null; }
    if [ -n "${TESTBED_ID:-}" ]; then
        # Whatever a failure left running in the namespace (all of it ours) goes before it does.
        testbed_cli "$QARN_BUNDLE_DIR/vpn-controller/wgward/wgward" --log "$qarnbed_work/wgward-cleanup.log" terminate >/dev/null 2>&1
        ip netns pids "$TESTBED_CLIENT_NS" 2>/dev/null | xargs -r kill -TERM 2>/dev/null
        sleep 0.5
        ip netns pids "$TESTBED_CLIENT_NS" 2>/dev/null | xargs -r kill -KILL 2>/dev/null
        testbed_down
    fi
    rm -rf "$qarnbed_work"
}

qarnbed_inner() {
    # shellcheck disable=SC1090
    . "$QARN_E2E_TESTBED_ENV"
    work=$QARN_E2E_WORK
    program=$work/program
    sock=$work/qarn.sock
    resolv=/etc/netns/$TESTBED_CLIENT_NS/resolv.conf
    daemon_pid=
    qarn_pid=
    mkdir -p "$work/log" "$work/saved"
    [ -e "$work/resolv.conf.original" ] || cp "$resolv" "$work/resolv.conf.original"
}

start_daemon() {
    env QARN_RESOLV_SAVED="$work/saved/resolv.conf.saved" QARN_DNS_LOG="$work/log/dnsward.log" \
        "$program/qarn-daemon" --log-dir "$work/log" --socket "$sock" >>"$work/daemon.console" 2>&1 &
    daemon_pid=$!
    local i lines
    lines=$(grep -c "{QarnServer} Starting I/O" "$work/daemon.console" 2>/dev/null)
    for ((i = 0; i < 100; i++)); do
        [ "$(grep -c "{QarnServer} Starting I/O" "$work/daemon.console" 2>/dev/null)" -gt "${lines:-0}" ] && return 0
        sleep 0.1
    done
    return 1
}

stop_daemon() {
    [ -n "$daemon_pid" ] || return 0
    kill -TERM "$daemon_pid" 2>/dev/null
    wait "$daemon_pid" 2>/dev/null
    daemon_pid=
}

# The client logs of the runs so far (one file per run under the data folder).
client_log() { find "$XDG_DATA_HOME/QARN" -name '*client.log' -exec cat {} + 2>/dev/null; }
count_log() { client_log | grep -cF -- "$1"; }
wait_count() {
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        [ "$(count_log "$1")" -ge "$2" ] && return 0
        kill -0 "$qarn_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# The brackets keep "DISCONNECTION PROCESS COMPLETED" out of the count.
connected_count() { count_log "[CONNECTION PROCESS COMPLETED]"; }
# wait_after MARK TEXT SECONDS: until TEXT is logged after the last MARK (pings as wait_connected).
wait_after() {
    local i
    for ((i = 0; i < $3 * 10; i++)); do
        client_log | awk -v mark="$1" -v text="$2" 'index($0, mark) { seen = 1; found = 0; next }
            seen && index($0, text) { found = 1 } END { exit !found }' && return 0
        kill -0 "$qarn_pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}
# OpenVPN's tun0 and wgward's wg-qarn are both tun devices.
tunnel_links() { ip -o tuntap show 2>/dev/null; ip -o link show wg-qarn 2>/dev/null; }
has_table() { nft list table inet qarn_killswitch >/dev/null 2>&1; }
restored() { [ -z "$(tunnel_links)" ] && ! has_table && cmp -s "$resolv" "$work/resolv.conf.original"; }
show_log() {
    echo "--- client log (last lines)"
    client_log | tail -n 60
    echo "--- daemon"
    tail -n 30 "$work"/log/*.qarn-daemon.log 2>/dev/null
}

# The client logs so far go to client-logs/<the run's name> (kept after a failure).
set_client_logs_apart() {
    local into=$work/client-logs/${qarnbed_last:-before}
    mkdir -p "$into"
    find "$XDG_DATA_HOME/QARN" -name '*client.log' -exec mv -t "$into" {} + 2>/dev/null
}

start_qarn() {
    local name=$1
    shift
    # The earlier run's client logs stay apart, for the logs kept after a failure.
    set_client_logs_apart
    qarnbed_last=$name
    # The settings' folder exists before their first write, as on a used machine: the first
    # start's one-time switch to WireGuard then happens here, before the choices below.
    mkdir -p "$XDG_CONFIG_HOME"
    printf '%s\n' "$TESTBED_OVPN_PASSWORD" | "$QARN_E2E_PREPARE" "$TESTBED_OVPN_USER" connectOnStartup=true "$@" || return 1
    QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software "$program/Qarn" --daemon-socket "$sock" \
        >"$work/qarn-$name.out" 2>&1 &
    qarn_pid=$!
}

# shellcheck disable=SC2034 # read by the sourcing script
quit_qarn() {
    local i
    kill -TERM "$qarn_pid"
    for ((i = 0; i < 300; i++)); do kill -0 "$qarn_pid" 2>/dev/null || break; sleep 0.1; done
    if kill -0 "$qarn_pid" 2>/dev/null; then
        kill -KILL "$qarn_pid"
        quit_status=-1
    else
        quit_status=0
        wait "$qarn_pid" || quit_status=$?
    fi
    qarn_pid=
}

# Until connected (pings bring the first WireGuard handshake about); false after SECONDS.
wait_connected() {
    local count=$1 seconds=$2 i
    for ((i = 0; i < seconds * 10; i++)); do
        [ "$(connected_count)" -ge "$count" ] && return 0
        kill -0 "$qarn_pid" 2>/dev/null || return 1
        ip link show wg-qarn >/dev/null 2>&1 && ping -n -q -c 1 -W 1 "$TESTBED_WG_SERVER_ADDR" >/dev/null 2>&1
        sleep 0.1
    done
    return 1
}
