#!/usr/bin/env bash
# The statistics tab of the real Qarn window on a private Xvfb: statistics files written by the
# real Statistic with a clock of the writer's own, the tab opened through the automation channel,
# the received figures read equal to the writer's totals; once at scale 1 and once at
# QT_SCALE_FACTOR=2, a screenshot of each kept. Beside a real daemon and the provider emulator
# (for the sign-in), all in a network namespace of their own.
#   uictl_statistics.sh QARN QARN_UICTL QARN_DAEMON EMULATOR STATISTICS_WRITER
set -euo pipefail

if [ -z "${QARN_UICTL_IN_NS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a network namespace"; exit 0; }
    exec env QARN_UICTL_IN_NS=1 unshare --net -- bash "$0" "$@"
fi

qarn=$1 uictl=$2 daemon=$3 emulator=$4 writer=$5
accounts=${QARN_SOURCE_DIR:?}/tools/provider-emulator/data/accounts.json
artifacts=${QARN_BUILD_DIR:?}/test-artifacts/statistics-window
work=$(mktemp -d /tmp/qarn-uictl-statistics.XXXXXX)
chmod 0755 "$work"
mkdir -p "$artifacts"
pids=()
qarn_pid='' xvfb_pid=''
stop() { # PID: end it and wait for it
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}
cleanup() {
    local pid
    stop "$qarn_pid"
    stop "$xvfb_pid"
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -n 30 "$work/qarn.console" >&2 2>/dev/null || true; exit 1; }
ip link set lo up

"$emulator" --port 18443 --idle-timeout 300 >"$work/emulator.log" 2>&1 </dev/null &
pids+=("$!")
for ((i = 0; i < 100; i++)); do grep -q listening "$work/emulator.log" && break; sleep 0.1; done
grep -q listening "$work/emulator.log" || fail "the emulator did not start: $(cat "$work/emulator.log")"

mkdir -p "$work/daemon-log" "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 0700 "$work/runtime"
"$daemon" --log-dir "$work/daemon-log" --socket "$work/daemon.sock" --allow-client "$qarn" \
    >"$work/daemon.console" 2>&1 &
pids+=("$!")
for ((i = 0; i < 50; i++)); do [ -S "$work/daemon.sock" ] && break; sleep 0.1; done
[ -S "$work/daemon.sock" ] || fail "the daemon did not start: $(cat "$work/daemon.console")"

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime LANG=C.UTF-8 QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software
export QARN_WEBSOCK_TOKEN=uictl-statistics-$RANDOM$RANDOM
unset LANGUAGE LC_ALL LC_MESSAGES DBUS_SESSION_BUS_ADDRESS WAYLAND_DISPLAY

# The files, ending on the last whole minute, so the program's own clock finds them a moment old.
end=$(($(date +%s) / 60 * 60))
"$writer" "$end" >"$work/totals" || fail "the writer failed"
for file in statistics.day statistics.speed; do
    [ -s "$XDG_DATA_HOME/QARN/$file" ] || fail "the writer left no $XDG_DATA_HOME/QARN/$file"
done
total() { sed -n "s/^$1=//p" "$work/totals"; }
hour_received=$(total hour_received) day_received=$(total day_received)
[ "$hour_received" != "$day_received" ] || fail "the writer's hour and day totals are equal: $hour_received"

ui() { "$uictl" --timeout 5 "$@" >>"$work/uictl.out" 2>&1 || fail "qarn-uictl $*: $(tail -n 1 "$work/uictl.out")"; }
json_ui() { "$uictl" --timeout 5 "$1" >>"$work/uictl.out" 2>&1 || fail "qarn-uictl: $(tail -n 1 "$work/uictl.out")"; }

# One run: a private Xvfb of the size given, Qarn at the scale given, sign-in, the statistics tab,
# the two figures, a screenshot of the window.
#   run TAG SCALE SCREEN
run() {
    local tag=$1 scale=$2 screen=$3 i
    rm -f "$work/xvfb.display"
    Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$work/xvfb.display" >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    for ((i = 0; i < 100; i++)); do [ -s "$work/xvfb.display" ] && break; sleep 0.1; done
    [ -s "$work/xvfb.display" ] || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
    export DISPLAY=:$(tr -d '\n' <"$work/xvfb.display")

    QT_SCALE_FACTOR=$scale "$qarn" --websock --daemon-socket "$work/daemon.sock" >"$work/qarn.console" 2>&1 &
    qarn_pid=$!
    for ((i = 0; i < 100; i++)); do
        "$uictl" --timeout 2 --wait true 'check_visible btnSignIn' >/dev/null 2>&1 && break
        kill -0 "$qarn_pid" 2>/dev/null || fail "$tag: Qarn ended"
        sleep 0.2
    done
    ui --wait true 'check_visible btnSignIn'
    json_ui "$(jq -cn --arg v "$(jq -r '.accounts[0].username' "$accounts")" '{command: "type", object: "editUsername", data: $v}')"
    json_ui "$(jq -cn --arg v "$(jq -r '.accounts[0].password' "$accounts")" '{command: "type", object: "editPassword", data: $v}')"
    ui 'click btnSignIn'
    "$uictl" --timeout 30 --wait true 'check_visible tabStatistics' >/dev/null || fail "$tag: not signed in"
    ui 'click tabStatistics'
    ui --wait true 'check_visible statisticsPage'
    # --wait compares the reply's text itself.
    "$uictl" --timeout 5 --wait "$hour_received" 'read textHourReceived' >"$work/read.out" 2>&1 ||
        fail "$tag: textHourReceived reads $(cat "$work/read.out"), not $hour_received"
    "$uictl" --timeout 5 --wait "$day_received" 'read textDayReceived' >"$work/read.out" 2>&1 ||
        fail "$tag: textDayReceived reads $(cat "$work/read.out"), not $day_received"
    echo "ok: $tag: the statistics tab reads $hour_received for the hour and $day_received for the day"

    # The window itself, once the charts have had their first tick (100 ms) and a repaint.
    sleep 1
    local window
    window=$(xwininfo -root -tree | awk '/"QARN"/ { print $1; exit }')
    [ -n "$window" ] || window=root
    import -display "$DISPLAY" -window "$window" "$artifacts/$tag.png" 2>>"$work/import.log" ||
        fail "$tag: no screenshot: $(cat "$work/import.log")"
    echo "ok: $tag: screenshot $artifacts/$tag.png ($(identify -format '%wx%h' "$artifacts/$tag.png"))"

    stop "$qarn_pid"
    qarn_pid=''
    stop "$xvfb_pid"
    xvfb_pid=''
}

run scale1 1 800x800x24
run scale2 2 1200x1500x24
