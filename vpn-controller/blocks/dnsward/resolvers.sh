#!/bin/bash
# Saves, restores, sets and reads the system's DNS servers for dnsward.
#
#   resolvers.sh save | restore | get | set LIST     (LIST: IP addresses joined by ",")
#
# Two back ends, chosen at each call:
#  - systemd-resolved, when its resolvectl is installed and the service answers on the system bus
#    (or /etc/resolv.conf names its stub 127.0.0.53 or links into /run/systemd/resolve/): our
#    servers go on every link that has DNS servers and on the link of the default route, with the
#    routing domain "~.", so that the stub, the NSS module and resolv.conf readers all use them.
#    The links' own servers and domains are saved and put back link by link.
#  - else /etc/resolv.conf, always written in place, never renamed over: it may be a bind mount or
#    the target of a link that other programs watch. Lines other than "nameserver" (search,
#    domain, options, comments) are kept. A file this script wrote carries a marker line, so that
#    a save never takes our own servers for the original.
# The chosen back end is logged once per call (for get, only when it changed). The paths can be
# moved for tests only.
set -u

resolv_conf="${QARN_RESOLV_CONF:-/etc/resolv.conf}"
saved_conf="${QARN_RESOLV_SAVED:-/var/lib/qarn/dnsward/resolv.conf.saved}"
# No subshells on the watch's path (get runs every few seconds): parameter expansion, not dirname.
state_dir="${saved_conf%/*}"
[ "$state_dir" != "$saved_conf" ] || state_dir=.
# Used by resolvers-resolved.sh:
# shellcheck disable=SC2034
resolved_saved="$state_dir/resolved.saved"
# shellcheck disable=SC2034
resolved_applied="$state_dir/resolved.applied"
log_file="${QARN_DNS_LOG:-/var/log/QARN/dnsward.log}"
dbus_send="${QARN_DBUS_SEND:-/usr/bin/dbus-send}"
script_dir="${BASH_SOURCE[0]%/*}"
[ "$script_dir" != "${BASH_SOURCE[0]}" ] || script_dir=.
resolvectl="${QARN_RESOLVECTL:-}"
if [ -z "$resolvectl" ]; then
    for resolvectl in /usr/bin/resolvectl /bin/resolvectl; do
        [ -x "$resolvectl" ] && break
    done
fi
marker="# Qarn: DNS servers set by dnsward"

umask 022

fail() {
    echo "resolvers.sh: $*" >&2
    exit 1
}

# True when the file at $1 was written by this script.
is_ours() {
    local line
    [ -f "$1" ] || return 1
    while IFS= read -r line || [ -n "$line" ]; do
        [ "$line" = "$marker" ] && return 0
    done < "$1"
    return 1
}

valid_ipv4() {
    local IFS=. part
    local -a parts
    [[ $1 =~ ^[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}\.[0-9]{1,3}$ ]] || return 1
    read -r -a parts <<< "$1"
    for part in "${parts[@]}"; do
        [ "$((10#$part))" -le 255 ] || return 1
    done
}

valid_ipv6() {
    [[ $1 =~ ^[0-9A-Fa-f:.]{2,45}$ && $1 == *:* ]]
}

# Checks the whole list before anything is changed; leaves the addresses in the array servers.
parse_list() {
    local list="$1" server
    [ -n "$list" ] || fail "empty DNS list"
    # Checked whole first: read stops at a line feed, which would hide what follows it.
    [[ $list =~ ^[0-9A-Fa-f:.,]+$ ]] || fail "not a list of IP addresses: '$list'"
    IFS=, read -r -a servers <<< "$list"
    [ "${#servers[@]}" -gt 0 ] || fail "empty DNS list"
    [[ $list == *, ]] && fail "empty item in DNS list"
    for server in "${servers[@]}"; do
        valid_ipv4 "$server" || valid_ipv6 "$server" || fail "not an IP address: '$server'"
    done
}

# ---- /etc/resolv.conf ----

