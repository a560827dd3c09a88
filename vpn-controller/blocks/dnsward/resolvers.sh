#!/bin/bash
# Saves, restores, sets and reads the system's DNS servers in /etc/resolv.conf for dnsward.
#
#   resolvers.sh save | restore | get | set LIST     (LIST: IP addresses joined by ",")
#
# The file is always written in place, never renamed over: it may be a bind mount or the target
# of a link that other programs watch. Lines other than "nameserver" (search, domain, options,
# comments) are kept. A file this script wrote carries a marker line, so that a save never takes
# our own servers for the original. The two paths can be moved for tests only.
set -u

resolv_conf="${QARN_RESOLV_CONF:-/etc/resolv.conf}"
saved_conf="${QARN_RESOLV_SAVED:-/var/lib/qarn/dnsward/resolv.conf.saved}"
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

do_get() {
    local line servers=""
    if [ -f "$resolv_conf" ]; then
        while IFS= read -r line || [ -n "$line" ]; do
            if [[ $line =~ ^[[:space:]]*nameserver[[:space:]]+([^[:space:]#\;]+) ]]; then
                servers+="${servers:+,}${BASH_REMATCH[1]}"
            fi
        done < "$resolv_conf"
    fi
    printf '%s\n' "$servers"
}

do_save() {
    [ -f "$resolv_conf" ] || fail "no $resolv_conf to save"
    if is_ours "$resolv_conf"; then
        echo "resolvers.sh: $resolv_conf holds our own servers; the saved original is kept"
        return 0
    fi
    local tmp
    tmp="$(mktemp "$saved_conf.XXXXXX")" || fail "cannot write in $(dirname "$saved_conf")"
    if ! cat "$resolv_conf" > "$tmp"; then
        rm -f "$tmp"
        fail "cannot copy $resolv_conf"
    fi
    chmod 0644 "$tmp"
    mv -f "$tmp" "$saved_conf" || { rm -f "$tmp"; fail "cannot write $saved_conf"; }
}

do_restore() {
    if [ ! -f "$saved_conf" ]; then
        # Nothing saved: fine unless our own servers are still in place.
        is_ours "$resolv_conf" && fail "no saved DNS settings to restore"
        return 0
    fi
    cat "$saved_conf" > "$resolv_conf" || fail "cannot write $resolv_conf"
    rm -f "$saved_conf"
}

do_set() {
    local list="$1" server line content
    local -a servers
    [ -n "$list" ] || fail "empty DNS list"
    # Checked whole first: read stops at a line feed, which would hide what follows it.
    [[ $list =~ ^[0-9A-Fa-f:.,]+$ ]] || fail "not a list of IP addresses: '$list'"
    IFS=, read -r -a servers <<< "$list"
    [ "${#servers[@]}" -gt 0 ] || fail "empty DNS list"
    [[ $list == *, ]] && fail "empty item in DNS list"
    for server in "${servers[@]}"; do
        valid_ipv4 "$server" || valid_ipv6 "$server" || fail "not an IP address: '$server'"
    done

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

# One writer at a time: a watch killed by a later restore may leave its own set still running,
# and that set must not land after the restore.
lock_writers() {
    local dir
    dir="$(dirname "$saved_conf")"
    mkdir -p -m 0700 "$dir" || fail "cannot make $dir"
    exec 9>>"$dir/resolvers.lock" || fail "cannot open $dir/resolvers.lock"
    flock -w 10 9 || fail "another DNS change is still running"
}

case "${1:-}" in
    save | restore | set) lock_writers ;;
esac

case "${1:-}" in
    get) do_get ;;
    save) do_save ;;
    restore) do_restore ;;
    set)
        [ $# -eq 2 ] || fail "usage: $0 set LIST"
        do_set "$2"
        ;;
    *) fail "usage: $0 save|restore|get|set LIST" ;;
esac
