# The connection tab's road through the real window, sourced by scripts/demo-gui.sh
# (QARN_DEMO_ROAD) once the test bed, the emulator (with the demo's catalogue: TB1 and TB2 in
# Sweden, FAR1 in Germany) and the daemon run; every function of the demo is at hand.
#   window "wg", qarn-tester over WireGuard: a custom DNS server, TB1 chosen by hand, the stage
#     lines, the connected page (VPN, DNS after dnsward's DNS_OK, a ping, a download that moves
#     the speed and the chart), Reconnect twice (light, then dark), a changed catalogue while
#     connected, Disconnect: the choice is kept before and after the catalogue comes back, and a
#     second connection goes to TB1 again;
#   window "keylimit", qarn-keylimit with WireGuard: the key-limit text in "VPN Info", "Use
#     OpenVPN temporarily", and a connection over OpenVPN (TCP).
# Screenshots of each page and state, light and dark, go to $QARN_DEMO_ARTIFACTS.
# shellcheck shell=bash disable=SC2154 # the variables come from demo.sh and demo-gui.sh

gui_lang=C.UTF-8
conf_name="QARN Tessvik AB/QARN Client.conf"
control_url=https://localhost:18443/control

# gc_read NAME: the text of a shown item, "" when hidden or missing.
# (qarn-uictl ends with 1 on a failure reply: under the demo's set -e these never fail.)
gc_read() { { uictl --timeout 5 "read $1" 2>/dev/null || true; } | jq -r 'if .success then .data // "" else "" end'; }
gc_index() { { uictl --timeout 5 "get_index $1" 2>/dev/null || true; } | jq -r 'if .success then .data else "" end'; }
gc_setting() { sed -n "s/^$1=//p" "$gui_home/.config/$conf_name" 2>/dev/null || true; }
gc_control() { cli curl -sS --max-time 10 --cacert "$pki/ca.crt" "$@"; }
# gc_english CONTEXT TEXT: TEXT as the English window shows it: the English catalogue words some
# texts its own way (shown takes the source for English).
gc_english() {
    python3 - "$top/src/client/qml/i18n/project_en.ts" "$1" "$2" <<'PY'
import sys, xml.etree.ElementTree as ET
path, context, source = sys.argv[1:]
text = source
for ctx in ET.parse(path).getroot().iter("context"):
    if ctx.findtext("name") == context:
        for message in ctx.iter("message"):
            tr = message.find("translation")
            if message.findtext("source") == source and tr is not None and tr.text \
                    and tr.get("type") not in ("unfinished", "obsolete", "vanished"):
                text = tr.text
print(text)
PY
}
# shellcheck disable=SC2317 # called through wait_for
gc_reads() { [ "$(gc_read "$1")" = "$2" ]; }
# shellcheck disable=SC2317
gc_index_is() { [ "$(gc_index "$1")" = "$2" ]; }

gc_sign_in() { # USER PASSWORD
    sign_in "$1" "$2"
    ask "the location page" --timeout 30 --wait true "check_visible dropboxLocation"
}

# gc_settings_closed: the settings button again; the tab bar's own animation (200 ms) ends before
# a screenshot.
gc_settings_closed() {
    ask "back to the connection tab" --timeout 10 "click btnSettings"
    sleep 0.5
}

gc_dark_mode() { # true|false: through Settings, General, "Dark mode"; back to where it was
    [ "$(gc_setting theme_dark)" = "$1" ] && return 0
    settings_view btnGeneral
    ask "dark mode switch" --timeout 10 --wait true "check_visible cbDarkMode"
    ask "dark mode" --timeout 10 "click cbDarkMode"
    wait_for "the dark mode setting is not $1" 10 test "$(gc_setting theme_dark)" = "$1"
    gc_settings_closed
    say "dark mode: $1"
}

# gc_popup_away: the "Success!" notice of a new connection (it closes by itself after 3 s) is
# closed with its button, so that the page beneath is what the screenshots show.
gc_popup_away() {
    if [ "$(uictl --timeout 5 "check_visible btnConnectedOk" 2>/dev/null | jq -r .data)" = true ]; then
        uictl --timeout 5 "click btnConnectedOk" >/dev/null 2>&1 || true
    fi
    ask "the notice closes" --timeout 10 --wait false "check_visible btnConnectedOk"
    sleep 0.3 # its fade
}

