# The systemd-resolved back end of resolvers.sh, which sources this file only when it may need
# it, so that the resolv.conf back end's calls stay cheap. Uses resolvers.sh's variables and
# helpers (fail, parse_list, rc_get, resolvectl, dbus_send, state paths).
# shellcheck shell=bash disable=SC2154


# Reads one "resolvectl dns" or "resolvectl domain" listing into the arrays link_names,
# link_indices and link_values (a blank-separated value per link; the global one under the name
# "" and the index 0).
read_links() {
    local what=$1 out line name index value
    link_names=()
    link_indices=()
    link_values=()
    out="$("$resolvectl" --no-pager "$what")" || { echo "resolvers.sh: resolvectl $what failed" >&2; return 1; }
    while IFS= read -r line; do
        if [[ $line =~ ^Global:[[:space:]]*(.*)$ ]]; then
            name=""
            index=0
            value=${BASH_REMATCH[1]}
        elif [[ $line =~ ^Link\ ([0-9]+)\ \(([^\)]+)\):[[:space:]]*(.*)$ ]]; then
            index=${BASH_REMATCH[1]}
            name=${BASH_REMATCH[2]}
            value=${BASH_REMATCH[3]}
        else
            continue
        fi
        link_names+=("$name")
        link_indices+=("$index")
        link_values+=("$value")
    done <<< "$out"
}

# Whether the service serves this network namespace: resolvectl names links by their local
# index, so a service of another namespace (reached through a shared bus socket) would change
# other links than it names. Every link it knows must be here under the same index.
resolved_serves_here() {
    local ip line i
    local -A here=()
    for ip in /usr/sbin/ip /sbin/ip /usr/bin/ip /bin/ip; do
        [ -x "$ip" ] && break
    done
    [ -x "$ip" ] || return 1
    while IFS= read -r line; do
        [[ $line =~ ^([0-9]+):\ ([^:@\ ]+) ]] && here[${BASH_REMATCH[1]}]=${BASH_REMATCH[2]}
    done < <("$ip" -o link show 2>/dev/null)
    read_links dns 2>/dev/null || return 1
    for i in "${!link_names[@]}"; do
        [ "${link_indices[$i]}" = 0 ] && continue
        [ "${here[${link_indices[$i]}]:-}" = "${link_names[$i]}" ] || return 1
    done
}

