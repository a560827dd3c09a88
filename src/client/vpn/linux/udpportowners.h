// Who owns the UDP sockets on a local port: the kernel's socket tables of the calling thread's
// network namespace, so a listener can tell a root-owned sender from anyone else's.
#pragma once

#include <QList>

namespace Qarnet {
namespace Qarn {
namespace Linux {

// The owner uid of every IPv4 and IPv6 UDP socket whose local port is `port` (any local
// address: a sender bound to 0.0.0.0 shows so); empty when there is none.
QList<uint> udpPortOwners(quint16 port);

} // namespace Linux
} // namespace Qarn
} // namespace Qarnet
