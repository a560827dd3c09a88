# The provider's own values are not committed. A provisioned build names a folder holding
# provisioning.cmake (which sets the QARN_* values below) and the files it refers to; without one
# the build is a development build pointed at the provider emulator and the test bed.
set(QARN_PROVISIONING_DIR "" CACHE PATH "Folder with the provider's provisioning values (empty: development build)")

if(QARN_PROVISIONING_DIR)
    include("${QARN_PROVISIONING_DIR}/provisioning.cmake")
    set(QARN_DEVELOPMENT_BUILD 0)
else()
    set(QARN_DEVELOPMENT_BUILD 1)
    set(QARN_DEV_PKI_DIR "${CMAKE_BINARY_DIR}/pki")
    execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/make-dev-pki.sh" "${QARN_DEV_PKI_DIR}"
        RESULT_VARIABLE pki_result)
    if(NOT pki_result EQUAL 0)
        message(FATAL_ERROR "could not make the development PKI")
    endif()

    # Fixed ports of the development build: the provider emulator serves the web API, the
    # leak check's probe and result requests and the update repository on one HTTPS port.
    set(QARN_EMULATOR_PORT 18443)
    set(QARN_WEB_HOST "https://localhost:${QARN_EMULATOR_PORT}")
    set(QARN_IPV6_CHECK_HOST "https://[::1]:${QARN_EMULATOR_PORT}")
    set(QARN_STATUS_HOST "status.qarn.test")
    set(QARN_LEAKTEST_DOMAIN "leak.qarn.test")
    set(QARN_LEAKTEST_PORT ${QARN_EMULATOR_PORT})
    # The web-site address is also the keychain account of the login: it never changes.
    set(QARN_WEBSITE "https://qarn.test")
    # Named to users when the client cannot send support messages (maintenance).
    set(QARN_SUPPORT_EMAIL "support@qarn.test")
    set(QARN_UPDATE_BASE "https://localhost:${QARN_EMULATOR_PORT}/updates")
    # The public half of the PKI's update-signing key, in hex as the maintenance tool takes it.
    file(READ "${QARN_DEV_PKI_DIR}/update-signing.pub.der" QARN_UPDATE_PUBLIC_KEY HEX)
    # A stand-in of the test tooling: it records its arguments and pid and starts nothing.
    set(QARN_MAINTENANCE_TOOL "${CMAKE_SOURCE_DIR}/tools/maintenance-tool/maintenance-tool.sh")
    # Trusted besides the system's certificates by the programs that make HTTPS requests.
    set(QARN_EXTRA_CA_FILE "${QARN_DEV_PKI_DIR}/ca.crt")
    set(QARN_OPENVPN_CA_FILE "${QARN_DEV_PKI_DIR}/ca.crt")
    set(QARN_OPENVPN_STATIC_KEY_FILE "${QARN_DEV_PKI_DIR}/ta.key")
    # The administrators' two test data centres: nothing answers there in a development build.
    set(QARN_DEV_SERVER1_IP "127.98.0.1")
    set(QARN_DEV_SERVER1_HOST "dev01.qarn.test")
    set(QARN_DEV_SERVER2_IP "127.98.0.2")
    set(QARN_DEV_SERVER2_HOST "dev02.qarn.test")
    # The built-in server list, a snapshot of the provider's list in the same form.
    set(QARN_SERVERS_JSON "${CMAKE_SOURCE_DIR}/src/client/api/servers.dev.json")
    # The persistent kill switch lets these servers through and sets these DNS servers: the test
    # bed's VPN server (and three neighbours on its link) and its two tunnels' DNS servers.
    set(QARN_KILLSWITCH_SERVERS "172.30.0.1:172.30.0.3:172.30.0.4:172.30.0.5")
    set(QARN_PROVIDER_DNS "10.8.0.1,10.8.1.1")
    # The DNS choices of the interface: the tunnels' IPv6 server addresses, and as "ad-block"
    # servers the test bed's dnsmasq and the crypt tunnels' server addresses.
    set(QARN_PROVIDER_DNS6 "fd00:8::1,fd00:8:1::1")
    set(QARN_ADBLOCK_DNS "198.18.0.53,172.30.0.1")
    set(QARN_ADBLOCK_DNS6 "fd00:8:2::1,fd00:8:3::1")
endif()

foreach(value QARN_WEB_HOST QARN_IPV6_CHECK_HOST QARN_STATUS_HOST QARN_LEAKTEST_DOMAIN QARN_WEBSITE
              QARN_UPDATE_BASE QARN_OPENVPN_CA_FILE QARN_OPENVPN_STATIC_KEY_FILE
              QARN_KILLSWITCH_SERVERS QARN_PROVIDER_DNS QARN_PROVIDER_DNS6 QARN_ADBLOCK_DNS
              QARN_ADBLOCK_DNS6 QARN_SUPPORT_EMAIL)
    if(NOT DEFINED ${value})
        message(FATAL_ERROR "provisioning value ${value} is not set")
    endif()
endforeach()
# The installer's own maintenance tool in the installed product, unless the provisioning names another.
if(NOT DEFINED QARN_MAINTENANCE_TOOL)
    set(QARN_MAINTENANCE_TOOL "${QARN_INSTALL_DIR}/QARN Uninstaller")
endif()
if(NOT DEFINED QARN_UPDATE_PUBLIC_KEY)
    message(FATAL_ERROR "provisioning value QARN_UPDATE_PUBLIC_KEY is not set")
endif()
string(TOLOWER "${QARN_UPDATE_PUBLIC_KEY}" QARN_UPDATE_PUBLIC_KEY)
string(LENGTH "${QARN_UPDATE_PUBLIC_KEY}" key_length)
if(NOT key_length EQUAL 182 OR NOT QARN_UPDATE_PUBLIC_KEY MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "QARN_UPDATE_PUBLIC_KEY is not the 182 hex digits of a P-256 public key")
endif()
if(NOT QARN_UPDATE_BASE MATCHES "^https://")
    message(FATAL_ERROR "QARN_UPDATE_BASE is not an https address: ${QARN_UPDATE_BASE}")
endif()
if(NOT DEFINED QARN_EXTRA_CA_FILE)
    set(QARN_EXTRA_CA_FILE "")
endif()
if(NOT DEFINED QARN_LEAKTEST_PORT)
    set(QARN_LEAKTEST_PORT 443)
endif()
# The account page where a user removes WireGuard keys, named in the key-limit message.
if(NOT DEFINED QARN_WIREGUARD_KEYS_PAGE)
    set(QARN_WIREGUARD_KEYS_PAGE "${QARN_WEBSITE}/account/wireguard-keys")
endif()
# The one data-centre address whose OpenVPN servers take tls-crypt in place of tls-auth. Empty
# unless the provisioning folder sets it: a development build switches only by the port 20077.
if(NOT DEFINED QARN_TLS_CRYPT_SERVER_ADDRESS)
    set(QARN_TLS_CRYPT_SERVER_ADDRESS "")
endif()
if(NOT QARN_TLS_CRYPT_SERVER_ADDRESS STREQUAL ""
   AND NOT QARN_TLS_CRYPT_SERVER_ADDRESS MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+\\.[0-9]+$")
    message(FATAL_ERROR "QARN_TLS_CRYPT_SERVER_ADDRESS is not an IPv4 address: ${QARN_TLS_CRYPT_SERVER_ADDRESS}")
endif()
