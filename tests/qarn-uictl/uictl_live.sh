#!/usr/bin/env bash
# qarn-uictl against the real Qarn --websock: answers on 127.0.0.1 only, with this run's token only,
# and the client log keeps no typed data and no token.
#   uictl_live.sh QARN QARN_UICTL QARN_DAEMON
set -euo pipefail

source "$(dirname "$0")/../support/qarnns.sh"
qarnns_enter QARN_UICTL_IN_NS -- bash "$0" "$@"

qarn=$1 uictl=$2 daemon=$3
qarnns_work uictl-live
fail() { echo "FAIL: $*" >&2; [ -n "${log_dir:-}" ] && { find "$XDG_DATA_HOME" -type f >&2; grep -r "Server" "$XDG_DATA_HOME" "$work/qarn.console" >&2; }; exit 1; }

# The namespace: loopback and one other address that must not reach the channel (on a veth pair
# where the kernel has it, else on lo itself: a server bound to any address answers there too).
ip link set lo up
if ip link add qarnt0 type veth peer name qarnt1 2>/dev/null; then
    ip addr add 10.203.0.1/24 dev qarnt0
    ip link set qarnt0 up
    ip link set qarnt1 up
else
    ip addr add 10.203.0.1/32 dev lo
fi

qarnns_daemon "$daemon" "$qarn"
qarnns_home "$work"
token_file=$XDG_DATA_HOME/QARN/websock.token
log_dir=$XDG_DATA_HOME/QARN

# The server starts a moment after the window; until then nothing listens.
qarnns_qarn "$qarn" "$uictl"
"$uictl" --timeout 2 list >"$work/list.out" 2>&1 || fail "list: $(cat "$work/list.out")"
grep -q '"success":true' "$work/list.out" || fail "list: $(cat "$work/list.out")"
grep -q '"tabConnection"' "$work/list.out" || fail "list without tabConnection: $(cat "$work/list.out")"
echo "ok: list answers on 127.0.0.1 with the token file"

token=$(cat "$token_file")
[ "${#token}" -eq 32 ] || fail "token of ${#token} characters"
[ "$(stat -c %a "$token_file")" = 600 ] || fail "token file mode $(stat -c %a "$token_file")"
echo "ok: a 32-character token, file mode 600"

# Bound to loopback only.
listeners=$(ss -Hltn 'sport = :9050' | awk '{print $4}')
[ "$listeners" = "127.0.0.1:9050" ] || fail "listening on: $listeners"
status=0
"$uictl" --timeout 3 --url ws://10.203.0.1:9050 list >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "the namespace's own address answered (exit $status)"
echo "ok: 10.203.0.1:9050 is refused"

# Another user, who cannot read the token file, gets 1001 and nothing else.
cp "$uictl" "$work/qarn-uictl"
chmod 0755 "$work/qarn-uictl"
mkdir -p "$work/other"
chown 65534:65534 "$work/other"
status=0
setpriv --reuid=65534 --regid=65534 --clear-groups \
    env HOME="$work/other" XDG_DATA_HOME="$work/other" "$work/qarn-uictl" --timeout 3 \
    --token-file "$token_file" 'click tabConnection' >"$work/other.out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "another user: exit $status: $(cat "$work/other.out")"
grep -q '"error_code":1001' "$work/other.out" || fail "another user: $(cat "$work/other.out")"
if setpriv --reuid=65534 --regid=65534 --clear-groups cat "$token_file" >/dev/null 2>&1; then
    fail "another user can read the token file"
fi
echo "ok: another user without the token gets 1001"

# Typed data reaches the program but never its log; nor does the token.
secret=TypedSecret$RANDOM$RANDOM
status=0
"$uictl" --timeout 3 "type mainWindow $secret" >"$work/type.out" 2>&1 || status=$?
[ "$status" = 1 ] || fail "type on an item without text: exit $status: $(cat "$work/type.out")"
grep -q '"error_code":3003' "$work/type.out" || fail "type: $(cat "$work/type.out")"
"$uictl" --timeout 3 --wait true 'check_visible loginPage' >"$work/wait.out" || fail "--wait: $(cat "$work/wait.out")"
status=0
"$uictl" --timeout 1 --wait false 'check_visible loginPage' >/dev/null 2>&1 || status=$?
[ "$status" = 2 ] || fail "--wait for a value that never comes: exit $status"
echo "ok: --wait returns on the value and times out without it"

for ((i = 0; i < 50; i++)); do
    grep -rqs --include='*client.log' "Server received message" "$log_dir" && break
    sleep 0.1
done
grep -rEqs --include='*client.log' \
    'Server received message: \{"command":"type","id":[0-9]+,"object":"mainWindow"\}' "$log_dir" ||
    fail "the request is not logged"
if grep -rqs -e "$secret" -e "$token" "$log_dir" "$work/qarn.console" --exclude=websock.token; then
    fail "typed data or the token in the client's log"
fi
echo "ok: the log names the request without its data or token"
