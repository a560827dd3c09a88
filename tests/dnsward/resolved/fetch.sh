#!/usr/bin/env bash
# Unpacks Debian's systemd-resolved and libnss-resolve into a folder of the build tree, never
# installing them (the package's install script would rewrite the host's /etc/resolv.conf).
# Prints the folder. Safe to run from several tests at once; a second run reuses the first.
#
#   fetch.sh DEST
set -euo pipefail

dest=${1:?usage: fetch.sh DEST}
mkdir -p "$dest"
dest=$(cd "$dest" && pwd)
exec 8>"$dest.lock"
flock -w 300 8

if [ -x "$dest/root/lib/systemd/systemd-resolved" ] && [ -x "$dest/root/usr/bin/resolvectl" ]; then
    echo "$dest/root"
    exit 0
fi

debs=$(mktemp -d "$dest/debs.XXXXXX")
trap 'rm -rf "$debs"' EXIT
# apt's download user must be able to write there.
chmod 0755 "$debs"
cd "$debs"

download() { apt-get download "$@" >/dev/null 2>&1; }

# The service links against the host's private systemd library: take the same version when it is
# installed; else take the current one with its library beside it.
shared=$(dpkg-query -W -f='${Version}' libsystemd-shared 2>/dev/null || true)
got=
for attempt in 1 2; do
    if [ -n "$shared" ] && download "systemd-resolved=$shared" "libnss-resolve=$shared"; then
        got=1
        break
    fi
    if download systemd-resolved libnss-resolve; then
        version=$(dpkg-deb -f systemd-resolved_*.deb Version)
        if [ "$version" = "$shared" ] || download "libsystemd-shared=$version"; then
            got=1
            break
        fi
    fi
    rm -f ./*.deb
    # A fresh machine has no package lists yet.
    [ "$attempt" = 1 ] && apt-get update >/dev/null
done
[ -n "$got" ] || { echo "fetch.sh: cannot download systemd-resolved" >&2; exit 1; }

rm -rf "$dest/root.new"
for deb in ./*.deb; do
    dpkg-deb -x "$deb" "$dest/root.new"
done
rm -rf "$dest/root"
mv "$dest/root.new" "$dest/root"
echo "$dest/root"
