// The state datagrams wgward sends the GUI: texts in the vocabulary of OpenVPN's management
// interface, one message per UDP datagram to 127.0.0.1:2000.
#pragma once

#include "wireguardstate.h"
#include "wireguardstatistics.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstdint>
#include <string>

namespace wgward {

class Datagram
{
public:
    static constexpr const char* dst_host = "127.0.0.1";
    static constexpr std::uint16_t dst_port = 2000;
    static constexpr const char* connected = ">CONNECTED:";
    static constexpr const char* deviceName = ">DEVNAME:";
    static constexpr const char* noInterface = ">NO WG INTERFACE:";
    static constexpr const char* error = ">ERROR:";
    static constexpr const char* disconnected = ">DISCONNECTED:";
    static constexpr const char* bytecount = ">BYTECOUNT:";

    static boost::asio::ip::udp::endpoint dst_addr();

    // ">DEVNAME:" with the configuration's name, not the system interface name.
    static std::string deviceNameMessage();
    // The pushed-reply line that carries the tunnel's DNS servers and addresses.
    static std::string stateMessage(const WireguardState& state);
    // ">BYTECOUNT:received,sent" and a line feed.
    static std::string bytecountMessage(const WireguardStatistics& statistics);

    // A socket bound to 0.0.0.0 with a port the system chooses; throws "Cannot bind socket".
    static boost::asio::ip::udp::socket openSocket(boost::asio::io_context& io);
    // Sends one message in one datagram on `socket`; throws Fatal when it cannot go out.
    static void sendOn(boost::asio::ip::udp::socket& socket, const std::string& message);

    // Prints the message to the log and sends it from a socket of its own. The key is handed
    // along and leaves every message unchanged. Throws Fatal when the datagram cannot go out.
    static void send_message(const std::string& message, const std::string& key);
    static void send_state_message(const WireguardState& state, const std::string& key);
};

} // namespace wgward
