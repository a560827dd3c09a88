#!/usr/bin/env bash
# Signing in through the real interface: the real Qarn --websock, daemon and provider emulator in a
# network namespace of their own, a keychain in a private D-Bus session, driven by qarn-uictl. A
# dnsmasq in the namespace answers the online check's names (a mount namespace of its own gives the
# programs a resolv.conf pointing at it; the host's stays as it is).
#   gui_login.sh QARN QARN_UICTL QARN_DAEMON PROVIDER_EMULATOR DBUS_SESSION_SH
set -euo pipefail

source "$(dirname "$0")/../support/qarnns.sh"
qarnns_enter QARN_GUI_LOGIN_IN_NS --mount --propagation private -- bash "$5" bash "$0" "$@"

qarn=$1 uictl=$2 daemon=$3 emulator=$4
ca=${QARN_BUILD_DIR:?}/pki/ca.crt
api=https://localhost:18443
user=qarn-tester
password="te st'pa\\ss\"word"
qarnns_work gui-login
fail() {
    echo "FAIL: $*" >&2
    tail -n 40 "$work/qarn.console" >&2 || true
    exit 1
}

ctl() { curl -sS --cacert "$ca" -H 'Expect:' "$@"; }
recorded() { ctl "$api/control/requests?endpoint=$1" | jq '.requests | length'; }
ui() { "$uictl" --timeout 10 "$@"; }
type_into() { ui "$(jq -nc --arg o "$1" --arg d "$2" '{command: "type", object: $o, data: $d}')" >/dev/null; }

ip link set lo up
echo "nameserver 127.0.0.1" >"$work/resolv.conf"
mount --bind "$work/resolv.conf" /etc/resolv.conf
dnsmasq --keep-in-foreground --conf-file=/dev/null --no-resolv --no-hosts --listen-address=127.0.0.1 \
    --bind-interfaces --user=root --address=/qarn.test/127.0.0.1 >"$work/dnsmasq.console" 2>&1 &
pids+=("$!")
qarnns_emulator "$emulator"

qarnns_daemon "$daemon" "$qarn"

# Nothing stored yet: the login page waits.
qarnns_qarn "$qarn" "$uictl"
ui --wait true 'check_visible loginPage' >/dev/null || fail "no login page"
[ "$(recorded login)" = 0 ] || fail "a login without credentials"

# Refusals: shown once, the form usable again, no retry.
refused() {
    ctl -X DELETE "$api/control/requests" >/dev/null
    ui 'click btnSignIn' >/dev/null
    ui --timeout 20 --wait "Incorrect user credentials." 'read textLoginError' >/dev/null ||
        fail "$1: no refusal shown"
    ui --wait "Sign in" 'read btnSignIn' >/dev/null || fail "$1: the form stays busy"
    sleep 10
    [ "$(recorded login)" = 1 ] || fail "$1: $(recorded login) logins"
    ui --wait true 'check_visible loginPage' >/dev/null || fail "$1: the login page went away"
    echo "ok: $1 gives \"Incorrect user credentials.\" and no second login"
}
type_into editUsername "$user"
type_into editPassword wrong
refused "a wrong password"
type_into editPassword "$password"
ctl -X PUT "$api/control/endpoints/login" -d '{"status":403}' >/dev/null
refused "HTTP 403"
ctl -X DELETE "$api/control/endpoints/login" >/dev/null

# The right password, typed through the channel.
ctl -X DELETE "$api/control/requests" >/dev/null
ui 'click btnSignIn' >/dev/null
ui --timeout 30 --wait false 'check_visible loginPage' >/dev/null || fail "not signed in"
[ "$(ctl "$api/control/requests?endpoint=login" | jq -r '.requests[0].form | map(select(.[0] == "password"))[0][1]')" = "$password" ] ||
    fail "the password did not arrive as typed"
echo "ok: $user signs in with the typed password"

# A second start signs in from the keychain, with no input.
qarnns_stop_qarn
ctl -X DELETE "$api/control/requests" >/dev/null
qarnns_qarn "$qarn" "$uictl"
ui --timeout 30 --wait false 'check_visible loginPage' >/dev/null || fail "no sign-in from the keychain"
[ "$(recorded login)" -ge 1 ] || fail "signed in without a login"
echo "ok: a second start signs in from the keychain"

