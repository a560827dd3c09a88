#!/usr/bin/env bash
# Qarn's start-up against the least Qt Quick window: the median over 10 runs of exec to the mapped
# window (polled with xwininfo) and of exec to the first drawn frame (the toolkit's first flush of
# the window's whole area, from its painting log), and the resident memory after 30 s idle, each
# with the baseline's figure and the ratio. On a display of its own (Xvfb), in a private D-Bus session, with the
# daemon up (in a network namespace of its own, from a copy of the bundle, so it serves that
# Qarn). Needs root.
#   bench/gui-start/run.sh [BUILD-DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
src="$(cd "$here/../.." && pwd)"
build="$(cd "${1:-$src/build}" && pwd)"
baseline="$build/bench/gui-start/bench-gui-start-baseline"
[ -x "$baseline" ] || cmake --build "$build" --target bench-gui-start-baseline Qarn qarn-daemon
[ "$(id -u)" = 0 ] || { echo "gui-start: run as root (the daemon)" >&2; exit 1; }

if [ -z "${QARN_BENCH_INNER:-}" ]; then
    exec env QARN_BENCH_INNER=1 "$src/tests/support/dbus-session.sh" bash "$0" "$build"
fi

work=$(mktemp -d /tmp/qarn-gui-start.XXXXXX)
chmod 0755 "$work"
xvfb_pid='' daemon_pid=''
cleanup() {
    [ -z "$daemon_pid" ] || { kill -TERM "$daemon_pid" 2>/dev/null; wait "$daemon_pid" 2>/dev/null || true; }
    [ -z "$xvfb_pid" ] || { kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true; }
    rm -rf "$work"
}
trap cleanup EXIT

cp -a "$build/bundle" "$work/program"
mkdir -p "$work/log"
unshare --net -- "$work/program/qarn-daemon" --log-dir "$work/log" --socket "$work/qarn.sock" >"$work/daemon.console" 2>&1 &
daemon_pid=$!
for ((i = 0; i < 100; i++)); do grep -q "Starting I/O" "$work/daemon.console" 2>/dev/null && break; sleep 0.1; done

exec 5>"$work/display"
Xvfb -displayfd 5 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for ((i = 0; i < 100; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
DISPLAY=":$(head -n 1 "$work/display")"
export DISPLAY
export QT_QPA_PLATFORM=xcb
unset QT_QUICK_BACKEND

now_ms() { date +%s%3N; }
# Both programs log with the monotonic clock's seconds ("boot"), the launcher notes that clock
# just before the exec.
export QT_LOGGING_RULES="qt.widgets.painting=true" QT_MESSAGE_PATTERN="%{time boot} %{message}"
launcher='import os, sys, time
open(sys.argv[1], "w").write(str(time.monotonic_ns() // 1000000))
os.execv(sys.argv[2], sys.argv[2:])'
# first_frame LOG...: ms from the exec to the first flush of a drawn area to the window.
first_frame() {
    local frame
    frame=$(cat /dev/null "$@" 2>/dev/null | awk '/Flushing QRegion\([0-9]/ && / to window / { print $1; exit }')
    [ -n "$frame" ] || { echo "gui-start: no drawn frame in the log" >&2; echo 0; return; }
    awk -v f="$frame" -v e="$(cat "$work/exec.ms")" 'BEGIN { printf "%d", f * 1000 - e }'
}
qarn_logs() { find "$XDG_DATA_HOME/QARN" -name '*client.log' 2>/dev/null || true; }
# A mapped top-level window of that exact name (the toolkit keeps unmapped windows of the same name).
mapped() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk -v t="\"$1\"" 'index($0, t) { print $1 }'); do
        xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable" && return 0
    done
    return 1
}
# start_one TITLE COMMAND...: starts it, waits until its window is mapped; sets pid and ms.
start_one() {
    local title=$1 start i
    shift
    start=$(now_ms)
    python3 -c "$launcher" "$work/exec.ms" "$@" >"$work/program.log" 2>&1 &
    pid=$!
    for ((i = 0; i < 3000; i++)); do
        mapped "$title" && break
        sleep 0.005
    done
    ms=$(($(now_ms) - start))
}
stop_one() {
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 200; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    cat "$work/program.log" >>"$work/programs.log"
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

qarn=("$work/program/Qarn" --daemon-socket "$work/qarn.sock")
base=("$baseline" QARN-baseline)
: >"$work/qarn.ms"
: >"$work/base.ms"
: >"$work/qarn.frame"
: >"$work/base.frame"
for ((run = 0; run < 10; run++)); do
    qarn_logs | xargs -r rm -f
    start_one QARN "${qarn[@]}"
    echo "$ms" >>"$work/qarn.ms"
    stop_one
    mapfile -t logs < <(qarn_logs)
    first_frame "${logs[@]}" >>"$work/qarn.frame"
    echo >>"$work/qarn.frame"
    start_one QARN-baseline "${base[@]}"
    echo "$ms" >>"$work/base.ms"
    stop_one
    first_frame "$work/program.log" >>"$work/base.frame"
    echo >>"$work/base.frame"
done
qarn_ms=$(median <"$work/qarn.ms")
base_ms=$(median <"$work/base.ms")
qarn_frame=$(median <"$work/qarn.frame")
base_frame=$(median <"$work/base.frame")

start_one QARN "${qarn[@]}"
sleep 30
qarn_rss=$(rss_kb "$pid")
stop_one
start_one QARN-baseline "${base[@]}"
sleep 30
base_rss=$(rss_kb "$pid")
stop_one

echo "gui-start-window: $qarn_ms ms"
echo "gui-start-window-baseline: $base_ms ms"
echo "gui-start-window-ratio: $(awk -v a="$qarn_ms" -v b="$base_ms" 'BEGIN { printf "%.2f", a / b }') x"
echo "gui-start-frame: $qarn_frame ms"
echo "gui-start-frame-baseline: $base_frame ms"
echo "gui-start-frame-ratio: $(awk -v a="$qarn_frame" -v b="$base_frame" 'BEGIN { printf "%.2f", a / b }') x"
echo "gui-idle-rss: $qarn_rss kB"
echo "gui-idle-rss-baseline: $base_rss kB"
echo "gui-idle-rss-ratio: $(awk -v a="$qarn_rss" -v b="$base_rss" 'BEGIN { printf "%.2f", a / b }') x"
