#!/usr/bin/env bash
# wg-updown in the namespace test bed: a hook or any other setting that is not on its list never
# reaches wg-quick, in whatever spelling wg-quick would accept it, and the tunnel still comes up.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=${QARN_SOURCE_DIR:-$(cd "$here/../.." && pwd)}
script=${QARN_BUNDLE_DIR:?}/wg-updown
# A name of this run alone: wireguard-go's control sockets are shared by all namespaces.
iface=wgh-$$

# shellcheck source=../testbed/lib.sh
. "$src/tests/testbed/lib.sh"
tmp=$(mktemp -d /tmp/wg-hook-filter.XXXXXX)
cleanup() {
    local status=$?
    set +e
    [ -z "${TESTBED_ID:-}" ] || testbed_cli bash "$script" down "$tmp/$iface.conf" >/dev/null 2>&1 || true
    testbed_down
    rm -rf "$tmp"
    exit "$status"
}
testbed_up wghooks
trap cleanup EXIT
marker=$tmp/hook-ran

fail() {
    echo "FAIL: $*"
    [ -s "$tmp/up.log" ] && { echo "--- up"; cat "$tmp/up.log"; }
    exit 1
}

# Each row: where the line goes (interface: right after [Interface]; end: after the [Peer]
# section) and the line. "Table = off" would keep wg-quick from routing through the tunnel.
rows=(
    $'interface\t\vPreUp = touch '"$marker"
    $'interface\t\fPostUp = touch '"$marker"
    $'interface\t\rPreDown = touch '"$marker"
    $'interface\tPOSTUP = touch '"$marker"
    $'interface\t \t postdown\v= touch '"$marker"' # a comment'
    $'interface\tSaveConfig = true'
    $'interface\tTable = off'
    $'end\t\v[Interface]\nPostUp = touch '"$marker"
    $'end\t\f[INTERFACE] # again\r\n\fpreup = touch '"$marker"
)

for row in "${rows[@]}"; do
    where=${row%%$'\t'*}
    line=${row#*$'\t'}
    shown=$(printf '%q' "$line")
    echo "== $shown"
    config=$tmp/$iface.conf
    testbed_wg_config "$config"
    if [ "$where" = interface ]; then
        awk -v line="$line" '{ print } /^\[Interface\]$/ { print line }' "$config" >"$config.new"
    else
        { cat "$config"; printf '%s\n' "$line"; } >"$config.new"
    fi
    mv "$config.new" "$config"

    testbed_cli bash "$script" up "$config" >"$tmp/up.log" 2>&1 || fail "$shown: up failed"
    testbed_cli ip -4 address show dev "$iface" | grep -qF "$TESTBED_WG_CLIENT_ADDR/32" || fail "$shown: no address"
    testbed_cli ip -4 rule show | grep -q fwmark || fail "$shown: no route through the tunnel"
    testbed_cli ping -c 1 -W 2 "$TESTBED_WG_SERVER_ADDR" >/dev/null || fail "$shown: no ping through the tunnel"
    testbed_cli bash "$script" down "$config" >"$tmp/down.log" 2>&1 || fail "$shown: down failed"
    testbed_cli ip link show dev "$iface" >/dev/null 2>&1 && fail "$shown: $iface left after down"
    [ ! -e "$marker" ] || fail "$shown: the hook ran"
done
echo "wg-updown hook filter: all passed"
