#!/usr/bin/env bash
# Started by an ordinary user, the daemon prints only the root-privileges message on standard error
# and exits 1; an unwritable log folder is an error line on standard output, not a crash.
set -euo pipefail
[ "$(id -u)" -eq 0 ] || { echo "needs root to switch to another user"; exit 1; }
work=$(mktemp -d /tmp/qarn-nonroot.XXXXXX)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$QARN_BUNDLE_DIR/qarn-daemon" "$work/qarn-daemon"
mkdir -m 0755 "$work/root-only"
as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; }
fail() { echo "FAIL: $*"; exit 1; }

# The log folder cannot be created by that user.
status=0
as_nobody "$work/qarn-daemon" --log-dir "$work/root-only/log" --socket "$work/s.sock" \
    >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
printf 'ERROR: QARN daemon requires root privileges\n' | cmp -s - "$work/err" || fail "stderr: $(cat "$work/err")"
grep -q "\[error\] - \[{Log} Cannot create log directory '$work/root-only/log'\]" "$work/out" \
    || fail "no log-folder error line: $(cat "$work/out")"
grep -q "QARN Daemon started" "$work/out" || fail "no banner"
[ ! -e "$work/s.sock" ] || fail "a socket was made"

# A log folder the user can write: the same refusal, and nothing of the server is built.
mkdir -m 0777 "$work/open"
status=0
as_nobody "$work/qarn-daemon" --log-dir "$work/open/log" --socket "$work/s.sock" >"$work/out" 2>"$work/err" || status=$?
[ "$status" -eq 1 ] || fail "exit status $status, not 1"
printf 'ERROR: QARN daemon requires root privileges\n' | cmp -s - "$work/err" || fail "stderr: $(cat "$work/err")"
if grep -q "QarnServer" "$work/out"; then fail "the server was built"; fi
[ ! -e "$work/s.sock" ] || fail "a socket was made"
echo "1 passed, 0 failed"
