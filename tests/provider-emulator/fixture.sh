#!/usr/bin/env bash
# The ctest fixture "provider_emulator": one emulator on the development build's port 18443 with
# its default PKI and data, for the tests that require the fixture (they also take LOCKS port-18443).
#   fixture.sh start|stop|check EMULATOR
set -euo pipefail
action=${1:?usage: fixture.sh start|stop|check EMULATOR}
emulator=$(readlink -f "${2:?usage: fixture.sh start|stop|check EMULATOR}")
dir="${QARN_BUILD_DIR:?}/provider-emulator-fixture"
pid_file="$dir/emulator.pid"
log="$dir/emulator.log"
port=18443

stop() {
    [ -s "$pid_file" ] || return 0
    local pid
    pid=$(cat "$pid_file")
    rm -f "$pid_file"
    # Only our own emulator, never a process that took over the number.
    [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null || true)" = "$emulator" ] || return 0
    kill "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        # Gone, or a zombie that init has not reaped yet.
        case "$(cut -d' ' -f3 "/proc/$pid/stat" 2>/dev/null || true)" in ''|Z) return 0 ;; esac
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
}

case "$action" in
    start)
        mkdir -p "$dir"
        stop
        # The idle time-out ends it should the clean-up never run.
        setsid "$emulator" --port "$port" --idle-timeout 900 > "$log" 2>&1 < /dev/null &
        echo $! > "$pid_file"
        for _ in $(seq 1 100); do
            grep -q "listening" "$log" && { echo "provider emulator fixture: $(cat "$log")"; exit 0; }
            kill -0 "$(cat "$pid_file")" 2>/dev/null || break
            sleep 0.1
        done
        cat "$log" >&2
        stop
        echo "fixture.sh: the provider emulator did not start" >&2
        exit 1
        ;;
    stop)
        stop
        ;;
    check)
        # The development build's web host, trusted through the build's CA.
        out=$(curl -sS --max-time 10 --cacert "$QARN_BUILD_DIR/pki/ca.crt" "https://localhost:$port/control")
        echo "$out" | grep -q "\"port\":$port" || { echo "fixture.sh: unexpected answer: $out" >&2; exit 1; }
        curl -sS --max-time 10 --cacert "$QARN_BUILD_DIR/pki/ca.crt" -o /dev/null -w '%{http_code}' \
            "https://[::1]:$port/ip" | grep -qx 200 || { echo "fixture.sh: ::1 does not answer" >&2; exit 1; }
        ;;
    *)
        echo "usage: fixture.sh start|stop|check EMULATOR" >&2
        exit 2
        ;;
esac
