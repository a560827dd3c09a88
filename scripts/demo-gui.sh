# The demo's window: sourced by scripts/demo.sh once the test bed, the emulator and the daemon run.
# Starts build/bundle/Qarn --websock in the client namespace as the user who ran sudo, with a
# private home and D-Bus session (an unlocked keyring of its own), on the user's display or on a
# private Xvfb; with --once it walks sign-in, server choice, connect and disconnect through
# qarn-uictl, else it waits for Ctrl-C.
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
# The user reaches the home inside the work folder, and nothing else of it.
chmod 0711 "$work"
gui_home=$work/gui-home
mkdir -m 0700 "$gui_home"
chown "$gui_uid:$gui_gid" "$gui_home"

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
shots=$build/test-artifacts/demo
mkdir -p "$shots"
shot_no=0
screenshot() { # NAME: the whole screen of the private Xvfb
    [ "$xvfb" = 1 ] || return 0
    shot_no=$((shot_no + 1))
    local file
    file=$shots/$(printf '%02d' "$shot_no")-$1.png
    if import -display "$display" -window root "$file" 2>/dev/null; then
        say "screenshot $file"
    else
        say "(no screenshot: import failed)"
    fi
}

step "Starting the window: $qarn --websock in the client namespace, as $gui_user"
# The channel's token of this run; qarn-uictl sends it with every request.
token=$(openssl rand -hex 16)
gui_env=(PATH=/usr/local/bin:/usr/bin:/bin "LANG=${LANG:-C.UTF-8}" DISPLAY="$display" QARN_WEBSOCK_TOKEN="$token"
    QARN_SESSION_HOME="$gui_home" QT_QPA_PLATFORM=xcb)
[ -z "$xauthority" ] || gui_env+=(XAUTHORITY="$xauthority")
[ "$xvfb" = 0 ] || gui_env+=(QT_QUICK_BACKEND=software)
# The pid file is written by the user inside the user's session.
touch "$work/gui.pid" && chown "$gui_uid:$gui_gid" "$work/gui.pid"
# A process group of its own, so the clean-up reaches the whole session; the program's own pid
# is written down, so that it gets a plain SIGTERM first and quits through its procedure.
# shellcheck disable=SC2016 # the inner shell expands its own $$, $0 and $@
setsid ip netns exec "$ns" setpriv --reuid="$gui_uid" --regid="$gui_gid" --init-groups \
    env -i "${gui_env[@]}" bash "$top/tests/support/dbus-session.sh" \
    bash -c 'echo $$ >"$0"; exec "$@"' "$work/gui.pid" "$qarn" --websock --daemon-socket "$sock" \
    >"$work/gui.console" 2>&1 3>&- 4>&- &
gui_pid=$!

uictl() { cli "$uictl" --token "$token" "$@"; }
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

step "Signing in through the window as $TESTBED_OVPN_USER"
for name in editUsername editPassword btnSignIn; do
    grep -q "\"$name\"" "$work/gui.list" || die "the window has no $name yet: its login page is not built"
done
ask "user name" --timeout 10 "type editUsername $TESTBED_OVPN_USER"
# The password goes as JSON (it holds blanks and quotes) and is not shown.
say "type editPassword (hidden)"
uictl --timeout 10 "$(jq -cn --arg p "$TESTBED_OVPN_PASSWORD" '{command: "type", object: "editPassword", data: $p}')" \
    >/dev/null || die "password: qarn-uictl failed"
ask "sign in" --timeout 10 "click btnSignIn"
ask "the main view" --timeout 30 --wait true "check_visible tabConnection"
screenshot signed-in

step "Choosing the server: the best one automatically (the first row of the location list)"
ask "location list" --timeout 30 --wait true "check_visible dropboxLocation"
ask "location" --timeout 10 "set_index dropboxLocation 0"
ask "location chosen" --timeout 10 --wait 0 "get_index dropboxLocation"

step "Connecting"
ask "connect button" --timeout 30 --wait true "check_visible btnConnect"
ask "connect" --timeout 10 "click btnConnect"
ask "connected" --timeout 90 --wait Connected "read textVpnStatus"
screenshot connected
cli ping -c 3 -i 0.2 -W 2 "$TESTBED_WG_SERVER_ADDR" | indent || die "no ping through the tunnel"

step "A bounded download across the tunnel (10 s at most), so that the speed chart moves"
got=$(cli curl -sS --max-time 10 --limit-rate 4M -o /dev/null -w '%{size_download}' "$download_url" 2>/dev/null || true)
say "${got:-0} bytes downloaded"
screenshot chart

step "Disconnecting"
ask "disconnect button" --timeout 10 --wait true "check_visible btnDisconnect"
ask "disconnect" --timeout 10 "click btnDisconnect"
ask "disconnected" --timeout 60 --wait Disconnected "read textVpnStatus"
screenshot disconnected

step "Done (--once): tearing everything down"
exit 0
