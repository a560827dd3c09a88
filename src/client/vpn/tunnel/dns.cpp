// The family-filtered DNS lists.
#include "vpn/tunnel/dns.h"

#include "foundation/utils.h"

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

// Each list tests its two fields, primary first, and leaves out one that fails the family check,
// so it holds zero to two entries and a lone secondary comes first.
QStringList DNS::ipv4List() const
{
    QStringList list;
    for (const QHostAddress* address : {&ipv4Primary, &ipv4Secondary})
        if (Utils::isIPv4(*address))
            list << address->toString();
    return list;
}

QStringList DNS::ipv6List() const
{
    QStringList list;
    for (const QHostAddress* address : {&ipv6Primary, &ipv6Secondary})
        if (Utils::isIPv6(*address))
            list << Utils::ExpandIPv6Address(address->toString());
    return list;
}

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
