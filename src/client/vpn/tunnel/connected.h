// The connected-state record: the address of the server the tunnel goes to.
#pragma once

#include <QHostAddress>
#include <QMetaType>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

struct CONNECTED
{
    // The kill switch keeps it; the any-address until the first server is announced.
    QHostAddress server{QHostAddress::AnyIPv4};
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet

Q_DECLARE_METATYPE(Qarnet::Qarn::Tunnel::CONNECTED)
