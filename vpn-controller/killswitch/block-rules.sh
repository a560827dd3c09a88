#!/usr/bin/env bash
# Kill switch on nftables: blocks all traffic but loopback, the tunnel interfaces and the chosen VPN servers.
#
# Usage: block-rules.sh SCOPE ACTION KIND SERVERS [EXTRA [PORT]]
#   SCOPE    ipv4 | ipv6 | all   which families are blocked (enable) or released (disable);
#            update              replaces the allowed servers of the active kill switch
#   ACTION   enable | persistent (the same rules; persistence is the daemon's marker) | disable
#   KIND     killswitch | all    (the table holds kill-switch rules only, so both mean the same)
#   SERVERS  allowed IPv4 servers joined by ":"; "0.0.0.0" stands for none
#   EXTRA    further allowed IPv4 addresses in the same form (default "0.0.0.0")
#   PORT     must be -1 (any port; the default)
#
# Families combine: "ipv4 enable" then "ipv6 enable" blocks both, "ipv6 disable" then releases
# IPv6 alone. Enabling with scope ipv4, all or update replaces the allowed servers; scope ipv6
# keeps them (they are IPv4 addresses). The rules live in the table inet qarn_killswitch and are
# replaced in one nft transaction, so there is never a moment without them; removal deletes that
# table only. Running the same request twice gives the same ruleset.
#
# Exit status: 0 done; 2 bad arguments; 3 nft is missing or refused the rules;
#              4 update while no kill switch is active.
set -uo pipefail
export PATH=/usr/sbin:/usr/bin:/sbin:/bin
export LC_ALL=C

readonly TABLE="qarn_killswitch"
readonly MARK4="qarn-block-ipv4"
readonly MARK6="qarn-block-ipv6"
readonly MAX_ADDRESSES=64
# Tunnel interfaces: OpenVPN's tun devices and the WireGuard tool's interface.
readonly TUNNELS=("tun*" "wg-qarn*")

usage() {
    echo "block-rules.sh: $1" >&2
    echo "usage: block-rules.sh {ipv4|ipv6|all|update} {enable|persistent|disable} {killswitch|all} SERVERS [EXTRA [-1]]" >&2
    exit 2
}

# One dotted quad, no leading zeros, each part at most 255.
is_ipv4() {
    local part
    [[ $1 =~ ^(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})$ ]] || return 1
    for part in "${BASH_REMATCH[@]:1}"; do
        ((part <= 255)) || return 1
    done
}

# Appends the addresses of a ":"-joined list to ALLOWED; 0.0.0.0 adds nothing.
add_addresses() {
    local list=$1 address
    [[ -n $list && $list != :* && $list != *: && $list != *::* ]] || usage "bad address list '$list'"
    IFS=: read -r -a parts <<<"$list"
    for address in "${parts[@]}"; do
        is_ipv4 "$address" || usage "bad address '$address'"
        [[ $address == 0.0.0.0 ]] && continue
        [[ " ${ALLOWED[*]} " == *" $address "* ]] || ALLOWED+=("$address")
    done
    ((${#ALLOWED[@]} <= MAX_ADDRESSES)) || usage "more than $MAX_ADDRESSES addresses"
}

((${#} >= 4 && ${#} <= 6)) || usage "expected 4 to 6 arguments, got ${#}"
scope=$1 action=$2 kind=$3 servers=$4 extra=${5:-0.0.0.0} port=${6:--1}
case $scope in ipv4 | ipv6 | all | update) ;; *) usage "bad scope '$scope'" ;; esac
case $action in enable | persistent | disable) ;; *) usage "bad action '$action'" ;; esac
case $kind in killswitch | all) ;; *) usage "bad kind '$kind'" ;; esac
[[ $port == -1 ]] || usage "bad port '$port'"
[[ $scope == update && $action == disable ]] && usage "update takes enable or persistent"
ALLOWED=()
add_addresses "$servers"
add_addresses "$extra"

command -v nft >/dev/null || { echo "block-rules.sh: nft not found" >&2; exit 3; }

# What is in force now: the blocked families and the allowed servers (scope all replaces both, so
# it needs neither).
current=""
[[ $scope == all ]] || current=$(nft list table inet "$TABLE" 2>/dev/null) || current=""
block4=0 block6=0
[[ $current == *"\"$MARK4\""* ]] && block4=1
[[ $current == *"\"$MARK6\""* ]] && block6=1
current_servers=()
if [[ -n $current ]]; then
    elements=$(nft list set inet "$TABLE" servers4 2>/dev/null | tr -d '\n\t' | sed -n 's/.*elements = {\([^}]*\)}.*/\1/p')
    IFS=', ' read -r -a current_servers <<<"$elements"
fi

case $action/$scope in
    disable/ipv4) block4=0 ;;
    disable/ipv6) block6=0 ;;
    disable/all) block4=0 block6=0 ;;
    */update)
        ((block4 || block6)) || { echo "block-rules.sh: no kill switch is active" >&2; exit 4; } ;;
    */ipv4) block4=1 ;;
    */ipv6) block6=1 ALLOWED=("${current_servers[@]}") ;;
    */all) block4=1 block6=1 ;;
esac
[[ $action == disable ]] && ALLOWED=("${current_servers[@]}")

# Declaring the table first makes the delete valid whether or not it exists; the whole file is
# one transaction.
rules="table inet $TABLE
delete table inet $TABLE
"
if ((block4 || block6)); then
    set_elements=""
    ((${#ALLOWED[@]} > 0)) && set_elements="elements = { $(IFS=,; echo "${ALLOWED[*]}") }"
    tunnels_out="" tunnels_in=""
    for tunnel in "${TUNNELS[@]}"; do
        tunnels_out+="        oifname \"$tunnel\" accept
"
        tunnels_in+="        iifname \"$tunnel\" accept
"
    done
    drops=""
    ((block4)) && drops+="        meta nfproto ipv4 drop comment \"$MARK4\"
"
    ((block6)) && drops+="        meta nfproto ipv6 drop comment \"$MARK6\"
"
    rules+="table inet $TABLE {
    set servers4 {
        type ipv4_addr
        $set_elements
    }
    chain output {
        type filter hook output priority filter - 10; policy accept;
        oifname \"lo\" accept
$tunnels_out        ip daddr @servers4 accept
        udp sport 68 udp dport 67 accept
$drops    }
    chain input {
        type filter hook input priority filter - 10; policy accept;
        iifname \"lo\" accept
$tunnels_in        ip saddr @servers4 accept
        udp sport 67 udp dport 68 accept
$drops    }
    chain forward {
        type filter hook forward priority filter - 10; policy accept;
$tunnels_out$tunnels_in$drops    }
}
"
fi

if ! nft -f - <<<"$rules"; then
    echo "block-rules.sh: nft refused the rules" >&2
    exit 3
fi
exit 0
