#!/usr/bin/env bash
# Qarn's start-up against the least Qt Quick window: the median over 10 runs of exec to the mapped
# window (polled with xwininfo), and the resident memory after 30 s idle, each with the baseline's
# figure and the ratio. On a display of its own (Xvfb), in a private D-Bus session, with the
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
# start_one TITLE COMMAND...: starts it, waits until its window is mapped; sets pid and ms.
start_one() {
    local title=$1 start i
    shift
    start=$(now_ms)
    "$@" >>"$work/programs.log" 2>&1 &
    pid=$!
    for ((i = 0; i < 3000; i++)); do
        xwininfo -name "$title" 2>/dev/null | grep -q "Map State: IsViewable" && break
        sleep 0.005
    done
    ms=$(($(now_ms) - start))
}
stop_one() {
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 200; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
rss_kb() { awk '/^VmRSS:/ { print $2 }' "/proc/$1/status"; }

qarn=("$work/program/Qarn" --daemon-socket "$work/qarn.sock")
base=("$baseline" QARN-baseline)
: >"$work/qarn.ms"
: >"$work/base.ms"
for ((run = 0; run < 10; run++)); do
    start_one QARN "${qarn[@]}"
    echo "$ms" >>"$work/qarn.ms"
    stop_one
    start_one QARN-baseline "${base[@]}"
    echo "$ms" >>"$work/base.ms"
    stop_one
done
qarn_ms=$(median <"$work/qarn.ms")
base_ms=$(median <"$work/base.ms")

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
echo "gui-idle-rss: $qarn_rss kB"
echo "gui-idle-rss-baseline: $base_rss kB"
echo "gui-idle-rss-ratio: $(awk -v a="$qarn_rss" -v b="$base_rss" 'BEGIN { printf "%.2f", a / b }') x"
