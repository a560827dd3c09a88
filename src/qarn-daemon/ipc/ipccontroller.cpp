// The daemon's transport is the Unix socket of its options.
#include "qarn-daemon/ipc/ipccontroller.h"

#include "qarn-daemon/ipc/linux/ipclinux.h"
#include "qarn-daemon/platform.h"

namespace Qarnet::Daemon {

IPCController::IPCController()
    : m_ipc(std::make_shared<IPCLinux>(Platform::socketPath(), Platform::guiExecutablePath(),
                                       Platform::allowedClients()))
{
}

IPCController::~IPCController() = default;

std::shared_ptr<IPCBase> IPCController::defaultIPC() const
{
    return m_ipc;
}

} // namespace Qarnet::Daemon
