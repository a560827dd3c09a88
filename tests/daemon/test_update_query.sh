#!/usr/bin/env bash
# The update-check script's exit statuses: 0 up to date, 1 updates available, 2 cannot check.
set -euo pipefail
work=$(mktemp -d /tmp/qarn-update-query.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp "$QARN_SOURCE_DIR/src/qarn-daemon/scripts/update-query.sh" "$work/"
check() { # expected-status tool-body
    rm -f "$work/maintenancetool"
    if [ -n "$2" ]; then printf '#!/bin/sh\n%s\n' "$2" >"$work/maintenancetool"; chmod +x "$work/maintenancetool"; fi
    status=0
    "$work/update-query.sh" 2>/dev/null || status=$?
    [ "$status" -eq "$1" ] || { echo "FAIL: tool '$2' gave $status, not $1"; exit 1; }
}
check 2 ""
check 0 'echo "<updates></updates>"'
check 1 'echo "<updates><update name=\"qarn\" version=\"2.6.0\"/></updates>"'
check 2 'exit 5'
echo "4 passed, 0 failed"
