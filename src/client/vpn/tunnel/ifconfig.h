// The tunnel's own addressing as the server pushed it, one type per family.
#pragma once

#include <QHostAddress>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

struct IfConfig
{
    QHostAddress local;
    // The option's second value: the peer address or the netmask.
    QHostAddress remote;

    void reset();
};

struct IfConfigIPv6
{
    QHostAddress local;
    QHostAddress remote;

    void reset();
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
