# The set-up shared by the scripts that drive the real Qarn --websock beside a real daemon (and the
# provider emulator) in a network namespace of their own. Source it; the script defines fail().
# The functions keep their state in the script's variables: work, pids, qarn_pid, emulator_pid.

# qarnns_enter MARKER [UNSHARE_OPTION...] -- COMMAND...
# Runs COMMAND (the script again) once in a network namespace of its own; without root, which a
# namespace needs, the run is skipped.
qarnns_enter() {
    local marker=$1
    shift
    [ -z "${!marker:-}" ] || return 0
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a network namespace"; exit 0; }
    exec env "$marker=1" unshare --net "$@"
}

# qarnns_work NAME: the run's folder $work, open to the daemon's peer checks, and $pids; at exit the
# script's qarnns_on_exit (when it has one) runs, the programs in $pids end and $work goes.
qarnns_work() {
    work=$(mktemp -d "/tmp/qarn-$1.XXXXXX")
    chmod 0755 "$work"
    pids=()
    qarn_pid=
    trap qarnns_cleanup EXIT
}
qarnns_cleanup() {
    local pid
    if declare -F qarnns_on_exit >/dev/null; then qarnns_on_exit; fi
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}

# qarnns_daemon DAEMON QARN: the daemon on $work/daemon.sock, serving QARN, logging to $work/daemon-log.
qarnns_daemon() {
    local i
    mkdir -p "$work/daemon-log"
    "$1" --log-dir "$work/daemon-log" --socket "$work/daemon.sock" --allow-client "$2" \
        >"$work/daemon.console" 2>&1 &
    pids+=("$!")
    for ((i = 0; i < 50; i++)); do [ -S "$work/daemon.sock" ] && return 0; sleep 0.1; done
    fail "the daemon did not start: $(cat "$work/daemon.console")"
}

# qarnns_emulator EMULATOR [OPTION...]: the provider emulator at the development build's web host,
# https://localhost:18443, on this namespace's loopback; its output goes to $work/emulator.console.
qarnns_emulator() {
    local emulator=$1 i
    shift
    "$emulator" --port 18443 "$@" >"$work/emulator.console" 2>&1 </dev/null &
    emulator_pid=$!
    pids+=("$emulator_pid")
    for ((i = 0; i < 100; i++)); do grep -q listening "$work/emulator.console" && return 0; sleep 0.1; done
    fail "the emulator did not start: $(cat "$work/emulator.console")"
}

# qarnns_home DIR: a private home and XDG folders under DIR, no session bus, and Qt offscreen, for
# the programs started after it.
qarnns_home() {
    mkdir -p "$1/home" "$1/data" "$1/config" "$1/cache" "$1/runtime"
    chmod 0700 "$1/runtime"
    export HOME=$1/home XDG_DATA_HOME=$1/data XDG_CONFIG_HOME=$1/config XDG_CACHE_HOME=$1/cache
    export XDG_RUNTIME_DIR=$1/runtime
    unset DBUS_SESSION_BUS_ADDRESS
}

# qarnns_qarn QARN QARN_UICTL: Qarn --websock on the daemon's socket, offscreen, its output added to
# $work/qarn.console; returns once the channel answers with the token that start wrote.
qarnns_qarn() {
    local token_file=$XDG_DATA_HOME/QARN/websock.token i
    rm -f "$token_file"
    # qarn-uictl would take a token of the caller's over the file.
    unset QARN_WEBSOCK_TOKEN
    env QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software \
        "$1" --websock --daemon-socket "$work/daemon.sock" >>"$work/qarn.console" 2>&1 &
    qarn_pid=$!
    pids+=("$qarn_pid")
    for ((i = 0; i < 100; i++)); do
        if [ -s "$token_file" ] && "$2" --timeout 2 list >/dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    fail "no answer on the channel: $(tail -n 20 "$work/qarn.console")"
}
# qarnns_stop_qarn: SIGTERM to that Qarn, and its end.
qarnns_stop_qarn() {
    local pid kept=()
    [ -n "$qarn_pid" ] || return 0
    kill -TERM "$qarn_pid" 2>/dev/null || true
    wait "$qarn_pid" 2>/dev/null || true
    for pid in "${pids[@]}"; do [ "$pid" = "$qarn_pid" ] || kept+=("$pid"); done
    pids=("${kept[@]}")
    qarn_pid=
}
