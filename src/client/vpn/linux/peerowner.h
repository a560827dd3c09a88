// Finds the user that owns the other end of a loopback conversation, from the kernel's socket
// tables, so that a local server can tell openvpn or wgward from any other local program.
#pragma once

#include <QByteArray>
#include <QHostAddress>

#include <optional>

namespace Qarnet {
namespace Qarn {

class PeerOwner
{
public:
    enum class Protocol
    {
        Tcp,
        Udp,
    };

    // The uid of the socket bound at peerAddress:peerPort that talks to localAddress:localPort,
    // read from the tables of the calling thread's network namespace (a test may move a single
    // thread into another one). TCP counts only an established connection; UDP also an unbound
    // address and an unconnected socket. Empty when no socket matches, or when the matching
    // sockets belong to different users.
    static std::optional<quint32> uid(Protocol protocol, const QHostAddress& peerAddress, quint16 peerPort,
                                      const QHostAddress& localAddress, quint16 localPort);

    // The same over table text in the form of /proc/net/tcp, udp, tcp6 and udp6 (one or more
    // tables one after the other).
    static std::optional<quint32> uidInTable(Protocol protocol, const QByteArray& table,
                                             const QHostAddress& peerAddress, quint16 peerPort,
                                             const QHostAddress& localAddress, quint16 localPort);
};

} // namespace Qarn
} // namespace Qarnet
