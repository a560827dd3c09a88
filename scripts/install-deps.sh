#!/usr/bin/env bash
# Installs what Qarn needs to build, test and run, from Debian's packages; only what is missing.
set -euo pipefail

packages=(
    cmake ninja-build g++ pkg-config git
    qt6-base-dev qt6-declarative-dev qt6-websockets-dev qt6-5compat-dev qt6-svg-dev qt6-httpserver-dev
    qt6-tools-dev qt6-tools-dev-tools qt6-l10n-tools qt6-declarative-dev-tools
    qtkeychain-qt6-dev libquazip1-qt6-dev zlib1g-dev libssl-dev libcurl4-openssl-dev
    libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev
    libboost-dev libboost-log-dev libboost-filesystem-dev libboost-thread-dev
    libboost-program-options-dev libboost-system-dev
    qml6-module-qtquick qml6-module-qtqml qml6-module-qtquick-controls qml6-module-qtquick-templates
    qml6-module-qtquick-layouts qml6-module-qtquick-window qml6-module-qtqml-models
    qml6-module-qtqml-workerscript qml6-module-qt-labs-settings qml6-module-qtwebsockets
    qml6-module-qttest qt6-qpa-plugins fonts-dejavu-core
    openvpn openssl wireguard-go wireguard-tools nftables iproute2 iputils-ping procps psmisc
    net-tools dbus-daemon gnome-keyring libsecret-tools xvfb xauth x11-utils imagemagick
    dunst libnotify-bin trayer dnsmasq-base tcpdump curl unzip util-linux
    jq python3
    systemd
    fonts-roboto-unhinted
)
# The interface's assets come from npm at build time; any npm on PATH will do.
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: everything is installed"
    exit 0
fi

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "install-deps: installing ${missing[*]}"
$sudo apt-get update
# Through env: sudo would drop an assignment placed before it.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