rc_get() {
    local line list=""
    if [ -f "$resolv_conf" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            if [[ $line =~ ^[[:space:]]*nameserver[[:space:]]+([^[:space:]#\;]+) ]]; then
                list+="${list:+,}${BASH_REMATCH[1]}"
            fi
        done < "$resolv_conf"
    fi
    printf '%s\n' "$list"
}

rc_save() {
    [ -f "$resolv_conf" ] || fail "no $resolv_conf to save"
    if is_ours "$resolv_conf"; then
        echo "resolvers.sh: $resolv_conf holds our own servers; the saved original is kept"
        return 0
    fi
    local tmp
    tmp="$(mktemp "$saved_conf.XXXXXX")" || fail "cannot write in $state_dir"
    if ! cat "$resolv_conf" > "$tmp"; then
        rm -f "$tmp"
        fail "cannot copy $resolv_conf"
    fi
    chmod 0644 "$tmp"
    mv -f "$tmp" "$saved_conf" || { rm -f "$tmp"; fail "cannot write $saved_conf"; }
}

rc_restore() {
    if [ ! -f "$saved_conf" ]; then
        # Nothing saved: fine unless our own servers are still in place.
        is_ours "$resolv_conf" && fail "no saved DNS settings to restore"
        echo "resolvers.sh: no saved DNS settings to restore"
        return 0
    fi
    cat "$saved_conf" > "$resolv_conf" || fail "cannot write $resolv_conf"
    rm -f "$saved_conf"
}

rc_set() {
    local line content server
    parse_list "$1"
    content="$marker"$'\n'
    if [ -f "$resolv_conf" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            [ "$line" = "$marker" ] && continue
            [[ $line =~ ^[[:space:]]*nameserver([[:space:]]|$) ]] && continue
            content+="$line"$'\n'
        done < "$resolv_conf"
    fi
    for server in "${servers[@]}"; do
        content+="nameserver $server"$'\n'
    done
    printf '%s' "$content" > "$resolv_conf" || fail "cannot write $resolv_conf"
}

# ---- choice of back end ----

resolv_conf_is_stub() {
    local target line
    if [ -L "$resolv_conf" ]; then
        target=$(readlink "$resolv_conf")
        [[ $target == /run/systemd/resolve/* || $target == ../run/systemd/resolve/* || $target == ../../run/systemd/resolve/* ]] && return 0
    fi
    [ -f "$resolv_conf" ] || return 1
    while IFS= read -r line || [ -n "$line" ]; do
        [[ $line =~ ^[[:space:]]*nameserver[[:space:]]+127\.0\.0\.53([[:space:]#\;]|$) ]] && return 0
    done < "$resolv_conf"
    return 1
}

resolved_on_bus() {
    local out
    [ -x "$dbus_send" ] || return 1
    out=$("$dbus_send" --system --print-reply --reply-timeout=2000 --dest=org.freedesktop.DBus \
        /org/freedesktop/DBus org.freedesktop.DBus.NameHasOwner string:org.freedesktop.resolve1 2>/dev/null) || return 1
    [[ $out == *"boolean true"* ]]
}

choose_backend() {
    backend=resolv.conf
    also_file=
    reason="no resolvectl"
    [[ $resolvectl == /* && -x $resolvectl ]] || return 0
    # shellcheck source=resolvers-resolved.sh
    . "$script_dir/resolvers-resolved.sh" || fail "cannot read $script_dir/resolvers-resolved.sh"
    if resolv_conf_is_stub; then
        backend=systemd-resolved
        reason="$resolv_conf uses its stub"
    elif resolved_on_bus && resolved_serves_here; then
        backend=systemd-resolved
        reason="the service answers on the system bus"
        # The service takes a file of its own servers as its global ones, and programs that read
        # the file bypass it: the file is set too.
        if [ -f "$resolv_conf" ]; then
            also_file=1
            reason+="; $resolv_conf is its own file"
        fi
    else
        reason="systemd-resolved does not answer"
    fi
}

log_backend() {
    local verb=$1 last="" now
    [[ $log_file == */* ]] && { [ -d "${log_file%/*}" ] || return 0; }
    if [ "$verb" = get ]; then
        # The watch reads every few seconds: only a change of back end is worth a line.
        [ -f "$state_dir/backend" ] && read -r last < "$state_dir/backend"
        [ "$last" = "$backend" ] && return 0
        [ -d "$state_dir" ] && printf '%s\n' "$backend" > "$state_dir/backend" 2>/dev/null
    fi
    printf -v now '%(%Y-%m-%d %H:%M:%S)T' -1
    printf '[%s] [debug] - [{resolvers.sh} %s: DNS back end %s (%s)]\n' "$now" "$verb" "$backend" "$reason" \
        >> "$log_file" 2>/dev/null || true
}

# One writer at a time: a watch killed by a later restore may leave its own set still running,
# and that set must not land after the restore.
lock_writers() {
    mkdir -p -m 0700 "$state_dir" || fail "cannot make $state_dir"
    exec 9>>"$state_dir/resolvers.lock" || fail "cannot open $state_dir/resolvers.lock"
    flock -w 10 9 || fail "another DNS change is still running"
}

verb="${1:-}"
case "$verb" in
    get | save | restore) [ $# -eq 1 ] || fail "usage: $0 $verb" ;;
    set) [ $# -eq 2 ] || fail "usage: $0 set LIST" ;;
    *) fail "usage: $0 save|restore|get|set LIST" ;;
esac
[ "$verb" = get ] || lock_writers
choose_backend
log_backend "$verb"
if [ "$backend" = systemd-resolved ]; then prefix=rd; else prefix=rc; fi
case "$verb" in
    get) "${prefix}_get" ;;
    save) "${prefix}_save" ;;
    restore) "${prefix}_restore" ;;
    set) "${prefix}_set" "$2" ;;
esac
if [ -n "$also_file" ] && [ "$verb" != get ]; then
    case "$verb" in
        save) rc_save ;;
        restore) rc_restore ;;
        set) rc_set "$2" ;;
    esac
fi
