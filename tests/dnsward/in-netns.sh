#!/usr/bin/env bash
# Runs a command inside a fresh network namespace whose /etc/resolv.conf is a private copy, so
# that the DNS script can never touch the host's file. The namespace is removed afterwards.
#
#   in-netns.sh COMMAND [ARGS...]
# The command sees QARN_TEST_NETNS (the namespace's name) and QARN_TEST_WORK_DIR (a scratch folder).
set -euo pipefail

ns="qarn-dnsward-$$-$RANDOM"
work="$(mktemp -d /tmp/qarn-dnsward.XXXXXX)"

cleanup() {
    local pids
    pids="$(ip netns pids "$ns" 2>/dev/null || true)"
    [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    ip netns del "$ns" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

ip netns add "$ns"
ip -n "$ns" link set lo up
printf '# resolv.conf of the test namespace\nnameserver 192.0.2.53\n' > "$work/resolv.conf"
export QARN_TEST_NETNS="$ns" QARN_TEST_WORK_DIR="$work"
# The saved original goes to the scratch folder, never to the host's /var/lib.
export QARN_RESOLV_SAVED="$work/saved/resolv.conf.saved"
ip netns exec "$ns" /bin/sh -c 'mount --bind "$1" /etc/resolv.conf && shift && exec "$@"' sh "$work/resolv.conf" "$@"
