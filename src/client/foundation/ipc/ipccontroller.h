// The process-wide owner of the GUI's transport to the daemon.
#pragma once

#include "foundation/ipc/ipcbase.h"
#include "shared/singleton.h"

#include <memory>

namespace Qarnet {
namespace Utils {

class IPCController : public Qarnet::singleton<IPCController, IPCController>
{
public:
    IPCController();
    virtual ~IPCController();
    std::shared_ptr<IPCBase> defaultIPC() const;

private:
    std::shared_ptr<IPCBase> m_ipc;
};

} // namespace Utils
} // namespace Qarnet