# gc_connect WHAT: Connect pressed; the stage lines are read while the process page shows, until
# the status strip reads "Connected" (at most 90 s). Sets stages (the lines seen, one a line).
gc_connect() {
    local i stage shot=0
    ask "connect button" --timeout 30 --wait true "check_visible btnConnect"
    ask "connect" --timeout 10 "click btnConnect"
    stages=''
    for ((i = 0; i < 900; i++)); do
        stage=$(gc_read textConnectionStage)
        if [ -n "$stage" ] && ! grep -qxF -- "$stage" <<<"$stages"; then
            stages+="$stage"$'\n'
            say "stage line: $stage"
            if [ "$shot" = 0 ]; then screenshot "connecting-$1"; shot=1; fi
        fi
        [ "$(gc_read textVpnStatus)" = "$connected" ] && break
        sleep 0.1
    done
    [ "$(gc_read textVpnStatus)" = "$connected" ] || die "$1: not connected after 90 s (stage lines: ${stages//$'\n'/; })"
    [ -n "$stages" ] || die "$1: no stage line was shown before the connection"
    local known
    known="$(shown ProcessPage Connecting...)|$(shown ProcessPage Authorizing...)|$(shown ProcessPage "Getting configuration...")|$(shown ProcessPage "Assigning IP address...")"
    while IFS= read -r stage; do
        [ -z "$stage" ] || grep -qxE -- "($known)" <<<"$stage" || die "$1: unknown stage line '$stage'"
    done <<<"$stages"
    say "connected; the stage lines shown: $(paste -sd '|' <<<"${stages%$'\n'}")"
    gc_popup_away
}

# gc_reconnect TAG: Reconnect shows "Reconnecting..." and comes back connected.
gc_reconnect() {
    local i stage seen=0 reconnecting
    reconnecting=$(shown ProcessPage Reconnecting...)
    step "Reconnect ($1)"
    ask "reconnect" --timeout 10 "click btnReconnect"
    for ((i = 0; i < 600; i++)); do
        stage=$(gc_read textConnectionStage)
        if [ "$seen" = 0 ] && [ "$stage" = "$reconnecting" ]; then
            seen=1
            say "stage line: $stage"
            screenshot "reconnecting-$1"
        fi
        [ "$seen" = 1 ] && [ "$(gc_read textVpnStatus)" = "$connected" ] && break
        sleep 0.1
    done
    [ "$seen" = 1 ] || die "$1: \"Reconnecting...\" was never shown"
    [ "$(gc_read textVpnStatus)" = "$connected" ] || die "$1: not connected again after the reconnection"
    say "connected again"
    gc_popup_away
    screenshot "reconnected-$1"
}

gc_disconnect() {
    ask "disconnect button" --timeout 10 --wait true "check_visible btnDisconnect"
    ask "disconnect" --timeout 10 "click btnDisconnect"
    ask "disconnected" --timeout 60 --wait "$disconnected" "read textVpnStatus"
    ask "the location page" --timeout 20 --wait true "check_visible btnConnect"
}

