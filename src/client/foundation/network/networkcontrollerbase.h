// The platform back end of the network controller: lists the machine's IPv4 addresses.
#pragma once

#include "foundation/network/networkinterfaceentry.h"

namespace Qarnet {
namespace Utils {

class NetworkControllerBase
{
public:
    virtual ~NetworkControllerBase() = default;
    // Current interface addresses, read afresh on every call; a failure gives a shorter list.
    virtual NetworkInterfaceList update() = 0;
};

} // namespace Utils
} // namespace Qarnet
