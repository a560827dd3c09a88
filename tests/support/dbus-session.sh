#!/usr/bin/env bash
# Runs a command in a private D-Bus session with an unlocked gnome-keyring and a private HOME,
# so keychain tests use a real Secret Service and never the user's own. The keyring daemon
# ends with the session bus.
set -euo pipefail
home=$(mktemp -d /tmp/qarn-home.XXXXXX)
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_CONFIG_HOME="$home/.config" XDG_DATA_HOME="$home/.local/share" \
       XDG_CACHE_HOME="$home/.cache" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 0700 "$XDG_RUNTIME_DIR"
dbus-run-session -- bash -c '
    eval "$(printf "some-non-empty-pass" | gnome-keyring-daemon --unlock --components=secrets)" >/dev/null
    export GNOME_KEYRING_CONTROL
    exec "$@"' bash "$@"
