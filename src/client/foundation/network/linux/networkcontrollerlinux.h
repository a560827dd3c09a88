// The Linux back end of the network controller: getifaddrs for the addresses, rtnetlink for the
// default route of the main routing table.
#pragma once

#include "foundation/network/networkcontrollerbase.h"

#include <QString>

namespace Qarnet {
namespace Utils {

class NetworkControllerLinux : public NetworkControllerBase
{
public:
    NetworkInterfaceList update() override;

    // True, with both texts filled, when the main table has a default route through a gateway;
    // otherwise false and the texts stay as they were.
    bool getDefaultRoute(QString& gateway, QString& interfaceName);
};

} // namespace Utils
} // namespace Qarnet
