#!/usr/bin/env bash
# The log-off script ends only a graphical session of the requesting uid, through a stand-in
# loginctl that answers from a fixture and records what it was asked to end.
set -euo pipefail
work=$(mktemp -d /tmp/qarn-signout.XXXXXX)
trap 'rm -rf "$work"' EXIT
script="$QARN_SOURCE_DIR/src/qarn-daemon/scripts/signout.sh"
cat >"$work/loginctl" <<'STANDIN'
#!/bin/sh
# show-seat: another user's session is active on seat0 in every case.
case "$1 $2" in
    "show-seat seat0") echo 7 ;;
    "show-user $FIX_UID") echo "$FIX_DISPLAY" ;;
    "show-user "*) exit 1 ;;
    "show-session $FIX_DISPLAY")
        case "$3" in --property=User) echo "$FIX_OWNER" ;; --property=Type) echo "$FIX_TYPE" ;; esac ;;
    "terminate-session "*) echo "$2" >>"$FIX_ENDED"; exit "$FIX_TERMINATE" ;;
    *) exit 1 ;;
esac
STANDIN
chmod +x "$work/loginctl"
passed=0
check() { # name expected-status expected-ended requester display owner type terminate-status
    : >"$work/ended"
    status=0
    QARN_LOGINCTL="$work/loginctl" QARN_REQUESTER_UID="$4" FIX_UID=1000 FIX_DISPLAY="$5" FIX_OWNER="$6" \
        FIX_TYPE="$7" FIX_TERMINATE="$8" FIX_ENDED="$work/ended" sh "$script" 2>/dev/null || status=$?
    ended=$(cat "$work/ended")
    [ "$status" -eq "$2" ] || { echo "FAIL $1: status $status, not $2"; exit 1; }
    [ "$ended" = "$3" ] || { echo "FAIL $1: ended '$ended', not '$3'"; exit 1; }
    passed=$((passed + 1))
}
check "own x11 session"          0 5  1000 5 1000 x11     0
check "own wayland session"      0 5  1000 5 1000 wayland 0
check "no graphical session"     1 "" 1000 "" 1000 x11    0
check "another user asks"        1 "" 1001 5 1000 x11     0
check "session of another owner" 1 "" 1000 5 1001 x11     0
check "a text console"           1 "" 1000 5 1000 tty     0
check "no requester"             1 "" ""   5 1000 x11     0
check "requester not a number"   1 "" "1000;x" 5 1000 x11 0
check "terminate fails"          2 5  1000 5 1000 x11     1
echo "$passed passed, 0 failed"
