// Resetting the tunnel addressing.
#include "vpn/tunnel/ifconfig.h"

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

void IfConfig::reset()
{
    local.clear();
    remote.clear();
}

void IfConfigIPv6::reset()
{
    local.clear();
    remote.clear();
}

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
