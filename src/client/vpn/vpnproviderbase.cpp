// The provider base: only the shared members.
#include "vpn/vpnproviderbase.h"

namespace Qarnet {
namespace Qarn {

VpnProviderBase::VpnProviderBase(Settings& settings) : settings(settings) {}

VpnProviderBase::~VpnProviderBase() = default;

} // namespace Qarn
} // namespace Qarnet
