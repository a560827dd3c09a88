#!/bin/sh
# Log-off script the daemon runs as root for the logoff command: ends the graphical session of the
# user who asked, whose uid the daemon hands this child alone in QARN_REQUESTER_UID. Exit status:
# 0 the session was ended, 1 that user has no graphical session (or no user was named), 2 the
# session could not be ended. QARN_LOGINCTL names a stand-in loginctl for tests.
set -u
loginctl=${QARN_LOGINCTL:-/usr/bin/loginctl}
uid=${QARN_REQUESTER_UID:-}
[ -x "$loginctl" ] || { echo "signout: $loginctl is missing" >&2; exit 2; }
case "$uid" in
    ''|*[!0-9]*) echo "signout: no requesting user" >&2; exit 1 ;;
esac
# The user's own graphical session, whichever seat shows it; never another user's.
session=$("$loginctl" show-user "$uid" --property=Display --value 2>/dev/null || true)
if [ -z "$session" ]; then
    echo "signout: uid $uid has no graphical session" >&2
    exit 1
fi
owner=$("$loginctl" show-session "$session" --property=User --value 2>/dev/null || true)
if [ "$owner" != "$uid" ]; then
    echo "signout: session $session belongs to uid '$owner', not to uid $uid" >&2
    exit 1
fi
type=$("$loginctl" show-session "$session" --property=Type --value 2>/dev/null || true)
case "$type" in
    x11|wayland|mir) ;;
    *) echo "signout: session $session is not graphical ($type)" >&2; exit 1 ;;
esac
echo "signout: ending session $session of uid $uid" >&2
"$loginctl" terminate-session "$session" || exit 2
exit 0
