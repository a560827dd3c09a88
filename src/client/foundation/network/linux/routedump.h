// The default route of the main table, picked out of the kernel's answer to one rtnetlink route
// dump. No socket here: the reader hands over each datagram it received, so tests can feed canned ones.
#pragma once

#include <QString>
#include <QtGlobal>

#include <cstddef>

namespace Qarnet {
namespace Utils {

class RouteDump
{
public:
    enum class Step
    {
        More,
        Done,
        Failed
    };

    // The sequence number and the netlink port id of the request; messages of other requests are
    // passed over.
    RouteDump(quint32 sequence, quint32 portId);

    // One datagram of the answer: Done at the end of the dump, Failed at an error message, else
    // More. A message that claims more bytes than the datagram holds ends the datagram.
    Step feed(const void* data, std::size_t length);

    // A unicast IPv4 default route of the main table with a gateway; of several, the lowest
    // metric. Tunnel routes that override the default (0.0.0.0/1, a table of their own) never count.
    bool found() const { return m_found; }
    QString gateway() const; // dotted IPv4, empty when none was found
    int interfaceIndex() const { return m_interfaceIndex; }
    quint32 priority() const { return m_priority; }
    // The error number of the error message that failed the dump; 0 when it carried none.
    int error() const { return m_error; }

private:
    void consider(const void* message);

    quint32 m_sequence;
    quint32 m_portId;
    bool m_found = false;
    quint32 m_priority = 0;
    quint32 m_gateway = 0; // network byte order
    int m_interfaceIndex = 0;
    int m_error = 0;
};

} // namespace Utils
} // namespace Qarnet
