#!/usr/bin/env bash
# The settings through the automation channel of the real Qarn --websock beside a real daemon and
# the provider emulator, in a network namespace of their own: the custom DNS choice reaches the DNS
# model's store file, a stored list the user broke by hand comes back with its good rows only, and
# the IPv6 switch changes the account at the provider.
#   gui_settings.sh QARN QARN_UICTL QARN_DAEMON EMULATOR
set -euo pipefail

source "$(dirname "$0")/../support/qarnns.sh"
qarnns_enter QARN_GUI_SETTINGS_IN_NS -- bash "$0" "$@"

qarn=$1 uictl=$2 daemon=$3 emulator=$4
ca=${QARN_BUILD_DIR:?}/pki/ca.crt
accounts=${QARN_SOURCE_DIR:?}/tools/provider-emulator/data/accounts.json
qarnns_work gui-settings
fail() { echo "FAIL: $*" >&2; tail -n 30 "$work/qarn.console" >&2 || true; exit 1; }
ip link set lo up

# The development build's web host, https://localhost:18443, on this namespace's own loopback.
qarnns_emulator "$emulator" --idle-timeout 300
control() { curl -sS --cacert "$ca" "https://localhost:18443/control$1"; }

qarnns_daemon "$daemon" "$qarn"
qarnns_home "$work"
store=$XDG_CONFIG_HOME/QARN/dns.conf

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

qarnns_qarn "$qarn" "$uictl"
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
qarnns_stop_qarn
sed -i 's|^dnsListJson=.*|dnsListJson="[{\\"dnsIP\\":\\"192.0.2.1\\"},{\\"dnsIP\\":\\"1.2.3.04\\"},{\\"dnsIP\\":\\"8.8.8.8 --save; id\\"},{\\"dnsIP\\":\\"2001:db8::53\\"}]"|' "$store"
qarnns_qarn "$qarn" "$uictl"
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
