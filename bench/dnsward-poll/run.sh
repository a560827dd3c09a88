#!/usr/bin/env bash
# Runs the dnsward watch-period benchmark in a test bed's client namespace (needs root), once per
# DNS back end: the resolv.conf file, and a real systemd-resolved unpacked into the build tree.
#   bench/dnsward-poll/run.sh [BUILD-DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QARN_SOURCE_DIR="$(cd "$here/../.." && pwd)"
export QARN_BUILD_DIR="$(cd "${1:-$QARN_SOURCE_DIR/build}" && pwd)"
export QARN_BUNDLE_DIR="$QARN_BUILD_DIR/bundle"
binary="$QARN_BUILD_DIR/bench/dnsward-poll/bench-dnsward-poll"
[ -x "$binary" ] || cmake --build "$QARN_BUILD_DIR" --target bench-dnsward-poll
resolved_dir="$QARN_SOURCE_DIR/tests/dnsward/resolved"
root="$("$resolved_dir/fetch.sh" "$QARN_BUILD_DIR/resolved")"

. "$QARN_SOURCE_DIR/tests/testbed/lib.sh"
scratch="$(mktemp -d /tmp/dnsward-bench.XXXXXX)"
chmod 0755 "$scratch"
trap 'testbed_down; rm -rf "$scratch"' EXIT
testbed_up dnsward-bench >/dev/null
trap 'testbed_down; rm -rf "$scratch"' EXIT
# The script's lock and saved files go to the scratch folder, never to the host's /var/lib.
mkdir -p "$scratch/file" "$scratch/resolved"
testbed_cli env QARN_TEST_NETNS="$TESTBED_CLIENT_NS" QARN_RESOLV_SAVED="$scratch/file/resolv.conf.saved" \
    QARN_RESOLVECTL=/nonexistent "$binary" resolv.conf
# The same in a mount namespace of its own, where the service runs and resolv.conf names its stub.
testbed_cli unshare --mount --propagation private bash -c '
    set -euo pipefail
    . "$1/lib.sh"
    trap resolved_down EXIT
    printf "nameserver 127.0.0.53\n" > "$3/resolv.conf"
    mount --bind "$3/resolv.conf" /etc/resolv.conf
    resolved_up "$2" "$3" >&2
    "$QARN_RESOLVECTL" dns veth-cli 172.30.0.1
    QARN_TEST_NETNS="$4" QARN_RESOLV_SAVED="$3/resolv.conf.saved" "$5" systemd-resolved
' bench "$resolved_dir" "$root" "$scratch/resolved" "$TESTBED_CLIENT_NS" "$binary"
