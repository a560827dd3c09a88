#!/bin/sh
# Stand-in of the installer's maintenance tool for development builds and tests: it installs
# nothing. It appends a line "pid N" and then one line "arg TEXT" per argument to the file that
# QARN_MAINTENANCE_TOOL_RECORD names, then stays for QARN_MAINTENANCE_TOOL_LINGER seconds (0 by
# default), so a test can see that it outlives the program that started it.
record=${QARN_MAINTENANCE_TOOL_RECORD:-}
if [ -n "$record" ]; then
    {
        echo "pid $$"
        for arg in "$@"; do
            printf 'arg %s\n' "$arg"
        done
        echo "end"
    } >>"$record"
fi
linger=${QARN_MAINTENANCE_TOOL_LINGER:-0}
case $linger in
    '' | *[!0-9]*) linger=0 ;;
esac
[ "$linger" -gt 0 ] && exec sleep "$linger"
exit 0
