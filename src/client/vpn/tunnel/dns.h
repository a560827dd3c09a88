// The DNS servers of a tunnel: two fields per family, and the lists the DNS controller and the
// kill switch take, filtered by family.
#pragma once

#include <QHostAddress>
#include <QMetaType>
#include <QStringList>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

struct DNS
{
    // A field holds whatever address was put into it; the lists filter by family.
    QHostAddress ipv4Primary;
    QHostAddress ipv4Secondary;
    QHostAddress ipv6Primary;
    QHostAddress ipv6Secondary;

    QStringList ipv4List() const;
    // Written in full eight-group form.
    QStringList ipv6List() const;
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet

Q_DECLARE_METATYPE(Qarnet::Qarn::Tunnel::DNS)
