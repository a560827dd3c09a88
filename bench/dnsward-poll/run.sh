#!/usr/bin/env bash
# Runs the dnsward watch-period benchmark in a test bed's client namespace (needs root).
#   bench/dnsward-poll/run.sh [BUILD-DIR]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
export QARN_SOURCE_DIR="$(cd "$here/../.." && pwd)"
export QARN_BUILD_DIR="$(cd "${1:-$QARN_SOURCE_DIR/build}" && pwd)"
export QARN_BUNDLE_DIR="$QARN_BUILD_DIR/bundle"
binary="$QARN_BUILD_DIR/bench/dnsward-poll/bench-dnsward-poll"
[ -x "$binary" ] || cmake --build "$QARN_BUILD_DIR" --target bench-dnsward-poll

. "$QARN_SOURCE_DIR/tests/testbed/lib.sh"
scratch="$(mktemp -d /tmp/dnsward-bench.XXXXXX)"
trap 'testbed_down; rm -rf "$scratch"' EXIT
testbed_up dnsward-bench >/dev/null
trap 'testbed_down; rm -rf "$scratch"' EXIT
# The script's lock and saved file go to the scratch folder, never to the host's /var/lib.
testbed_cli env QARN_TEST_NETNS="$TESTBED_CLIENT_NS" QARN_RESOLV_SAVED="$scratch/resolv.conf.saved" "$binary"
