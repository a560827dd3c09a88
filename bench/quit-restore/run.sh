#!/usr/bin/env bash
# SIGTERM to a connected Qarn (kill switch on connection) in a test bed: the median over 5 runs,
# per protocol, of the time until everything is restored (no tunnel interface, no kill-switch
# table, resolv.conf the original) and of the time to the process's end (which holds the quit's
# 2000 ms). Needs root and a build (the program, the daemon, the emulator, qarn_e2e_prepare).
#   bench/quit-restore/run.sh [BUILD-DIR]
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
if [ "${1:-}" != --inner ]; then
    QARN_SOURCE_DIR="$(cd "$here/../.." && pwd)"
    QARN_BUILD_DIR="$(cd "${1:-$QARN_SOURCE_DIR/build}" && pwd)"
    export QARN_SOURCE_DIR QARN_BUILD_DIR
    export QARN_BUNDLE_DIR="$QARN_BUILD_DIR/bundle"
    export QARN_E2E_PREPARE="$QARN_BUILD_DIR/tests/e2e/qarn_e2e_prepare"
    export QARN_PROVIDER_EMULATOR="$QARN_BUILD_DIR/tools/provider-emulator/provider-emulator"
    [ "$(id -u)" = 0 ] || { echo "quit-restore: run as root (network namespaces)" >&2; exit 1; }
    cmake --build "$QARN_BUILD_DIR" --target Qarn qarn-daemon provider-emulator qarn_e2e_prepare >/dev/null
    # shellcheck source=tests/e2e/qarnbed.sh
    . "$QARN_SOURCE_DIR/tests/e2e/qarnbed.sh"
    qarnbed_run quit-bench "$here/run.sh"
    exit $?
fi

. "$QARN_SOURCE_DIR/tests/e2e/qarnbed.sh"
qarnbed_inner
start_daemon || { echo "quit-restore: the daemon did not start" >&2; exit 1; }
now_ms() { date +%s%3N; }
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

for protocol in openvpn wireguard; do
    wireguard=false
    [ "$protocol" = wireguard ] && wireguard=true
    : >"$work/restored.ms"
    : >"$work/ended.ms"
    for ((run = 0; run < 5; run++)); do
        start_qarn "$protocol-$run" killSwitch=1 wireguardUse=$wireguard || exit 1
        if ! wait_connected 1 120; then
            echo "quit-restore: $protocol run $run did not connect" >&2
            show_log >&2
            exit 1
        fi
        # The kill switch's table and the DNS come a moment after the state.
        for ((i = 0; i < 100; i++)); do has_table && break; sleep 0.05; done
        start=$(now_ms)
        kill -TERM "$qarn_pid"
        restored_at='' ended_at=''
        for ((i = 0; i < 3000; i++)); do
            [ -z "$restored_at" ] && restored && restored_at=$(now_ms)
            [ -z "$ended_at" ] && ! kill -0 "$qarn_pid" 2>/dev/null && ended_at=$(now_ms)
            [ -n "$restored_at" ] && [ -n "$ended_at" ] && break
            sleep 0.01
        done
        wait "$qarn_pid" 2>/dev/null
        qarn_pid=
        [ -n "$restored_at" ] || { echo "quit-restore: $protocol run $run was not restored" >&2; exit 1; }
        echo $((restored_at - start)) >>"$work/restored.ms"
        echo $((${ended_at:-$(now_ms)} - start)) >>"$work/ended.ms"
        # The next start waits out the engine's 3 s between a stop and a start.
        sleep 3
    done
    echo "quit-restored-$protocol: $(median <"$work/restored.ms") ms"
    echo "quit-process-end-$protocol: $(median <"$work/ended.ms") ms"
done
stop_daemon
