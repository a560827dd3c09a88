# The demo's window: sourced by scripts/demo.sh once the test bed, the emulator and the daemon run.
# Starts build/bundle/Qarn --websock in the client namespace as the user who ran sudo, with a
# private home and D-Bus session (an unlocked keyring of its own), on the user's display or on a
# private Xvfb; with --once it walks sign-in, server choice, connect, download, kill switch,
# disconnect and log-out through qarn-uictl, else it waits for Ctrl-C.
# shellcheck shell=bash disable=SC2154 # the variables come from demo.sh

qarn=$bundle/Qarn
uictl=$build/tools/qarn-uictl/qarn-uictl
[ -x "$qarn" ] || die "$qarn is missing: build first (run without --no-build)"
[ -x "$uictl" ] || die "$uictl is missing: build first (run without --no-build)"

step "Checking the window's program for the daemon's peer check"
# The daemon answers only its own program folder's Qarn, and only when root owns it and nobody
# else can change it (a user who can replace the file could speak to a root daemon).
qarn_uid=$(stat -c %u "$qarn") qarn_gid=$(stat -c %g "$qarn") qarn_mode=$(stat -c %a "$qarn")
if [ "$qarn_uid" != 0 ] || (((8#$qarn_mode & 8#002) != 0)) || { (((8#$qarn_mode & 8#020) != 0)) && [ "$qarn_gid" != 0 ]; }; then
    die "qarn-daemon serves only a Qarn that root owns and nobody else can write; $qarn is owned by $(stat -c %U:%G "$qarn") with mode $qarn_mode. Build as root (sudo scripts/build.sh), or: sudo chown root:root '$qarn' && sudo chmod go-w '$qarn'"
fi
say "$qarn: owned by root, mode $qarn_mode"

gui_user=${SUDO_USER:-root}
gui_uid=$(id -u "$gui_user") || die "no user $gui_user"
gui_gid=$(id -g "$gui_user")
as_user() { setpriv --reuid="$gui_uid" --regid="$gui_gid" --init-groups "$@"; }
# The user reaches the homes inside the work folder, and nothing else of it.
chmod 0711 "$work"

step "Finding a display for the window"
display='' xauthority='' xvfb=0
user_home=$(getent passwd "$gui_user" | cut -d: -f6)
if [ -n "${DISPLAY:-}" ]; then
    xauthority=${XAUTHORITY:-$user_home/.Xauthority}
    if as_user env DISPLAY="$DISPLAY" XAUTHORITY="$xauthority" xdpyinfo >/dev/null 2>&1; then
        display=$DISPLAY
        say "the window opens on your display $display"
    else
        say "$gui_user cannot open the display $DISPLAY; using a private Xvfb instead"
    fi
fi
if [ -z "$display" ]; then
    # Xvfb picks a free display number itself and reports it.
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 3>&- 4>&- &
    pids+=("$!")
    for ((i = 0; i < 100; i++)); do [ -s "$work/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$work/xvfb.display" ] || die "Xvfb did not start: $(cat "$work/xvfb.log")"
    display=:$(tr -d '\n' <"$work/xvfb.display")
    xauthority='' xvfb=1
    say "no display of yours: a private Xvfb on $display (screenshots go to $build/test-artifacts/demo/)"
fi
# QARN_DEMO_ARTIFACTS (the CI's end-to-end test) names another folder for the screenshots, and
# has each window's logs and settings kept there too.
shots=${QARN_DEMO_ARTIFACTS:-$build/test-artifacts/demo}
mkdir -p "$shots"
shot_no=0 run_tag=''
screenshot() { # NAME: the whole screen of the private Xvfb
    [ "$xvfb" = 1 ] || return 0
    shot_no=$((shot_no + 1))
    local file
    file=$shots/$run_tag$(printf '%02d' "$shot_no")-$1.png
    if import -display "$display" -window root "$file" 2>/dev/null; then
        say "screenshot $file"
    else
        say "(no screenshot: import failed)"
    fi
}

# gui_start TAG LANG: the window with a home of its own ($work/gui-home-TAG) in the language LANG;
# returns once it answers on its channel.
gui_start() {
    local i
    run_tag=${1:+$1-} shot_no=0
    gui_home=$work/gui-home${1:+-$1}
    mkdir -m 0700 "$gui_home"
    chown "$gui_uid:$gui_gid" "$gui_home"
    step "Starting the window: $qarn --websock in the client namespace, as $gui_user (LANG=$2)"
    # The channel's token of this run; qarn-uictl sends it with every request.
    token=$(openssl rand -hex 16)
    gui_env=(PATH=/usr/local/bin:/usr/bin:/bin "LANG=$2" DISPLAY="$display" QARN_WEBSOCK_TOKEN="$token"
        QARN_SESSION_HOME="$gui_home" QT_QPA_PLATFORM=xcb)
    [ -z "$xauthority" ] || gui_env+=(XAUTHORITY="$xauthority")
    [ "$xvfb" = 0 ] || gui_env+=(QT_QUICK_BACKEND=software)
    # The pid file is written by the user inside the user's session.
    rm -f "$work/gui.pid"
    touch "$work/gui.pid" && chown "$gui_uid:$gui_gid" "$work/gui.pid"
    # A process group of its own, so the clean-up reaches the whole session; the program's own pid
    # is written down, so that it gets a plain SIGTERM first and quits through its procedure.
    # shellcheck disable=SC2016 # the inner shell expands its own $$, $0 and $@
    setsid ip netns exec "$ns" setpriv --reuid="$gui_uid" --regid="$gui_gid" --init-groups \
        env -i "${gui_env[@]}" bash "$top/tests/support/dbus-session.sh" \
        bash -c 'echo $$ >"$0"; exec "$@"' "$work/gui.pid" "$qarn" --websock --daemon-socket "$sock" \
        >"$work/gui.console" 2>&1 3>&- 4>&- &
    gui_pid=$!

    for ((i = 0; i < 150; i++)); do
        uictl --timeout 2 list >"$work/gui.list" 2>/dev/null && break
        kill -0 "$gui_pid" 2>/dev/null || die "the window ended: $(tail -n 20 "$work/gui.console")"
        sleep 0.2
    done
    grep -q '"success":true' "$work/gui.list" 2>/dev/null || die "the window does not answer on its channel: $(tail -n 20 "$work/gui.console")"
    gui_log=$gui_home/.local/share/QARN/logs
    say "the window answers on its automation channel (127.0.0.1:9050 in the client namespace)"
    say "its home is $gui_home, its log in $gui_log"
    screenshot login
}

# gui_stop: the window quits through its own procedure (SIGTERM), bounded; then its group goes.
gui_stop() {
    local i
    [ -n "$gui_pid" ] || return 0
    if [ -s "$work/gui.pid" ]; then kill -TERM "$(cat "$work/gui.pid")" 2>/dev/null || true; fi
    for ((i = 0; i < 150; i++)); do kill -0 "$gui_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$gui_pid" 2>/dev/null || true
    wait "$gui_pid" 2>/dev/null || true
    gui_pid=
    say "the window has closed"
}

uictl() { cli "$uictl" --token "$token" "$@"; }

# A bounded download across the tunnel, so that the speed chart moves: at most 200 MB a request,
# from a server in the server namespace, reached through the tunnel's server address.
testbed_srv python3 -u -c '
import http.server, socketserver
class Download(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        size = 200 * 1024 * 1024
        self.send_response(200)
        self.send_header("Content-Length", str(size))
        self.end_headers()
        chunk = bytes(65536)
        try:
            for _ in range(size // len(chunk)):
                self.wfile.write(chunk)
        except (BrokenPipeError, ConnectionResetError):
            pass
    def log_message(self, *args):
        pass
socketserver.ThreadingTCPServer.allow_reuse_address = True
socketserver.ThreadingTCPServer(("0.0.0.0", 8080), Download).serve_forever()
' >"$work/download.log" 2>&1 3>&- 4>&- &
pids+=("$!")
download_url=http://$TESTBED_WG_SERVER_ADDR:8080/download
download_cmd="ip netns exec $ns curl --max-time 60 --limit-rate 4M -o /dev/null $download_url"

if [ "$once" = 0 ]; then
    gui_start "" "${LANG:-C.UTF-8}"
    cat <<EOF

   Sign in with the test account:   user $TESTBED_OVPN_USER   password $TESTBED_OVPN_PASSWORD
   Pick a server (the test bed's are in Sweden / Testbed), connect, watch the speed chart, turn the
   kill switch on in the settings, and disconnect.
   While connected, a bounded download across the tunnel (WireGuard; at most 60 s) moves the chart:
      $download_cmd
   Drive the window from a script (each reply is one line of JSON):
      ip netns exec $ns $uictl --token $token list
      ip netns exec $ns $uictl --token $token 'click tabStatistics'
      ip netns exec $ns $uictl --token $token --wait Connected 'read textVpnStatus'
   The daemon's log: $work/log/   the window's: $gui_log/
EOF
    step "The window, the daemon and the emulator keep running; Ctrl-C ends the demo and tears everything down"
    # The window or the daemon ending by itself ends the demo with its status.
    while kill -0 "$gui_pid" 2>/dev/null && kill -0 "$daemon_pid" 2>/dev/null; do sleep 0.5; done
    if ! kill -0 "$daemon_pid" 2>/dev/null; then
        daemon_status=0
        wait "$daemon_pid" || daemon_status=$?
        daemon_pid=
        say "qarn-daemon has ended with status $daemon_status"
        exit "$daemon_status"
    fi
    gui_status=0
    wait "$gui_pid" || gui_status=$?
    gui_pid=
    say "the window has ended with status $gui_status"
    exit "$gui_status"
fi

# ---------------------------------------------------------------------------------------------
# --once: the user's road through the channel.
# ask WHAT ARGS...: one request through qarn-uictl, its reply shown; fails the demo on failure.
ask() {
    local what=$1 out status=0
    shift
    out=$(uictl "$@" 2>&1) || status=$?
    printf '%s\n' "$out" | indent
    [ "$status" = 0 ] || die "$what: qarn-uictl ended with $status"
}
# sign_in USER PASSWORD: through the login page, until the main view shows.
sign_in() {
    step "Signing in through the window as $1"
    ask "user name" --timeout 10 "type editUsername $1"
    # The password goes as JSON (it may hold blanks and quotes) and is not shown.
    say "type editPassword (hidden)"
    uictl --timeout 10 "$(jq -cn --arg p "$2" '{command: "type", object: "editPassword", data: $p}')" \
        >/dev/null || die "password: qarn-uictl failed"
    ask "sign in" --timeout 10 "click btnSignIn"
    ask "the main view" --timeout 30 --wait true "check_visible tabConnection"
}
# settings_view BUTTON: the settings page, open on the view of its sidebar entry BUTTON.
settings_view() {
    ask "settings" --timeout 10 "click btnSettings"
    ask "the settings entry $1" --timeout 10 --wait true "check_visible $1"
    ask "the settings view of $1" --timeout 10 "click $1"
}
# wait_for WHAT SECONDS COMMAND...: bounded, until COMMAND succeeds.
wait_for() {
    local what=$1 seconds=$2 i
    shift 2
    for ((i = 0; i < seconds * 10; i++)); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    die "$what (after $seconds s)"
}
# shellcheck disable=SC2317 # called through wait_for
has_table() { cli nft list table inet qarn_killswitch; }
# shellcheck disable=SC2317
no_table() { ! has_table; }
# shown CONTEXT TEXT: TEXT as the window shows it in its language (gui_lang), from the catalogue
# beside the sources; the English text where the catalogue has none.
shown() {
    python3 - "$top/src/client/qml/i18n" "$gui_lang" "$1" "$2" <<'PY'
import os, sys, xml.etree.ElementTree as ET
folder, lang, context, source = sys.argv[1:]
code = {"nb": "no", "nn": "no"}.get(lang[:2], lang[:2])
path = os.path.join(folder, "project_%s.ts" % code)
text = source
if code != "en" and os.path.exists(path):
    for ctx in ET.parse(path).getroot().iter("context"):
        if ctx.findtext("name") != context:
            continue
        for message in ctx.iter("message"):
            tr = message.find("translation")
            if message.findtext("source") == source and tr is not None and tr.text \
                    and tr.get("type") not in ("unfinished", "obsolete", "vanished"):
                text = tr.text
print(text)
PY
}
resolv=/etc/netns/$ns/resolv.conf
outside_link=$(cli ip -o -4 addr show | awk -v a="$TESTBED_CLIENT_ADDR" 'index($4, a "/") == 1 { print $2 }')
[ -n "$outside_link" ] || die "no link holds $TESTBED_CLIENT_ADDR in the client namespace"
cp "$resolv" "$work/resolv.conf.before"

# gui_road PROTOCOL: sign in, choose the server, connect over PROTOCOL (wireguard, openvpn-udp or
# openvpn-tcp), ping across the tunnel (WireGuard: a bounded download as well), the kill switch
# while connected, disconnect, log out.
gui_road() {
    local protocol=$1 tunnel_addr connected disconnected enabled got speed
    connected=$(shown FeatureWidget Connected) disconnected=$(shown FeatureWidget Disconnected)
    enabled=$(shown FeatureWidget Enabled)
    case $protocol in
        wireguard) tunnel_addr=$TESTBED_WG_SERVER_ADDR ;;
        openvpn-udp) tunnel_addr=$TESTBED_OVPN_UDP_TUNNEL_DNS ;;
        openvpn-tcp) tunnel_addr=$TESTBED_OVPN_TCP_TUNNEL_DNS ;;
        *) die "unknown protocol $protocol" ;;
    esac

    sign_in "$TESTBED_OVPN_USER" "$TESTBED_OVPN_PASSWORD"
    screenshot signed-in

    if [ "$protocol" != wireguard ]; then
        step "The protocol: OpenVPN over ${protocol#openvpn-}"
        settings_view btnProtocol
        ask "OpenVPN switch" --timeout 10 --wait true "check_visible cbOpenVPN"
        ask "OpenVPN" --timeout 10 "click cbOpenVPN"
        if [ "$protocol" = openvpn-tcp ]; then
            # OpenVPN's own switches show below the protocol's, in the same view.
            ask "TCP switch" --timeout 10 --wait true "check_visible cbUseTCP"
            ask "TCP" --timeout 10 "click cbUseTCP"
        fi
        # The band folds in 200 ms and the sidebar grows in 250: the picture waits for both.
        ask "the tab band folded" --timeout 10 --wait false "check_visible tabConnection"
        sleep 0.1
        screenshot protocol
        ask "back to the connection" --timeout 10 "click btnSettings"
    fi

    step "Choosing the server: the best one automatically (the first row of the location list)"
    ask "location list" --timeout 30 --wait true "check_visible dropboxLocation"
    ask "location" --timeout 10 "set_index dropboxLocation 0"
    ask "location chosen" --timeout 10 --wait 0 "get_index dropboxLocation"

    step "Connecting over $protocol"
    ask "connect button" --timeout 30 --wait true "check_visible btnConnect"
    ask "connect" --timeout 10 "click btnConnect"
    ask "connected" --timeout 90 --wait "$connected" "read textVpnStatus"
    screenshot connected
    cli ping -c 3 -i 0.2 -W 2 "$tunnel_addr" | indent || die "no ping through the tunnel"
    # The secrets of the connection, for the check of the logs afterwards.
    cli wg show wg-qarn private-key >"$work/secret.wg" 2>/dev/null || true
    cli pgrep -a dnsward | sed -n 's/.*--key \([^ ]*\).*/\1/p' >"$work/secret.events" || true

    if [ "$protocol" = wireguard ]; then
        step "A bounded download across the tunnel (10 s at most), so that the speed chart moves"
        screenshot chart-before
        cli curl -sS --max-time 10 --limit-rate 4M -o /dev/null -w '%{size_download}\n' "$download_url" \
            >"$work/download.size" 2>/dev/null &
        local curl_pid=$!
        sleep 5
        speed=$(uictl --timeout 5 "read textSpeedDown" | jq -r '.data // ""')
        say "the window shows a download speed of $speed"
        wait "$curl_pid" || true
        got=$(cat "$work/download.size" 2>/dev/null)
        say "${got:-0} bytes downloaded"
        [ "${got:-0}" -gt 0 ] || die "nothing came through the tunnel"
        screenshot chart
        grep -q '[1-9]' <<<"$speed" || die "the download speed stays at zero: '$speed'"
    fi

    step "The kill switch: \"Enable killswitch while app is running\" in the settings"
    settings_view btnConnection
    ask "kill-switch choice" --timeout 10 --wait true "check_visible dropboxKillSwitch"
    ask "kill switch" --timeout 10 "set_index dropboxKillSwitch 1"
    ask "kill switch chosen" --timeout 10 --wait 1 "get_index dropboxKillSwitch"
    # The band folds in 200 ms and the sidebar grows in 250: the picture waits for both.
    ask "the tab band folded" --timeout 10 --wait false "check_visible tabConnection"
    sleep 0.1
    screenshot killswitch-setting
    ask "back to the connection" --timeout 10 "click btnSettings"
    ask "kill-switch status" --timeout 20 --wait "$enabled" "read textKillswitchStatus"
    wait_for "no kill-switch table in the client namespace" 20 has_table
    say "the client namespace holds the table inet qarn_killswitch"
    # Bound to the namespace's own link, the packet leaves beside the tunnel, not through it.
    if cli ping -I "$outside_link" -c 1 -W 1 -q "$TESTBED_PUBLIC_DNS_ADDR" >/dev/null 2>&1; then
        die "the kill switch lets a packet to $TESTBED_PUBLIC_DNS_ADDR through $outside_link, outside the tunnel"
    fi
    say "a packet to $TESTBED_PUBLIC_DNS_ADDR through $outside_link, outside the tunnel, is dropped"
    cli ping -c 1 -W 2 -q "$tunnel_addr" >/dev/null || die "the kill switch blocks the tunnel"
    say "$tunnel_addr answers through the tunnel"
    screenshot killswitch

    step "Disconnecting"
    ask "disconnect button" --timeout 10 --wait true "check_visible btnDisconnect"
    ask "disconnect" --timeout 10 "click btnDisconnect"
    ask "disconnected" --timeout 60 --wait "$disconnected" "read textVpnStatus"
    wait_for "the kill-switch table is left after the disconnection" 20 no_table
    say "the kill-switch table is gone"
    wait_for "resolv.conf is not restored: $(cat "$resolv")" 20 cmp -s "$resolv" "$work/resolv.conf.before"
    say "resolv.conf is restored, byte for byte"
    screenshot disconnected

    step "Logging out"
    settings_view btnAccount
    ask "log-out button" --timeout 10 --wait true "check_visible btnLogout"
    ask "log out" --timeout 10 "click btnLogout"
    ask "the login page" --timeout 30 --wait true "check_visible editUsername"
    screenshot logged-out
}

# keep_logs TAG: the window's logs (openvpn's among them) and settings and the daemon's logs
# beside the screenshots, in $shots/TAG.
keep_logs() {
    local kept=$shots/$1
    mkdir -p "$kept"
    cp -r "$gui_home/.local/share/QARN/logs" "$kept/client-logs" 2>/dev/null || true
    cp -r "$gui_home/.config" "$kept/settings" 2>/dev/null || true
    cp -r "$work/log" "$kept/daemon-logs" 2>/dev/null || true
    cp "$work/gui.console" "$kept/client.console" 2>/dev/null || true
}

# keep_run TAG: keep_logs, and none of them holds a secret of the run.
keep_run() {
    local kept=$shots/$1 value name
    keep_logs "$1"
    for name in password token wg events; do
        case $name in
            password) value=$TESTBED_OVPN_PASSWORD ;;
            token) value=$token ;;
            *) value=$(cat "$work/secret.$name" 2>/dev/null) ;;
        esac
        [ -n "$value" ] || continue
        if grep -rlF -- "$value" "$kept" >"$work/leaks"; then
            die "the $name of the run is written in: $(tr '\n' ' ' <"$work/leaks")"
        fi
    done
    say "logs and settings kept in $kept: no password, token, events key or private key in them"
}

