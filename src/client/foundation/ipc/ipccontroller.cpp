// The GUI's transport is the daemon's Unix socket at the build's path.
#include "foundation/ipc/ipccontroller.h"

#include "foundation/ipc/linux/ipclinux.h"

namespace Qarnet {
namespace Utils {

IPCController::IPCController() : m_ipc(std::make_shared<IPCLinux>()) {}

IPCController::~IPCController() = default;

std::shared_ptr<IPCBase> IPCController::defaultIPC() const
{
    return m_ipc;
}

} // namespace Utils
} // namespace Qarnet
