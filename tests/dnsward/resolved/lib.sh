# Runs a real systemd-resolved, unpacked by fetch.sh, inside a test's own network and mount
# namespaces with a private system bus; source it from bash.
# shellcheck shell=bash
#
#   resolved_up ROOT SCRATCH   (inside the private namespaces) start a system bus and the service;
#                              exports DBUS_SYSTEM_BUS_ADDRESS, QARN_RESOLVECTL, RESOLVED_LIBS
#   resolved_down              stop both (also when they never started)
#
# Refuses to run in the host's network or mount namespace: everything it mounts (/run/systemd,
# /run/dbus, /etc/passwd, /etc/group, /etc/nsswitch.conf) must stay private.

RESOLVED_PID=
RESOLVED_BUS_PID=

resolved_private_ns() {
    [ "$(readlink /proc/self/ns/net)" != "$(readlink /proc/1/ns/net)" ] &&
        [ "$(readlink /proc/self/ns/mnt)" != "$(readlink /proc/1/ns/mnt)" ]
}

resolved_up() {
    local root=${1:?root} scratch=${2:?scratch}
    resolved_private_ns || { echo "resolved_up: not in a private network and mount namespace" >&2; return 1; }
    # Nothing mounted here may reach the host's mount namespace.
    mount --make-rprivate /
    mount -t tmpfs -o mode=0755 qarn-run-systemd /run/systemd
    mount -t tmpfs -o mode=0755 qarn-run-dbus /run/dbus

    # The service drops to its own user, which the host does not have.
    cp /etc/passwd "$scratch/passwd"
    cp /etc/group "$scratch/group"
    if ! grep -q '^systemd-resolve:' "$scratch/passwd"; then
        local id=990
        while cut -d: -f3 "$scratch/passwd" | grep -qx "$id" || cut -d: -f3 "$scratch/group" | grep -qx "$id"; do
            id=$((id - 1))
        done
        echo "systemd-resolve:x:$id:$id:systemd Resolver:/:/usr/sbin/nologin" >> "$scratch/passwd"
        echo "systemd-resolve:x:$id:" >> "$scratch/group"
    fi
    mount --bind "$scratch/passwd" /etc/passwd
    mount --bind "$scratch/group" /etc/group
    # As on a desktop that runs the service; the live test picks one source per lookup.
    printf 'passwd: files\ngroup: files\nhosts: files resolve [!UNAVAIL=return] dns\n' > "$scratch/nsswitch.conf"
    mount --bind "$scratch/nsswitch.conf" /etc/nsswitch.conf

    cat > "$scratch/system-bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_type="method_call"/>
    <allow send_type="signal"/>
    <allow send_type="method_return"/>
    <allow send_type="error"/>
    <allow receive_type="method_call"/>
    <allow receive_type="signal"/>
    <allow receive_type="method_return"/>
    <allow receive_type="error"/>
  </policy>
</busconfig>
CONF
    dbus-daemon --config-file="$scratch/system-bus.conf" --nofork --nopidfile >"$scratch/dbus.log" 2>&1 &
    RESOLVED_BUS_PID=$!
    for i in $(seq 1 100); do
        [ -S /run/dbus/system_bus_socket ] && break
        sleep 0.05
    done
    [ -S /run/dbus/system_bus_socket ] || { cat "$scratch/dbus.log" >&2; echo "resolved_up: no system bus" >&2; return 1; }
    # In the private /run/dbus: a program that misses the variable finds this bus, not another.
    export DBUS_SYSTEM_BUS_ADDRESS="unix:path=/run/dbus/system_bus_socket"

    mkdir -p /run/systemd/resolved.conf.d
    printf '[Resolve]\nLLMNR=no\nMulticastDNS=no\nFallbackDNS=\nDNSStubListener=yes\nCache=no\n' \
        > /run/systemd/resolved.conf.d/qarn-test.conf
    RESOLVED_LIBS="$root/usr/lib/x86_64-linux-gnu"
    [ -d "$root/usr/lib/x86_64-linux-gnu/systemd" ] && RESOLVED_LIBS+=":$root/usr/lib/x86_64-linux-gnu/systemd"
    export RESOLVED_LIBS
    LD_LIBRARY_PATH="$RESOLVED_LIBS" SYSTEMD_LOG_LEVEL=info "$root/lib/systemd/systemd-resolved" \
        >"$scratch/resolved.log" 2>&1 &
    RESOLVED_PID=$!
    export QARN_RESOLVECTL="$scratch/bin/resolvectl"
    mkdir -p "$scratch/bin"
    # resolvectl needs the same library path; dnsward's script runs this file without a shell.
    printf '#!/bin/sh\nLD_LIBRARY_PATH=%s exec %s "$@"\n' "$RESOLVED_LIBS" "$root/usr/bin/resolvectl" > "$QARN_RESOLVECTL"
    chmod 0755 "$QARN_RESOLVECTL"
    for i in $(seq 1 100); do
        "$QARN_RESOLVECTL" status >/dev/null 2>&1 && [ -f /run/systemd/resolve/stub-resolv.conf ] && return 0
        kill -0 "$RESOLVED_PID" 2>/dev/null || break
        sleep 0.1
    done
    cat "$scratch/resolved.log" >&2
    echo "resolved_up: systemd-resolved did not come up" >&2
    return 1
}

resolved_down() {
    local pid
    for pid in "$RESOLVED_PID" "$RESOLVED_BUS_PID"; do
        [ -n "$pid" ] || continue
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    RESOLVED_PID=
    RESOLVED_BUS_PID=
}
