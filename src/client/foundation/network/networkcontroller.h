// The process-wide front of the network controller, holding the platform back end.
#pragma once

#include "foundation/network/networkcontrollerbase.h"
#include "shared/singleton.h"

#include <memory>

namespace Qarnet {
namespace Utils {

class NetworkController : public Qarnet::singleton<NetworkController, NetworkController>
{
public:
    NetworkController();
    virtual ~NetworkController();

    std::shared_ptr<NetworkControllerBase> platform() const;

    // The web API client asks this before an address check; the answer is always yes here.
    static bool networkAccesible();

private:
    std::shared_ptr<NetworkControllerBase> m_platform;
};

} // namespace Utils
} // namespace Qarnet