# The provider unreachable at start: the page says so and keeps trying (or, the API seen down, the
# main view opens in maintenance mode); back, the interface ends signed in with no click.
qarnns_stop_qarn
kill -TERM "$emulator_pid"
wait "$emulator_pid" 2>/dev/null || true
qarnns_qarn "$qarn" "$uictl"
ui --timeout 30 --wait "No internet connection detected. QARN will automatically try again when it detects an internet connection." \
    'read textLoginError' >/dev/null || fail "no error while the provider is away"
qarnns_emulator "$emulator"
for ((i = 0; i < 120; i++)); do
    [ "$(ctl "$api/control/requests?endpoint=login" | jq '.requests | length')" -ge 1 ] &&
        [ "$(ui 'check_visible loginPage' | jq -r .data)" = false ] &&
        [ "$(ui 'check_visible textMaintenanceBanner' | jq -r .data)" = false ] && break
    sleep 0.5
done
[ "$(recorded login)" -ge 1 ] || fail "no login once the provider is back"
ui --wait false 'check_visible loginPage' >/dev/null || fail "not signed in once the provider is back"
ui --wait false 'check_visible textMaintenanceBanner' >/dev/null || fail "still in maintenance mode"
echo "ok: with the provider away and back, the interface signs in with no click"

# A support message with logs reaches the provider.
ctl -X DELETE "$api/control/requests" >/dev/null
ui 'click tabSupport' >/dev/null
ui --wait true 'check_visible editEmail' >/dev/null || fail "no support form"
type_into editEmail "gui.test@qarn.test"
type_into editMessage "A message from the interface test."
ui 'click cbSendLogs' >/dev/null
ui 'click btnSendMessage' >/dev/null
ui --timeout 60 --wait "Thank you for your message!" 'read textSupportMessageTitle' >/dev/null ||
    fail "no success popup: $(ctl "$api/control/requests?endpoint=support" | head -c 400)"
support=$(ctl "$api/control/requests?endpoint=support")
[ "$(jq '.requests | length' <<<"$support")" = 1 ] || fail "support requests: $(jq '.requests | length' <<<"$support")"
field() { jq -r --arg k "$1" '.requests[0].form | map(select(.[0] == $k))[0][1]' <<<"$support"; }
[ "$(field email)" = "gui.test@qarn.test" ] || fail "e-mail: $(field email)"
[ "$(field message)" = "A message from the interface test." ] || fail "message: $(field message)"
[ "$(field username)" = "$user" ] || fail "user: $(field username)"
field archive | base64 -d >"$work/support.zip" || fail "the archive is not base64"
unzip -tq "$work/support.zip" >/dev/null || fail "the archive does not unzip"
ui --wait "" 'read editMessage' >/dev/null || fail "the message stays after sending"
ui --wait "gui.test@qarn.test" 'read editEmail' >/dev/null || fail "the e-mail went"
echo "ok: a support message with logs reaches the provider, its archive unzips"
ui 'click btnSupportMessageOk' >/dev/null || true

# An expired account reaches the renewal page; its button sends a new login.
ui 'click btnSettings' >/dev/null
ui 'click btnAccount' >/dev/null
ui 'click btnLogout' >/dev/null
ui --timeout 20 --wait true 'check_visible loginPage' >/dev/null || fail "no login page after the logout"
# Nothing of the last sign-in stayed in the form (the channel never reads a password field).
ui --wait "" 'read editUsername' >/dev/null || fail "the user name stayed in its field"
type_into editUsername qarn-expired
type_into editPassword expired-pass
ui 'click btnSignIn' >/dev/null
ui --timeout 30 --wait true 'check_visible renewalPage' >/dev/null || fail "no renewal page"
ui --wait false 'check_visible loginPage' >/dev/null || fail "the login page stays"
ctl -X DELETE "$api/control/requests" >/dev/null
ui 'click btnRenewed' >/dev/null
for ((i = 0; i < 100; i++)); do [ "$(recorded login)" -ge 1 ] && break; sleep 0.2; done
[ "$(recorded login)" = 1 ] || fail "the renewal button sent $(recorded login) logins"
ui --timeout 20 --wait true 'check_visible renewalPage' >/dev/null || fail "the renewal page went"
echo "ok: an expired account reaches the renewal page and its button logs in again"
