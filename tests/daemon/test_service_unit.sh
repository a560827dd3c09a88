#!/usr/bin/env bash
# The daemon's systemd unit: systemd accepts it whole, and it orders the daemon (with its
# persistent kill switch) before the network comes up and after the firewall service.
set -euo pipefail
unit="$QARN_SOURCE_DIR/packaging/qarn-daemon.service"
work=$(mktemp -d /tmp/qarn-unit.XXXXXX)
trap 'rm -rf "$work"' EXIT
# The installed path does not exist here: verify the same unit over the built daemon.
sed "s|^ExecStart=/opt/QARN/qarn-daemon|ExecStart=$QARN_BUNDLE_DIR/qarn-daemon|" "$unit" >"$work/qarn-daemon.service"
if ! systemd-analyze verify "$work/qarn-daemon.service" >"$work/out" 2>&1 || [ -s "$work/out" ]; then
    echo "FAIL: systemd-analyze verify:"; cat "$work/out"; exit 1
fi
# Every value of a key, across its lines, one per line.
values() { sed -n "s/^$1=//p" "$unit" | tr ' ' '\n'; }
failed=0
expect() { # key value
    if ! values "$1" | grep -qx "$2"; then echo "FAIL: no $1=$2"; failed=1; fi
}
expect Wants network-pre.target
expect Before network-pre.target
expect After local-fs.target
expect After nftables.service
expect Type notify
expect KillMode process
expect Restart always
# Ordered after network-pre.target the daemon could never run before the network.
if values After | grep -qx 'network-pre.target\|network.target\|network-online.target'; then
    echo "FAIL: ordered after the network"; failed=1
fi
[ "$failed" -eq 0 ] && echo "unit checks passed"
exit "$failed"
