#!/usr/bin/env bash
# The language choice of the real Qarn, read over the automation channel: the "lang" marker with each
# code, and the system locale (LANG) when there is no usable marker.
#   uictl_language.sh QARN QARN_UICTL QARN_DAEMON
set -euo pipefail

source "$(dirname "$0")/../support/qarnns.sh"
qarnns_enter QARN_UICTL_IN_NS -- bash "$0" "$@"

qarn=$1 uictl=$2 daemon=$3
qarnns_work uictl-language
fail() { echo "FAIL: $*" >&2; exit 1; }

ip link set lo up
qarnns_daemon "$daemon" "$qarn"

# One run: a fresh home, the marker's bytes (or none), the locale; then the login page's texts.
#   run TAG MARKER|- LANG SIGN_IN RESET_PASSWORD
run() {
    local tag=$1 marker=$2 lang=$3 sign_in=$4 reset=$5 home=$work/$1
    mkdir -p "$home/home" "$home/data/QARN" "$home/config" "$home/cache" "$home/runtime"
    chmod 0700 "$home/runtime"
    [ "$marker" = - ] || printf '%b' "$marker" >"$home/data/QARN/lang"
    env -u LANGUAGE -u LC_ALL -u LC_MESSAGES -u QARN_WEBSOCK_TOKEN -u DBUS_SESSION_BUS_ADDRESS \
        LANG="$lang" HOME="$home/home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        XDG_CACHE_HOME="$home/cache" XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=offscreen \
        QT_QUICK_BACKEND=software \
        "$qarn" --websock --daemon-socket "$work/daemon.sock" >"$home/qarn.console" 2>&1 &
    qarn_pid=$!
    pids+=("$qarn_pid")
    local token_file=$home/data/QARN/websock.token ok=0 i
    for ((i = 0; i < 100; i++)); do
        if [ -s "$token_file" ] &&
            XDG_DATA_HOME="$home/data" "$uictl" --timeout 2 --wait true 'check_visible btnSignIn' \
                >/dev/null 2>&1; then
            ok=1
            break
        fi
        sleep 0.2
    done
    [ "$ok" = 1 ] || fail "$tag: no login page on the channel: $(tail -20 "$home/qarn.console")"
    local name expected out
    for name in btnSignIn linkResetPassword; do
        [ "$name" = btnSignIn ] && expected=$sign_in || expected=$reset
        # --wait compares the reply's text itself, whatever the JSON escapes.
        out=$(XDG_DATA_HOME="$home/data" "$uictl" --timeout 3 --wait "$expected" "read $name" 2>&1) ||
            fail "$tag: $name reads $out, not '$expected'"
    done
    qarnns_stop_qarn
    echo "ok: $tag: \"$sign_in\", \"$reset\""
}

en=("Sign in" "Reset password") sv=("Logga in" "Återställ lösenord")
de=("Anmelden" "Passwort zurücksetzen") no=("Logg inn" "Tilbakestill passord")

run marker-en 'en' de_DE.UTF-8 "${en[@]}"
run marker-sv 'sv\n' de_DE.UTF-8 "${sv[@]}"
run marker-de 'de' sv_SE.UTF-8 "${de[@]}"
run marker-no 'no\n' en_US.UTF-8 "${no[@]}"
run marker-fr 'fr\n' sv_SE.UTF-8 "${sv[@]}"
run marker-upper 'SV' de_DE.UTF-8 "${de[@]}"
run lang-sv_SE - sv_SE.UTF-8 "${sv[@]}"
run lang-de_DE - de_DE.UTF-8 "${de[@]}"
run lang-de_AT - de_AT.UTF-8 "${de[@]}"
run lang-nb_NO - nb_NO.UTF-8 "${no[@]}"
run lang-nn_NO - nn_NO.UTF-8 "${no[@]}"
run lang-fr_FR - fr_FR.UTF-8 "${en[@]}"
