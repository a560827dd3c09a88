# The OpenVPN writer's build values. The templates ":/cfg/osx.qarn" (UDP) and ":/cfg/osx-tcp.qarn"
# (TCP) are the committed directives, with the provider's certificate authority and static key filled
# in from the provisioning values (a development build takes its own PKI): no certificate or key is
# committed.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    "${QARN_OPENVPN_CA_FILE}" "${QARN_OPENVPN_STATIC_KEY_FILE}")

file(READ "${QARN_OPENVPN_CA_FILE}" ca_text)
string(REPLACE "\r" "" ca_text "${ca_text}")
string(REGEX MATCHALL "-----BEGIN CERTIFICATE-----\n[A-Za-z0-9+/=\n]+-----END CERTIFICATE-----"
    ca_blocks "${ca_text}")
if(NOT ca_blocks)
    message(FATAL_ERROR "${QARN_OPENVPN_CA_FILE} holds no PEM certificate")
endif()
# Only the certificates themselves: openssl's text dumps and comments stay out of the file root's
# openvpn reads.
list(JOIN ca_blocks "\n" QARN_OPENVPN_CA)

file(READ "${QARN_OPENVPN_STATIC_KEY_FILE}" key_text)
string(REPLACE "\r" "" key_text "${key_text}")
set(key_begin "-----BEGIN OpenVPN Static key V1-----")
set(key_end "-----END OpenVPN Static key V1-----")
string(REGEX MATCH "${key_begin}\n([0-9a-fA-F\n]+)${key_end}" key_block "${key_text}")
set(key_lines "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n$" "" key_lines "${key_lines}")
string(REPLACE "\n" ";" key_lines "${key_lines}")
list(LENGTH key_lines key_line_count)
set(key_ok FALSE)
if(key_block AND key_line_count EQUAL 16)
    set(key_ok TRUE)
    foreach(line IN LISTS key_lines)
        string(LENGTH "${line}" length)
        if(NOT length EQUAL 32)
            set(key_ok FALSE)
        endif()
    endforeach()
endif()
if(NOT key_ok)
    message(FATAL_ERROR "${QARN_OPENVPN_STATIC_KEY_FILE} is not an OpenVPN static key (version 1, 2048 bits)")
endif()
# The key lines between the format's markers, without the comment lines openvpn writes above.
set(QARN_OPENVPN_STATIC_KEY "${key_block}")

set(cfg_dir "${CMAKE_CURRENT_BINARY_DIR}/cfg")
configure_file("${CMAKE_CURRENT_LIST_DIR}/osx.qarn.in" "${cfg_dir}/osx.qarn" @ONLY NEWLINE_STYLE UNIX)
configure_file("${CMAKE_CURRENT_LIST_DIR}/osx-tcp.qarn.in" "${cfg_dir}/osx-tcp.qarn" @ONLY NEWLINE_STYLE UNIX)
qt_add_resources(qarn_vpn qarn_vpn_cfg PREFIX "/cfg" BASE "${cfg_dir}"
    FILES "${cfg_dir}/osx.qarn" "${cfg_dir}/osx-tcp.qarn" OPTIONS --compress-algo zlib)

# The address whose servers take tls-crypt (empty: only the port rule switches).
target_compile_definitions(qarn_vpn PRIVATE
    QARN_TLS_CRYPT_SERVER_ADDRESS="${QARN_TLS_CRYPT_SERVER_ADDRESS}")
