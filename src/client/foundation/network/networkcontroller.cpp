// The process-wide front of the network controller, holding the platform back end.
#include "foundation/network/networkcontroller.h"

#include "foundation/network/linux/networkcontrollerlinux.h"

namespace Qarnet {
namespace Utils {

NetworkController::NetworkController() : m_platform(std::make_shared<NetworkControllerLinux>()) {}

NetworkController::~NetworkController() = default;

std::shared_ptr<NetworkControllerBase> NetworkController::platform() const
{
    return m_platform;
}

bool NetworkController::networkAccesible()
{
    return true;
}

} // namespace Utils
} // namespace Qarnet
