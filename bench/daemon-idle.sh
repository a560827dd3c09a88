#!/usr/bin/env bash
# Benchmark: qarn-daemon idle for 30 s (in a network namespace of its own, with its own log folder
# and socket); prints its CPU share of one core and its peak resident memory. Needs root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
bundle=${QARN_BUNDLE_DIR:-$top/build/bundle}
seconds=${QARN_BENCH_SECONDS:-30}
[ "$(id -u)" -eq 0 ] || { echo "daemon-idle: run as root" >&2; exit 1; }
work=$(mktemp -d /tmp/qarn-bench-idle.XXXXXX)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cp "$bundle/qarn-daemon" "$work/qarn-daemon"
unshare --net -- "$work/qarn-daemon" --log-dir "$work/log" --socket "$work/qarn.sock" >/dev/null 2>&1 &
pid=$!
for _ in $(seq 100); do [ -S "$work/qarn.sock" ] && break; sleep 0.05; done
sleep 1 # past start-up
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
hz=$(getconf CLK_TCK)
t0=$(ticks); s0=$(date +%s.%N)
sleep "$seconds"
t1=$(ticks); s1=$(date +%s.%N)
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
awk -v t="$((t1 - t0))" -v hz="$hz" -v a="$s0" -v b="$s1" 'BEGIN { printf "daemon_idle_cpu: %.3f %%\n", 100 * t / hz / (b - a) }'
awk -v kb="$hwm" 'BEGIN { printf "daemon_idle_peak_rss: %.1f MiB\n", kb / 1024 }'
