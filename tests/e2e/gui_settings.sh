#!/usr/bin/env bash
# The settings through the automation channel of the real Qarn --websock beside a real daemon and
# the provider emulator, in a network namespace of their own: the custom DNS choice reaches the DNS
# model's store file, a stored list the user broke by hand comes back with its good rows only, and
# the IPv6 switch changes the account at the provider.
#   gui_settings.sh QARN QARN_UICTL QARN_DAEMON EMULATOR
set -euo pipefail

if [ -z "${QARN_GUI_SETTINGS_IN_NS:-}" ]; then
    [ "$(id -u)" -eq 0 ] || { echo "SKIP: needs root for a network namespace"; exit 0; }
    exec env QARN_GUI_SETTINGS_IN_NS=1 unshare --net -- bash "$0" "$@"
fi

qarn=$1 uictl=$2 daemon=$3 emulator=$4
ca=${QARN_BUILD_DIR:?}/pki/ca.crt
accounts=${QARN_SOURCE_DIR:?}/tools/provider-emulator/data/accounts.json
work=$(mktemp -d /tmp/qarn-gui-settings.XXXXXX)
chmod 0755 "$work"
pids=()
qarn_pid=
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; tail -n 30 "$work/qarn.console" >&2 || true; exit 1; }
ip link set lo up

# The development build's web host, https://localhost:18443, on this namespace's own loopback.
"$emulator" --port 18443 --idle-timeout 300 >"$work/emulator.log" 2>&1 </dev/null &
pids+=("$!")
for ((i = 0; i < 100; i++)); do grep -q listening "$work/emulator.log" && break; sleep 0.1; done
grep -q listening "$work/emulator.log" || fail "the emulator did not start: $(cat "$work/emulator.log")"
control() { curl -sS --cacert "$ca" "https://localhost:18443/control$1"; }

mkdir -p "$work/daemon-log" "$work/home" "$work/data" "$work/config" "$work/cache" "$work/runtime"
chmod 0700 "$work/runtime"
"$daemon" --log-dir "$work/daemon-log" --socket "$work/daemon.sock" --allow-client "$qarn" \
    >"$work/daemon.console" 2>&1 &
pids+=("$!")
for ((i = 0; i < 50; i++)); do [ -S "$work/daemon.sock" ] && break; sleep 0.1; done
[ -S "$work/daemon.sock" ] || fail "the daemon did not start: $(cat "$work/daemon.console")"

export HOME=$work/home XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=offscreen QT_QUICK_BACKEND=software
unset QARN_WEBSOCK_TOKEN DBUS_SESSION_BUS_ADDRESS
store=$XDG_CONFIG_HOME/QARN/dns.conf

start_qarn() {
    rm -f "$XDG_DATA_HOME/QARN/websock.token"
    "$qarn" --websock --daemon-socket "$work/daemon.sock" >"$work/qarn.console" 2>&1 &
    qarn_pid=$!
    pids+=("$qarn_pid")
    local i
    for ((i = 0; i < 100; i++)); do
        if [ -s "$XDG_DATA_HOME/QARN/websock.token" ] && "$uictl" --timeout 2 list >/dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    fail "no answer on the channel"
}
stop_qarn() {
    kill -TERM "$qarn_pid" 2>/dev/null || true
    wait "$qarn_pid" 2>/dev/null || true
}
ui() { "$uictl" --timeout 5 "$@" >>"$work/uictl.out" 2>&1 || fail "qarn-uictl $*: $(tail -n 1 "$work/uictl.out")"; }
json_ui() { "$uictl" --timeout 5 "$1" >>"$work/uictl.out" 2>&1 || fail "qarn-uictl: $(tail -n 1 "$work/uictl.out")"; }
sign_in() {
    local user password
    user=$(jq -r '.accounts[0].username' "$accounts")
    password=$(jq -r '.accounts[0].password' "$accounts")
    json_ui "$(jq -cn --arg v "$user" '{command: "type", object: "editUsername", data: $v}')"
    json_ui "$(jq -cn --arg v "$password" '{command: "type", object: "editPassword", data: $v}')"
    ui 'click btnSignIn'
    "$uictl" --timeout 30 --wait true 'check_visible btnSettings' >/dev/null || fail "not signed in"
}
reply_data() { "$uictl" --timeout 5 "$@" | sed -n 's/.*"data":"\([^"]*\)".*/\1/p'; }

start_qarn
sign_in
ui 'click btnSettings'
ui 'click btnConnection'
[ "$(reply_data 'get_index dropboxDNS')" = 0 ] || fail "the first DNS choice is not the provider's"
ui 'set_index dropboxDNS 2'
ui --wait true 'check_visible btnAddDNS'
ui 'click btnAddDNS'
ui 'type editDNS 192.0.2.1'
ui 'click btnApplyDNSAdd'
[ "$(reply_data 'get_index dropboxDNS')" = 2 ] || fail "get_index dropboxDNS is not 2"
[ "$(reply_data 'read textDNS0')" = 192.0.2.1 ] || fail "the custom row does not read 192.0.2.1"
grep -q '^mode=2$' "$store" || fail "the store lacks mode=2: $(cat "$store")"
grep -qF '{\"dnsIP\":\"192.0.2.1\"}' "$store" || fail "the store lacks the row: $(cat "$store")"
echo "ok: Custom DNS with 192.0.2.1 is chosen and stored in $store"

# A row the user broke by hand, and a command in another, are dropped on the next start.
stop_qarn
sed -i 's|^dnsListJson=.*|dnsListJson="[{\\"dnsIP\\":\\"192.0.2.1\\"},{\\"dnsIP\\":\\"1.2.3.04\\"},{\\"dnsIP\\":\\"8.8.8.8 --save; id\\"},{\\"dnsIP\\":\\"2001:db8::53\\"}]"|' "$store"
start_qarn
sign_in
ui 'click btnSettings'
ui 'click btnConnection'
[ "$(reply_data 'get_index dropboxDNS')" = 2 ] || fail "the stored choice did not come back"
[ "$(reply_data 'read textDNS0')" = 192.0.2.1 ] || fail "row 0 after the restart"
[ "$(reply_data 'read textDNS1')" = 2001:db8::53 ] || fail "row 1 after the restart is not the next good row"
status=0
"$uictl" --timeout 3 'read textDNS2' >/dev/null 2>&1 || status=$?
[ "$status" = 1 ] || fail "a third row exists (exit $status)"
grep -rqs --include='*client.log' 'DNSModel: dropped a stored DNS row' "$XDG_DATA_HOME/QARN" ||
    grep -qs 'DNSModel: dropped a stored DNS row' "$work/qarn.console" || fail "the dropped rows are not logged"
echo "ok: a hand-edited store comes back with its good rows only"

# The IPv6 switch goes through the provider: the account takes the value asked for.
[ "$(control /accounts/qarn-tester | jq -r '.user.ipv6')" = false ] ||
    fail "the account starts with IPv6 on"
ui 'click btnGeneral'
ui 'click cbUseIPv6'
for ((i = 0; i < 50; i++)); do
    [ "$(control /accounts/qarn-tester | jq -r '.user.ipv6')" = true ] && break
    sleep 0.1
done
[ "$(control /accounts/qarn-tester | jq -r '.user.ipv6')" = true ] ||
    fail "the account's IPv6 did not change: $(control /accounts/qarn-tester)"
control '/requests?endpoint=settings' | grep -q 'ipv6_enabled' || fail "no settings request: $(control '/requests?endpoint=settings')"
echo "ok: the IPv6 switch turned IPv6 on at the provider"
