// The state datagrams wgward sends the GUI.
#include "datagram.h"

#include "fatal.h"
#include "linux/qarnplatform.h"
#include "toollog.h"

#include <boost/asio/buffer.hpp>

namespace asio = boost::asio;
using asio::ip::udp;

namespace wgward {

udp::endpoint Datagram::dst_addr()
{
    return udp::endpoint(asio::ip::make_address_v4(dst_host), dst_port);
}

std::string Datagram::deviceNameMessage()
{
    return std::string(deviceName) + QarnPlatform::wg_netif_name();
}

std::string Datagram::stateMessage(const WireguardState& state)
{
    std::string dns;
    for (const auto& server : state.dns) {
        if (!dns.empty())
            dns += ",";
        dns += "dhcp-option DNS " + server;
    }
    return ">LOG:1,,PUSH: Received control message: 'PUSH_REPLY," + dns + "," + "ifconfig-ipv6 " +
           state.ipv6 + " " + state.ipv6 + "," + "ifconfig " + state.ipv4 + " " + state.ipv4;
}

std::string Datagram::bytecountMessage(const WireguardStatistics& statistics)
{
    return std::string(bytecount) + std::to_string(statistics.received) + "," +
           std::to_string(statistics.sent) + "\n";
}

Datagram::Datagram() : socket(io)
{
    // This local hides the class constant of the same name. With it, asio reports failures here
    // instead of throwing its own exception, and bind is skipped after a failed open so that the
    // first cause reaches Fatal.
    boost::system::error_code error;
    socket.open(udp::v4(), error);
    if (!error)
        socket.bind(udp::endpoint(udp::v4(), 0), error);
    if (error)
        throw Fatal("Cannot bind socket: " + error.message());
}

void Datagram::send_message(const std::string& message, const std::string& /*key*/)
{
    // Logged before sending, so the text is on record even when the send throws.
    ToolLog::say(message);
    std::lock_guard<std::mutex> lock(mutex);
    boost::system::error_code error;
    // Sends synchronously, so io never has to run. Success means the system took the datagram, not
    // that a listener received it.
    socket.send_to(asio::buffer(message), dst_addr(), 0, error);
    if (error)
        throw Fatal("cannot send " + message + ": " + error.message());
}

void Datagram::send_state_message(const WireguardState& state, const std::string& key)
{
    send_message(stateMessage(state), key);
}

} // namespace wgward
