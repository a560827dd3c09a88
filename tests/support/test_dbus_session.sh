#!/usr/bin/env bash
# The test D-Bus session: the keyring serves from the command's first moment, the command's exit
# status comes through, and neither the keyring daemon nor the private home outlives the command.
set -uo pipefail
session=${QARN_SOURCE_DIR:?}/tests/support/dbus-session.sh
out=$(mktemp -d /tmp/qarn-dbus-session-test.XXXXXX)
trap 'rm -rf "$out"' EXIT
failures=0
fail() { echo "FAIL - $*"; failures=$((failures + 1)); }

status=0
"$session" bash -c '
    echo "$HOME" >"$1/home"
    dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
        org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets >"$1/keyring" || exit 9
    exit 3' bash "$out" 2>"$out/stderr" || status=$?
[ "$status" = 3 ] || fail "the command's status 3 came back as $status: $(cat "$out/stderr")"
home=$(cat "$out/home" 2>/dev/null)
case "$home" in /tmp/qarn-home.*) [ ! -e "$home" ] || fail "$home is left" ;; *) fail "HOME was '$home'" ;; esac
keyring=$(awk '{ print $2 }' "$out/keyring" 2>/dev/null)
if [ -z "$keyring" ]; then
    fail "org.freedesktop.secrets had no owner when the command started"
else
    # Ended means gone or a zombie not yet reaped (its parent is init).
    for ((i = 0; i < 50; i++)); do
        state=$(awk '{ print $3 }' "/proc/$keyring/stat" 2>/dev/null)
        [ -z "$state" ] || [ "$state" = Z ] && break
        sleep 0.1
    done
    [ -z "$state" ] || [ "$state" = Z ] || { fail "the keyring daemon $keyring outlives the command"; kill "$keyring"; }
fi

((failures == 0)) && echo "all passed"
((failures == 0))
