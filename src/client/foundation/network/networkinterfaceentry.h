// One IPv4 address of one network interface, as the network watch sees it.
#pragma once

#include <QList>
#include <QString>

namespace Qarnet {
namespace Utils {

struct NetworkInterfaceEntry
{
    QString name;           // interface name as the system reports it
    QString address;        // dotted decimal
    bool isDefault = false; // the interface carries the default route
    bool isLoopback = false;
    bool isIgnored = false;
    bool isUsable = true;
};

using NetworkInterfaceList = QList<NetworkInterfaceEntry>;

} // namespace Utils
} // namespace Qarnet
