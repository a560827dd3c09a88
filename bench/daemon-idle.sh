#!/usr/bin/env bash
# Benchmark: qarn-daemon idle for 30 s, then 30 s more while a watched child runs (as a tunnel
# program does; here an update check whose script sleeps), in a network namespace of its own with
# its own log folder and socket; prints its CPU share of one core in each phase and its peak
# resident memory. Needs root and a build (qarnctl sends the request).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bundle=${QARN_BUNDLE_DIR:-$top/build/bundle}
build=${QARN_BUILD_DIR:-$top/build}
seconds=${QARN_BENCH_SECONDS:-30}
[ "$(id -u)" -eq 0 ] || { echo "daemon-idle: run as root" >&2; exit 1; }
work=$(mktemp -d /tmp/qarn-bench-idle.XXXXXX)
pid=""
cleanup() {
    [ -f "$work/child.pid" ] && kill "$(cat "$work/child.pid")" 2>/dev/null || true
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$bundle/qarn-daemon" "$work/qarn-daemon"
printf '#!/bin/sh\necho $$ > %s/child.pid\nexec sleep %s\n' "$work" "$((seconds + 30))" >"$work/update.sh"
chmod 755 "$work/update.sh"
unshare --net -- "$work/qarn-daemon" --log-dir "$work/log" --socket "$work/qarn.sock" \
    --update-script "$work/update.sh" --allow-client "$build/tools/qarnctl/qarnctl" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -S "$work/qarn.sock" ] && break; sleep 0.05; done
sleep 1 # past start-up
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
share() { # name
    local t0 s0 t1 s1
    t0=$(ticks); s0=$(date +%s.%N)
    sleep "$seconds"
    t1=$(ticks); s1=$(date +%s.%N)
    awk -v n="$1" -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" \
        'BEGIN { printf "%s: %.3f %%\n", n, 100 * t / hz / (b - a) }'
}
share daemon_idle_cpu
"$build/tools/qarnctl/qarnctl" --socket "$work/qarn.sock" --no-wait "1,updates check" >/dev/null
for _ in $(seq 100); do [ -s "$work/child.pid" ] && break; sleep 0.05; done
[ -s "$work/child.pid" ] || { echo "daemon-idle: the child did not start" >&2; exit 1; }
sleep 1
share daemon_idle_cpu_with_child
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
awk -v kb="$hwm" 'BEGIN { printf "daemon_idle_peak_rss: %.1f MiB\n", kb / 1024 }'
