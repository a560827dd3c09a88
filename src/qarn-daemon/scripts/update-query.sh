#!/bin/sh
# Update-check script the daemon runs as root for "updates check": asks the installer's maintenance
# tool beside it whether the installed product has updates. Exit status: 0 up to date, 1 updates are
# available, 2 the check could not be made (no maintenance tool, or it failed).
set -u
dir=$(dirname "$(readlink -f "$0")")
tool="$dir/maintenancetool"
if [ ! -x "$tool" ]; then
    echo "update-query: no maintenance tool at $tool" >&2
    exit 2
fi
output=$("$tool" --checkupdates 2>/dev/null) || { echo "update-query: the check failed" >&2; exit 2; }
case "$output" in
    *"<update "*) exit 1 ;;
    *) exit 0 ;;
esac
