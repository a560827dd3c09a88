#!/usr/bin/env bash
# The ctest fixture "qarn_testbed": one shared test bed whose env file is at
# $QARN_BUILD_DIR/testbed/fixture.env while the tests that require the fixture run.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
env_link="${QARN_BUILD_DIR:?}/testbed/fixture.env"
case "${1:-}" in
    up)
        mkdir -p "$(dirname "$env_link")"
        [ ! -e "$env_link" ] || "$here/testbed.sh" down "$(readlink -f "$env_link")" || true
        # ctest itself owns it, so that sweep keeps it while the run lasts.
        out=$(TESTBED_OWNER_PID=$PPID "$here/testbed.sh" up fixture | tail -n 1)
        ln -sfn "$out" "$env_link"
        ;;
    down)
        if [ -e "$env_link" ] || [ -L "$env_link" ]; then
            target=$(readlink "$env_link" || true)
            rm -f "$env_link"
            [ -z "$target" ] || "$here/testbed.sh" down "$target" || true
        fi
        ;;
    *) echo "usage: fixture.sh up|down" >&2; exit 2 ;;
esac