# The catalogue of the change: Germany goes, Norway comes, TB0 joins Sweden and TB1's load moves,
# so that every row below the location list's first moves while TB1 and "manual" stay.
gc_changed_catalogue() {
    cat <<JSON
{"success":true,"datacenters":[
 {"ping_address":"198.18.0.98","slug":"no-near","city":"Nearside","country":"NO","country_name":"Norway","pools":["near.qarn.test"],"servers":[
  {"online":true,"ip":"198.18.0.98","ptr":"near1.qarn.test","name":"NEAR1 - Nearside","load":7,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0},
  {"online":true,"ip":"198.18.0.97","ptr":"near2.qarn.test","name":"NEAR2 - Nearside","load":8,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]},
 {"ping_address":"$TESTBED_SERVER_ADDR","slug":"se-tb","city":"Testbed","country":"SE","country_name":"Sweden","pools":["tb.qarn.test"],"servers":[
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb0.qarn.test","name":"TB0 - Testbed","load":2,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0},
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb1.qarn.test","name":"TB1 - Testbed","load":55,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0},
  {"online":true,"ip":"$TESTBED_SERVER_ADDR","ptr":"tb2.qarn.test","name":"TB2 - Testbed","load":12,"public_key":"$TESTBED_WG_SERVER_PUBKEY","multihop_wireguard_port":0,"multihop_openvpn_port":0}]}]}
JSON
}

connected=$(shown FeatureWidget Connected) disconnected=$(shown FeatureWidget Disconnected)
dns_enabled=$(shown DnsFeature Enabled)
custom_dns=$TESTBED_WG_SERVER_ADDR
chosen="TB1 - Testbed"

# ---------------------------------------------------------------------------------------------
gui_start wg "$gui_lang"
gc_sign_in "$TESTBED_OVPN_USER" "$TESTBED_OVPN_PASSWORD"
screenshot location

step "Settings, Connection, \"Custom DNS\": $custom_dns, the WireGuard server's resolver"
settings_view btnConnection
ask "DNS choice" --timeout 10 --wait true "check_visible dropboxDNS"
ask "Custom DNS" --timeout 10 "set_index dropboxDNS 2"
ask "add button" --timeout 10 --wait true "check_visible btnAddDNS"
ask "add" --timeout 10 "click btnAddDNS"
ask "address field" --timeout 10 --wait true "check_visible editDNS"
ask "address" --timeout 10 "type editDNS $custom_dns"
ask "apply" --timeout 10 "click btnApplyDNSAdd"
ask "the custom row" --timeout 10 --wait "$custom_dns" "read textDNS0"
screenshot custom-dns
gc_settings_closed

step "Choosing $chosen through \"Choose server manually\""
# The demo's catalogue gives the rows: best automatically, Germany, Sweden, manual; and below
# manual: Germany's heading, FAR1, Sweden's heading, TB1, TB2.
ask "manual" --timeout 10 "set_index dropboxLocation 3"
ask "the server list" --timeout 10 --wait true "check_visible dropboxServer"
ask "$chosen" --timeout 10 "set_index dropboxServer 3"
wait_for "the choice is not stored" 10 test "$(gc_setting serverName)" = "$chosen"
[ "$(gc_setting location)" = manual ] || die "the location stored is '$(gc_setting location)', not manual"
say "stored: location=manual, serverName=$chosen"
screenshot manual

step "Connecting over WireGuard"
cp "$resolv" "$work/resolv.conf.before"
gc_connect first
screenshot connected
[ "$(gc_read textServerName)" = "$chosen (WireGuard)" ] || die "the connected page names '$(gc_read textServerName)', not $chosen (WireGuard)"
say "the connected page names $chosen"
ask "DNS status" --timeout 30 --wait "$dns_enabled" "read textDnsStatus"
# Only dnsward's DNS_OK event turns the strip's DNS to "Enabled"; dnsward watches the custom server.
cli pgrep -a dnsward | grep -q -- "--dns $custom_dns\( \|$\)" ||
    die "dnsward does not watch $custom_dns: $(cli pgrep -a dnsward | sed 's/--key [^ ]*/--key (hidden)/')"
say "dnsward watches $custom_dns and its DNS_OK came: the strip reads DNS $dns_enabled"
cli ping -c 3 -i 0.2 -W 2 "$TESTBED_WG_SERVER_ADDR" | indent || die "no ping through the tunnel"
cli wg show wg-qarn private-key >"$work/secret.wg" 2>/dev/null || true
cli pgrep -a dnsward | sed -n 's/.*--key \([^ ]*\).*/\1/p' >"$work/secret.events" || true

step "The custom DNS server in the client namespace's resolv.conf"
sed 's/^/      /' "$resolv"
grep -qx "nameserver $custom_dns" "$resolv" || die "resolv.conf lacks nameserver $custom_dns"
if grep '^nameserver' "$resolv" | grep -qvx "nameserver $custom_dns"; then
    die "resolv.conf names another server beside $custom_dns"
fi
got=$(cli getent hosts status.qarn.test | awk '{ print $1 }')
[ "$got" = "$TESTBED_SERVER_ADDR" ] || die "status.qarn.test does not resolve through $custom_dns: '$got'"
say "resolv.conf names $custom_dns only, and status.qarn.test resolves through it"

step "A bounded download across the tunnel (10 s at most): the speed and the chart move"
screenshot chart-before
cli curl -sS --max-time 10 --limit-rate 4M -o /dev/null -w '%{size_download}\n' "$download_url" \
    >"$work/download.size" 2>/dev/null &
curl_pid=$!
speed=''
for ((i = 0; i < 80; i++)); do
    speed=$(gc_read textSpeedDown)
    grep -q '[1-9]' <<<"$speed" && break
    sleep 0.1
done
say "the window shows a download speed of $speed"
grep -q '[1-9]' <<<"$speed" || die "the download speed stays at zero: '$speed'"
sleep 2
screenshot chart
wait "$curl_pid" || true
got=$(cat "$work/download.size" 2>/dev/null)
say "${got:-0} bytes downloaded"
[ "${got:-0}" -gt 0 ] || die "nothing came through the tunnel"
before=$(ls "$shots"/wg-*-chart-before.png) after=$(ls "$shots"/wg-*-chart.png)
# The chart's area of the 500-px window at the screen's top left.
differ=$(compare -metric AE "${before}[480x320+10+195]" "${after}[480x320+10+195]" null: 2>&1 >/dev/null || true)
[ "${differ%% *}" != 0 ] || die "the chart area did not change between the two screenshots"
say "the chart area differs in $differ pixels"

gc_reconnect light
gc_dark_mode true
screenshot connected-dark
gc_reconnect dark

step "The emulator's catalogue changes (Germany out, Norway and TB0 in) and the emulator resets"
gc_changed_catalogue >"$work/catalogue.json"
gc_control -X POST "$control_url/reset" | indent
gc_control -X DELETE "$control_url/requests" >/dev/null

step "Disconnecting: the location page with the choice kept"
gc_disconnect
[ "$(gc_index dropboxLocation)" = 3 ] || die "the location row is $(gc_index dropboxLocation), not manual (3)"
[ "$(gc_index dropboxServer)" = 3 ] || die "the server row is $(gc_index dropboxServer), not $chosen (3)"
say "manual and $chosen are still chosen"
screenshot disconnected-dark
# The window asks for the catalogue again a second after the disconnection.
# shellcheck disable=SC2317
catalogue_asked() { gc_control "$control_url/requests?endpoint=serverlist" | jq -e '.requests | length > 0'; }
wait_for "the window did not ask for the catalogue again" 20 catalogue_asked
# New rows: best automatically, Norway, Sweden, manual; below manual: Norway's heading, NEAR1,
# NEAR2, Sweden's heading, then Sweden's three servers.
wait_for "the location row is $(gc_index dropboxLocation), not manual (3) after the catalogue change" 10 gc_index_is dropboxLocation 3
ask "the server list" --timeout 10 --wait true "check_visible dropboxServer"
sleep 1
[ "$(gc_setting serverName)" = "$chosen" ] || die "the stored server became '$(gc_setting serverName)'"
[ "$(gc_setting location)" = manual ] || die "the stored location became '$(gc_setting location)'"
say "after the new catalogue: location=manual, serverName=$chosen still stored, server row $(gc_index dropboxServer)"
screenshot catalogue-changed-dark
step "Connecting again: the new catalogue's $chosen"
gc_connect again
[ "$(gc_read textServerName)" = "$chosen (WireGuard)" ] || die "after the catalogue change the window connected to '$(gc_read textServerName)'"
say "connected to $chosen again"
gc_disconnect
gui_stop
keep_run wg

# ---------------------------------------------------------------------------------------------
step "The key limit: qarn-keylimit holds its two keys; the test bed's OpenVPN takes its login"
keylimit_password=keylimit-pass
testbed_ovpn_login qarn-keylimit "$keylimit_password"
gui_start keylimit "$gui_lang"
gc_sign_in qarn-keylimit "$keylimit_password"
ask "VPN Info" --timeout 30 --wait true "check_visible textVpnInfo"
info=$(gc_read textVpnInfo)
say "VPN Info: $info"
# The key-limit text (the English catalogue words it its own way): the account's limit and the
# link to the key page.
if ! grep -q '\b2\b' <<<"$info" || ! grep -qF '">QARN keys control page</a>' <<<"$info"; then
    die "the VPN Info popup lacks the key-limit text"
fi
[ "$(gc_read textVpnInfoTitle)" = "$(gc_english main "VPN Info")" ] || die "the popup's title is '$(gc_read textVpnInfoTitle)'"
screenshot vpn-info
gc_dark_mode true
screenshot vpn-info-dark
ask "Use OpenVPN temporarily" --timeout 10 "click btnUseOpenVpn"
ask "the popup closes" --timeout 10 --wait false "check_visible textVpnInfo"

step "OpenVPN over TCP (the test bed serves the account's TCP port 443)"
settings_view btnProtocol
ask "OpenVPN chosen" --timeout 10 --wait true "check_visible cbUseTCP"
sleep 0.5
screenshot protocol-dark
ask "TCP" --timeout 10 "click cbUseTCP"
gc_settings_closed
screenshot location-dark

step "Connecting: over OpenVPN now"
gc_connect openvpn
screenshot connected-dark
cli ip -o link show | grep -q ' tun' || die "no OpenVPN tunnel in the client namespace"
if cli ip link show wg-qarn >/dev/null 2>&1; then die "a WireGuard tunnel is up, not OpenVPN"; fi
cli ping -c 3 -i 0.2 -W 2 "$TESTBED_OVPN_TCP_TUNNEL_DNS" | indent || die "no ping through the OpenVPN tunnel"
say "the tunnel is OpenVPN's (tun), and $TESTBED_OVPN_TCP_TUNNEL_DNS answers through it"
gc_disconnect
screenshot disconnected-dark
gui_stop
keep_run keylimit
if grep -rlF -- "$keylimit_password" "$shots/keylimit" >"$work/leaks"; then
    die "qarn-keylimit's password is written in: $(tr '\n' ' ' <"$work/leaks")"
fi
