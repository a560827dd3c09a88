#!/bin/sh
# Log-off script the daemon runs as root for the logoff command: ends the graphical session that is
# active on the first seat. Exit status: 0 the session was ended, 1 no active graphical session,
# 2 the session could not be ended.
set -u
loginctl=/usr/bin/loginctl
[ -x "$loginctl" ] || { echo "signout: $loginctl is missing" >&2; exit 2; }
session=$("$loginctl" show-seat seat0 --property=ActiveSession --value 2>/dev/null || true)
if [ -z "$session" ]; then
    echo "signout: no active session on seat0" >&2
    exit 1
fi
type=$("$loginctl" show-session "$session" --property=Type --value 2>/dev/null || true)
case "$type" in
    x11|wayland|mir) ;;
    *) echo "signout: session $session is not graphical ($type)" >&2; exit 1 ;;
esac
"$loginctl" terminate-session "$session" || exit 2
exit 0