# "resolvectl dns" may write a server as ADDRESS[:PORT][%IFACE][#NAME]; dnsward compares addresses.
# Leaves the address in $address.
server_address() {
    address=${1%%#*}
    address=${address%%%*}
    if [[ $address =~ ^\[(.*)\](:[0-9]+)?$ ]]; then
        address=${BASH_REMATCH[1]}
    elif [[ $address =~ ^([0-9.]+):[0-9]+$ ]]; then
        address=${BASH_REMATCH[1]}
    fi
}

# Writes the address of a "resolvectl dns"-style byte list (hex, blank-separated) to $address,
# IPv6 in its shortest form, as resolvectl would print it.
bytes_address() {
    local -a b
    local i group groups=() best=-1 len=0 run=0 start=0
    read -r -a b <<< "$1"
    address=""
    if [ "${#b[@]}" -eq 4 ]; then
        address="$((16#${b[0]})).$((16#${b[1]})).$((16#${b[2]})).$((16#${b[3]}))"
        return
    fi
    [ "${#b[@]}" -eq 16 ] || return 0
    for ((i = 0; i < 16; i += 2)); do
        printf -v group '%x' "$((16#${b[i]} * 256 + 16#${b[i + 1]}))"
        groups+=("$group")
    done
    for ((i = 0; i < 8; i++)); do
        if [ "${groups[i]}" = 0 ]; then
            [ "$run" -eq 0 ] && start=$i
            run=$((run + 1))
            if [ "$run" -gt "$len" ]; then len=$run; best=$start; fi
        else
            run=0
        fi
    done
    for ((i = 0; i < 8; i++)); do
        if [ "$len" -ge 2 ] && [ "$i" -eq "$best" ]; then
            address+="::"
            i=$((i + len - 1))
            continue
        fi
        [ -n "$address" ] && [[ $address != *:: ]] && address+=":"
        address+=${groups[i]}
    done
}

# The servers in force: those of every link and the global ones, each address once. The service
# takes a file of its own servers as its global ones, but reads it again only when it next needs
# them: then the file's servers stand for the global ones.
rd_get() {
    local i server list="" line index="" bytes="" in_bytes=""
    local -a items
    local -A seen=()
    link_indices=()
    link_values=()
    if [ -x "$dbus_send" ]; then
        # One small bus call: resolvectl costs several times more, and the watch reads often.
        local out
        out=$("$dbus_send" --system --print-reply --reply-timeout=5000 --dest=org.freedesktop.resolve1 \
            /org/freedesktop/resolve1 org.freedesktop.DBus.Properties.Get \
            string:org.freedesktop.resolve1.Manager string:DNS) || fail "cannot read the servers from systemd-resolved"
        while IFS= read -r line; do
            if [ -n "$in_bytes" ]; then
                if [[ $line == *"]"* ]]; then
                    in_bytes=""
                    bytes_address "$bytes"
                    link_indices+=("$index")
                    link_values+=("$address")
                    bytes=""
                else
                    bytes+=" $line"
                fi
            elif [[ $line =~ ^[[:space:]]*int32\ (-?[0-9]+)$ ]] && [ -z "$index" ]; then
                index=${BASH_REMATCH[1]}
            elif [[ $line =~ ^[[:space:]]*int32 ]]; then
                :
            elif [[ $line == *"array of bytes ["* ]]; then
                in_bytes=1
            elif [[ $line =~ ^[[:space:]]*\}$ ]]; then
                index=""
            fi
        done <<< "$out"
    else
        read_links dns || exit 1
    fi
    if [ -n "$also_file" ]; then
        link_indices+=(file)
        link_values+=("$(rc_get)")
        link_values[${#link_values[@]} - 1]=${link_values[${#link_values[@]} - 1]//,/ }
    fi
    # A link's server that the kernel would reach through another link is not in force: the
    # service asks it only through its own link (the tunnel came up after the servers were set).
    local -a addresses=()
    local -A route_dev=() dev_index=()
    local dev index_here
    for i in "${!link_values[@]}"; do
        read -r -a items <<< "${link_values[$i]}"
        for server in "${items[@]}"; do
            server_address "$server"
            [ -n "$address" ] && addresses+=("$address")
        done
    done
    route_links "${addresses[@]}"
    for i in "${!link_values[@]}"; do
        [ -n "$also_file" ] && [ "${link_indices[$i]}" = 0 ] && continue
        read -r -a items <<< "${link_values[$i]}"
        for server in "${items[@]}"; do
            server_address "$server"
            [ -n "$address" ] || continue
            dev=${route_dev[$address]:-}
            if [[ ${link_indices[$i]} =~ ^[1-9][0-9]*$ ]] && [ -n "$dev" ] && [ "$dev" != lo ]; then
                if [ -z "${dev_index[$dev]:-}" ]; then
                    index_here=""
                    [ -r "/sys/class/net/$dev/ifindex" ] && read -r index_here < "/sys/class/net/$dev/ifindex"
                    dev_index[$dev]=${index_here:-unknown}
                fi
                [ "${dev_index[$dev]}" != unknown ] && [ "${dev_index[$dev]}" != "${link_indices[$i]}" ] && continue
            fi
            [ -n "${seen[$address]:-}" ] && continue
            seen[$address]=1
            list+="${list:+,}$address"
        done
    done
    printf '%s\n' "$list"
}

# One line per link: name, servers and domains, separated by tabs.
rd_snapshot() {
    local i
    local -A domains=()
    read_links domain || return 1
    for i in "${!link_names[@]}"; do
        [ -n "${link_names[$i]}" ] && domains[${link_names[$i]}]=${link_values[$i]}
    done
    read_links dns || return 1
    for i in "${!link_names[@]}"; do
        [ -n "${link_names[$i]}" ] || continue
        [ "${link_names[$i]}" = lo ] && continue
        printf '%s\t%s\t%s\n' "${link_names[$i]}" "${link_values[$i]}" "${domains[${link_names[$i]}]:-}"
    done
}

rd_save() {
    if [ -f "$resolved_applied" ] && [ -f "$resolved_saved" ]; then
        echo "resolvers.sh: the links hold our own servers; the saved original is kept"
        return 0
    fi
    local tmp
    tmp="$(mktemp "$resolved_saved.XXXXXX")" || fail "cannot write in $state_dir"
    if ! rd_snapshot > "$tmp"; then
        rm -f "$tmp"
        fail "cannot read the links' DNS settings"
    fi
    chmod 0644 "$tmp"
    mv -f "$tmp" "$resolved_saved" || { rm -f "$tmp"; fail "cannot write $resolved_saved"; }
}

find_ip() {
    if [ -n "${QARN_IP:-}" ]; then
        ip=$QARN_IP
        [ -x "$ip" ]
        return
    fi
    for ip in /usr/sbin/ip /sbin/ip /usr/bin/ip /bin/ip; do
        [ -x "$ip" ] && return 0
    done
    return 1
}

# Fills the map route_dev (address -> the link the kernel sends it through) for the given
# addresses, with one run of ip.
route_links() {
    local ip line address commands="" out
    route_dev=()
    [ "$#" -gt 0 ] && find_ip || return 0
    for address in "$@"; do
        commands+="route get $address"$'\n'
    done
    out=$("$ip" -o -batch - 2>/dev/null <<< "$commands")
    while IFS= read -r line; do
        [[ $line =~ ^(local\ |broadcast\ |unreachable\ )?([0-9A-Fa-f:.]+)\  ]] || continue
        address=${BASH_REMATCH[2]}
        [[ $line =~ \ dev\ ([^[:space:]]+) ]] && route_dev[$address]=${BASH_REMATCH[1]}
    done <<< "$out"
}

# The links that carry a default route (IPv4 or IPv6).
default_route_links() {
    local ip line
    find_ip || return 0
    { "$ip" -4 route show default; "$ip" -6 route show default; } 2>/dev/null | while IFS= read -r line; do
        [[ $line =~ [[:space:]]dev[[:space:]]+([^[:space:]]+) ]] && printf '%s\n' "${BASH_REMATCH[1]}"
    done
}

# Our servers go on the link the kernel sends them through (before the tunnel is up, the
# network's link; after, the tunnel): the service sends a link's queries out through that link
# only, so servers on another link would be asked outside the tunnel. Every other link that has
# servers loses them, so that it answers nothing.
rd_set() {
    local snapshot name servers_now domains_now link domain server
    local -a targets=() others=() keep
    local -A chosen=() present=() saved=()
    local -A route_dev=()
    parse_list "$1"
    resolved_serves_here || fail "systemd-resolved serves another network namespace"
    snapshot=$(rd_snapshot) || exit 1
    route_links "${servers[@]}"
    for server in "${servers[@]}"; do
        name=${route_dev[$server]:-}
        if [ -n "$name" ] && [ "$name" != lo ] && [ -z "${chosen[$name]:-}" ]; then
            chosen[$name]=1
            targets+=("$name")
        fi
    done
    if [ "${#targets[@]}" -eq 0 ]; then
        while IFS= read -r name; do
            if [ -n "$name" ] && [ "$name" != lo ] && [ -z "${chosen[$name]:-}" ]; then
                chosen[$name]=1
                targets+=("$name")
            fi
        done < <(default_route_links)
    fi
    [ "${#targets[@]}" -gt 0 ] || fail "no route to the DNS servers"
    while IFS=$'\t' read -r name servers_now domains_now; do
        [ -n "$name" ] || continue
        present[$name]="$servers_now"$'\t'"$domains_now"
        [ -n "$servers_now" ] && [ -z "${chosen[$name]:-}" ] && others+=("$name")
    done <<< "$snapshot"

    if [ -f "$resolved_saved" ]; then
        while IFS=$'\t' read -r name _; do
            saved[$name]=1
        done < "$resolved_saved"
    fi
    for link in "${targets[@]}" "${others[@]}"; do
        # A link first met after the save has its own settings added to the saved ones.
        if [ -f "$resolved_saved" ] && [ -z "${saved[$link]:-}" ]; then
            printf '%s\t%s\n' "$link" "${present[$link]:-$'\t'}" >> "$resolved_saved"
        fi
        keep=()
        IFS=$'\t' read -r servers_now domains_now <<< "${present[$link]:-}"
        for domain in ${domains_now:-}; do
            [ "$domain" = "~." ] || keep+=("$domain")
        done
        if [ -n "${chosen[$link]:-}" ]; then
            "$resolvectl" dns "$link" "${servers[@]}" || fail "resolvectl dns $link failed"
            "$resolvectl" domain "$link" "${keep[@]}" "~." || fail "resolvectl domain $link failed"
        else
            "$resolvectl" dns "$link" "" || fail "resolvectl dns $link failed"
            [ "${#keep[@]}" -gt 0 ] || keep=("")
            "$resolvectl" domain "$link" "${keep[@]}" || fail "resolvectl domain $link failed"
        fi
        grep -qxF -- "$link" "$resolved_applied" 2>/dev/null || printf '%s\n' "$link" >> "$resolved_applied"
    done
}

rd_restore() {
    local name servers_saved domains_saved
    local -a items
    if [ ! -f "$resolved_saved" ]; then
        [ -f "$resolved_applied" ] && fail "no saved DNS settings to restore"
        echo "resolvers.sh: no saved DNS settings to restore"
        return 0
    fi
    local snapshot
    local -A exists=() applied=()
    resolved_serves_here || fail "systemd-resolved serves another network namespace"
    snapshot=$(rd_snapshot) || exit 1
    while IFS=$'\t' read -r name _; do
        [ -n "$name" ] && exists[$name]=1
    done <<< "$snapshot"
    if [ -f "$resolved_applied" ]; then
        while IFS= read -r name; do
            [ -n "$name" ] && applied[$name]=1
        done < "$resolved_applied"
    fi
    while IFS=$'\t' read -r name servers_saved domains_saved; do
        [ -n "$name" ] || continue
        # Only the links we changed go back, so that a link the network manager set up since is
        # kept; a link that has gone is left alone.
        [ -n "${applied[$name]:-}" ] && [ -n "${exists[$name]:-}" ] || continue
        read -r -a items <<< "$servers_saved"
        [ "${#items[@]}" -gt 0 ] || items=("")
        "$resolvectl" dns "$name" "${items[@]}" || fail "resolvectl dns $name failed"
        read -r -a items <<< "$domains_saved"
        [ "${#items[@]}" -gt 0 ] || items=("")
        "$resolvectl" domain "$name" "${items[@]}" || fail "resolvectl domain $name failed"
    done < "$resolved_saved"
    rm -f "$resolved_saved" "$resolved_applied"
}

