#!/usr/bin/env bash
# Runs a command in a private D-Bus session with an unlocked gnome-keyring and a private HOME,
# so keychain tests use a real Secret Service and never the user's own. The keyring daemon
# outlives its bus, so it is ended with the command.
set -euo pipefail
# QARN_SESSION_HOME names a home to use (and keep) instead of a new one that goes with the run.
if [ -n "${QARN_SESSION_HOME:-}" ]; then
    home=$QARN_SESSION_HOME
else
    home=$(mktemp -d /tmp/qarn-home.XXXXXX)
    trap 'rm -rf "$home"' EXIT
fi
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
    set -euo pipefail
    eval "$(printf "some-non-empty-pass" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
    export GNOME_KEYRING_CONTROL
    # The keyring takes its bus name a moment after it forks; a command that came first would
    # have the bus start a second, locked keyring. The bus also names the daemonized process,
    # which is no child of ours.
    keyring=
    for ((i = 0; i < 200; i++)); do
        keyring=$(dbus-send --session --print-reply=literal --dest=org.freedesktop.DBus /org/freedesktop/DBus \
            org.freedesktop.DBus.GetConnectionUnixProcessID string:org.freedesktop.secrets 2>/dev/null |
            awk "{ print \$2 }") && [ -n "$keyring" ] && break
        sleep 0.05
    done
    [ -n "$keyring" ] || { echo "dbus-session: gnome-keyring did not take org.freedesktop.secrets" >&2; exit 1; }
    trap "kill $keyring 2>/dev/null || true" EXIT
    "$@"' bash "$@"
