#!/usr/bin/env bash
# Which back end the DNS script picks, as a table: it must take systemd-resolved only where the
# service is in use and its resolvectl is installed, and log the choice. The service here is a
# stand-in resolvectl; the real one is in live.sh.
#
#   choice.sh SCRIPT
set -euo pipefail
script=$(realpath "${1:?usage: choice.sh SCRIPT}")
tmp=$(mktemp -d /tmp/dns-choice.XXXXXX)
trap 'rm -rf "$tmp"' EXIT

mkdir -p "$tmp/bin" "$tmp/state"
cat > "$tmp/bin/resolvectl" <<'FAKE'
#!/bin/sh
[ "$1" = --no-pager ] && shift
case "$1" in
    dns) printf 'Global:\nLink 1 (lo):\nLink 2 (eth0): 10.0.0.1 10.0.0.2:53#dns.lan\nLink 3 (wlan0): 10.0.0.1 fe80::1%%3\n' ;;
    *) exit 1 ;;
esac
FAKE
chmod 0755 "$tmp/bin/resolvectl"
export QARN_RESOLV_SAVED="$tmp/state/resolv.conf.saved"
export QARN_DNS_LOG="$tmp/dnsward.log"
# Servers are read through the stand-in resolvectl, not over the bus (live.sh reads the bus).
export QARN_DBUS_SEND="$tmp/bin/missing"
# Nor are they checked against this machine's routes, which the stand-in knows nothing of.
export QARN_IP="$tmp/bin/missing"
# No system bus here: the service never answers.
export DBUS_SYSTEM_BUS_ADDRESS="unix:path=$tmp/no-bus"

failures=0
# name | resolv.conf kind | resolvectl | expected back end | expected get output
while IFS='|' read -r name kind ctl backend expected; do
    [ -n "$name" ] || continue
    rm -f "$tmp/resolv.conf" "$tmp/state/backend" "$QARN_DNS_LOG"
    case "$kind" in
        plain) printf 'search lan\nnameserver 192.168.1.1\n' > "$tmp/resolv.conf" ;;
        stub) printf 'nameserver 127.0.0.53\noptions edns0 trust-ad\n' > "$tmp/resolv.conf" ;;
        link-stub) ln -s /run/systemd/resolve/stub-resolv.conf "$tmp/resolv.conf" ;;
        link-uplink) ln -s ../run/systemd/resolve/resolv.conf "$tmp/resolv.conf" ;;
        link-other) ln -s /run/NetworkManager/resolv.conf "$tmp/resolv.conf" ;;
    esac
    case "$ctl" in
        present) ctl_path="$tmp/bin/resolvectl" ;;
        absent) ctl_path="$tmp/bin/missing" ;;
        relative) ctl_path="bin/resolvectl" ;;
    esac
    got=$(cd "$tmp" && QARN_RESOLV_CONF="$tmp/resolv.conf" QARN_RESOLVECTL="$ctl_path" "$script" get 2>&1) || got="FAILED: $got"
    logged=$(grep -c "get: DNS back end $backend (" "$QARN_DNS_LOG" 2>/dev/null || true)
    if [ "$got" != "$expected" ] || [ "$logged" != 1 ]; then
        echo "FAIL $name: got '$got' (want '$expected'), $logged log lines for $backend:" >&2
        cat "$QARN_DNS_LOG" >&2 2>/dev/null || true
        failures=$((failures + 1))
    fi
done <<'TABLE'
plain file, service absent|plain|present|resolv.conf|192.168.1.1
stub named in the file|stub|present|systemd-resolved|10.0.0.1,10.0.0.2,fe80::1
link to the stub file|link-stub|present|systemd-resolved|10.0.0.1,10.0.0.2,fe80::1
relative link to the uplink file|link-uplink|present|systemd-resolved|10.0.0.1,10.0.0.2,fe80::1
link elsewhere, service absent|link-other|present|resolv.conf|
stub named but no resolvectl|stub|absent|resolv.conf|127.0.0.53
resolvectl not at an absolute path|stub|relative|resolv.conf|127.0.0.53
TABLE

# The watch reads every few seconds: a second get with the same back end logs nothing more.
printf 'nameserver 127.0.0.53\n' > "$tmp/resolv.conf"
rm -f "$QARN_DNS_LOG" "$tmp/state/backend"
for _ in 1 2; do QARN_RESOLV_CONF="$tmp/resolv.conf" QARN_RESOLVECTL="$tmp/bin/resolvectl" "$script" get >/dev/null; done
QARN_RESOLV_CONF="$tmp/resolv.conf" QARN_RESOLVECTL="$tmp/bin/missing" "$script" get >/dev/null
lines=$(grep -c "DNS back end" "$QARN_DNS_LOG")
if [ "$lines" != 2 ]; then
    echo "FAIL: two gets on one back end and one on the other logged $lines lines, want 2" >&2
    failures=$((failures + 1))
fi

# Every address is checked before resolvectl is run at all.
printf 'nameserver 127.0.0.53\n' > "$tmp/resolv.conf"
cat > "$tmp/bin/recording" <<REC
#!/bin/sh
echo "\$*" >> "$tmp/calls"
REC
chmod 0755 "$tmp/bin/recording"
for list in "10.0.0.1,10.0.0.300" "10.0.0.1,-x" "10.0.0.1," "10.0.0.1;reboot"; do
    if QARN_RESOLV_CONF="$tmp/resolv.conf" QARN_RESOLVECTL="$tmp/bin/recording" "$script" set "$list" 2>/dev/null; then
        echo "FAIL: set accepted '$list'" >&2
        failures=$((failures + 1))
    fi
done
if [ -s "$tmp/calls" ]; then
    echo "FAIL: resolvectl ran for a refused list: $(cat "$tmp/calls")" >&2
    failures=$((failures + 1))
fi

[ "$failures" = 0 ] || exit 1
echo "choice: all cases passed"
