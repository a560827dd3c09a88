# The benchmark's road, sourced by scripts/demo-gui.sh (QARN_DEMO_ROAD): signs in, connects over
# WireGuard to the best server, and measures the window's CPU time over 60 s on the Support tab,
# then over 60 s on the connected page.
# shellcheck shell=bash disable=SC2154 # the variables come from demo.sh and demo-gui.sh

gui_lang=C.UTF-8
connected=$(shown FeatureWidget Connected)

# gi_share PID SECONDS: the process's CPU share of one core (all its threads), in per cent.
gi_share() {
    local start_ticks end_ticks start_ns end_ns
    start_ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    start_ns=$(date +%s%N)
    sleep "$2"
    end_ticks=$(awk '{ print $14 + $15 }' "/proc/$1/stat")
    end_ns=$(date +%s%N)
    awk -v t=$((end_ticks - start_ticks)) -v hz="$(getconf CLK_TCK)" -v ns=$((end_ns - start_ns)) \
        'BEGIN { printf "%.2f", 100 * (t / hz) / (ns / 1e9) }'
}

gui_start idle "$gui_lang"
qarn_pid=$(cat "$work/gui.pid")
sign_in "$TESTBED_OVPN_USER" "$TESTBED_OVPN_PASSWORD"
step "Connecting over WireGuard"
ask "connect button" --timeout 30 --wait true "check_visible btnConnect"
ask "connect" --timeout 10 "click btnConnect"
ask "connected" --timeout 90 --wait "$connected" "read textVpnStatus"
# The "Success!" notice closes by itself after 3 s; everything of the connection settles.
sleep 10
screenshot connected

step "60 s on the Support tab"
ask "support tab" --timeout 10 "click tabSupport"
sleep 3
support=$(gi_share "$qarn_pid" 60)
screenshot support
say "Qarn used $support % of one core"

step "60 s on the connected page"
ask "connection tab" --timeout 10 "click tabConnection"
ask "the connected page" --timeout 10 --wait true "check_visible btnDisconnect"
sleep 3
page=$(gi_share "$qarn_pid" 60)
screenshot connected-page
say "Qarn used $page % of one core"
[ "$(uictl --timeout 5 'read textVpnStatus' | jq -r .data)" = "$connected" ] || die "the tunnel went down during the measurement"

printf 'gui-idle-support-tab: %s %%\n' "$support"
printf 'gui-idle-connected-page: %s %%\n' "$page"
gui_stop
