#!/usr/bin/env bash
# Makes the development PKI (CA, server certificate and key, OpenVPN static key) in the folder given.
# Used by development builds, the test bed, the provider emulator and the demo; never committed.
set -euo pipefail
out=${1:?usage: make-dev-pki.sh OUTDIR}
mkdir -p "$out"
cd "$out"
umask 077
# The update-signing key pair (P-256): the private key signs a development update repository, the
# public key's DER form is the build's QARN_UPDATE_PUBLIC_KEY. Made also in a PKI made before it.
if [ ! -s update-signing.key ] || [ ! -s update-signing.pub.der ]; then
    openssl ecparam -name prime256v1 -genkey -noout -out update-signing.key 2>/dev/null
    openssl pkey -in update-signing.key -pubout -outform DER -out update-signing.pub.der
    chmod 0600 update-signing.key
    chmod 0644 update-signing.pub.der
fi
[ -s ca.crt ] && [ -s server.crt ] && [ -s server.key ] && [ -s ta.key ] && exit 0
echo "making the development PKI in $out"
openssl req -x509 -newkey rsa:2048 -nodes -days 3650 -subj "/CN=Qarn Development CA" \
    -keyout ca.key -out ca.crt -addext "basicConstraints=critical,CA:TRUE" \
    -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
cat > server.ext <<'EXT'
basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature,keyEncipherment
extendedKeyUsage=serverAuth
subjectAltName=DNS:localhost,IP:127.0.0.1,IP:::1,DNS:qarn.test,DNS:*.qarn.test,DNS:leak.qarn.test,DNS:*.leak.qarn.test
EXT
openssl req -newkey rsa:2048 -nodes -subj "/CN=localhost" -keyout server.key -out server.csr 2>/dev/null
openssl x509 -req -in server.csr -CA ca.crt -CAkey ca.key -CAcreateserial -days 3650 \
    -extfile server.ext -out server.crt 2>/dev/null
rm -f server.csr server.ext
if command -v openvpn >/dev/null; then
    openvpn --genkey secret ta.key >/dev/null
else
    # Same layout as openvpn's own static key file.
    { echo "-----BEGIN OpenVPN Static key V1-----"; openssl rand -hex 256 | fold -w32; echo "-----END OpenVPN Static key V1-----"; } > ta.key
fi
chmod 0644 ca.crt server.crt ta.key
chmod 0600 ca.key server.key
