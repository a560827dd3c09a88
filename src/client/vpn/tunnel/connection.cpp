// The tunnel record's readers and its valid flag.
#include "vpn/tunnel/connection.h"

#include "foundation/utils.h"

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

// Gives the process one tunnel record, built on first use, which the push parser fills. The
// readers work straight on the push fields, so they return what the last parse left there even
// while the valid flag is false.
Connection::Connection() : QObject(nullptr) {}

Connection* Connection::instance()
{
    static Connection connection;
    return &connection;
}

bool Connection::isIPv4Valid() const
{
    return Utils::isIPv4(push.ifconfig.local);
}

bool Connection::isIPv6Valid() const
{
    return Utils::isIPv6(push.ifconfigIPv6.local);
}

QString Connection::ipv4() const
{
    return push.ifconfig.local.toString();
}

QString Connection::ipv6() const
{
    return push.ifconfigIPv6.local.toString();
}

QStringList Connection::IPv4DNSList() const
{
    return push.dns.ipv4List();
}

QStringList Connection::IPv6DNSList() const
{
    return push.dns.ipv6List();
}

bool Connection::isDNSIPv6Valid() const
{
    return Utils::isIPv6(push.dns.ipv6Primary.toString()) || Utils::isIPv6(push.dns.ipv6Secondary.toString());
}

bool Connection::valid() const
{
    return m_valid;
}

void Connection::setValid(bool valid)
{
    // A repeated value is dropped, so two good pushes in a row emit validChanged(true) only once.
    if (valid == m_valid)
        return;
    m_valid = valid;
    emit validChanged(valid);
}

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
