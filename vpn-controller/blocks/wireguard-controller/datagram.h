// The state datagrams wgward sends the GUI: texts in the vocabulary of OpenVPN's management
// interface, one message per UDP datagram to 127.0.0.1:2000.
#pragma once

#include "wireguardstate.h"
#include "wireguardstatistics.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/udp.hpp>

#include <cstdint>
#include <mutex>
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

    // Opens the one socket all datagrams of a run leave from, bound to 0.0.0.0 with a port the
    // system chooses, so that the listener can tell who sent them; throws "Cannot bind socket".
    Datagram();

    // Prints the message to the log and sends it in one datagram. The key is handed along and
    // leaves every message unchanged. Throws Fatal when the datagram cannot go out.
    void send_message(const std::string& message, const std::string& key);
    void send_state_message(const WireguardState& state, const std::string& key);

private:
    boost::asio::io_context io;
    boost::asio::ip::udp::socket socket;
    // Both threads of `run` send, though never at the same time.
    std::mutex mutex;
};

} // namespace wgward
