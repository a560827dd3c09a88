#!/usr/bin/env bash
# Runs dnsward's end-to-end tests in the client namespace of a test bed of their own, where
# /etc/resolv.conf is the test bed's copy, with the provider emulator beside them.
#
#   e2e.sh TEST-BINARY EMULATOR-BINARY
set -euo pipefail

test_binary=$1
emulator=$2
. "$QARN_SOURCE_DIR/tests/testbed/lib.sh"

scratch=$(mktemp -d /tmp/dnsward-e2e.XXXXXX)
emulator_pid=
finish() {
    [ -z "$emulator_pid" ] || kill "$emulator_pid" 2>/dev/null || true
    [ -z "$emulator_pid" ] || wait "$emulator_pid" 2>/dev/null || true
    testbed_down
    rm -rf "$scratch"
}
trap finish EXIT

testbed_up dnsward
# The test bed's own EXIT trap is replaced again: finish also takes the test bed down.
trap finish EXIT

# The emulator serves the leak probes (their names answered by the test bed's dnsmasq) and results.
testbed_cli "$emulator" --idle-timeout 300 > "$scratch/emulator.log" 2>&1 &
emulator_pid=$!
for _ in $(seq 1 100); do
    grep -q "listening" "$scratch/emulator.log" && break
    sleep 0.05
done
grep -q "listening" "$scratch/emulator.log" || { cat "$scratch/emulator.log"; echo "e2e.sh: the emulator did not start" >&2; exit 1; }

# The saved original goes to the scratch folder, never to the host's /var/lib.
testbed_cli env QARN_TEST_NETNS="$TESTBED_CLIENT_NS" QARN_TEST_DNS_ADDR="$TESTBED_DNS_ADDR" \
    QARN_RESOLV_SAVED="$scratch/saved/resolv.conf.saved" "$test_binary"