# demo_failed (from the clean-up, before the window closes): a failed run keeps its last
# screenshot and its logs too.
# shellcheck disable=SC2317 # only the clean-up calls it
demo_failed() {
    local tag=${run_tag%-}
    [ -n "${QARN_DEMO_ARTIFACTS:-}" ] && [ -n "${gui_home:-}" ] || return 0
    screenshot failed
    keep_logs "${tag:=window}"
    say "the failed run's logs are kept in $shots/$tag"
}

# QARN_DEMO_RUNS (the CI's end-to-end test): runs of PROTOCOL[@LANG], each with a window of its
# own against the same test bed and daemon.
# QARN_DEMO_ROAD (other end-to-end tests, benchmarks): a script that walks a road of its own in
# place of these runs, with every function above at hand; its failure (die) fails the demo.
if [ -n "${QARN_DEMO_ROAD:-}" ]; then
    # shellcheck disable=SC1090
    . "$QARN_DEMO_ROAD"
    step "Done (--once): tearing everything down"
    exit 0
fi
for run in ${QARN_DEMO_RUNS:-wireguard}; do
    protocol=${run%%@*} gui_lang=${LANG:-C.UTF-8}
    [ "$run" = "$protocol" ] || gui_lang=${run#*@}
    gui_start "${QARN_DEMO_RUNS:+$protocol}" "$gui_lang"
    gui_road "$protocol"
    gui_stop
    [ -z "${QARN_DEMO_ARTIFACTS:-}" ] || keep_run "$protocol"
done

step "Done (--once): tearing everything down"
exit 0
