// The process-wide owner of the daemon's transport.
#pragma once

#include "qarn-daemon/ipc/ipcbase.h"
#include "shared/singleton.h"

#include <memory>

namespace Qarnet::Daemon {

class IPCController : public Qarnet::singleton<IPCController, IPCController>
{
public:
    IPCController();
    virtual ~IPCController();
    std::shared_ptr<IPCBase> defaultIPC() const;

private:
    std::shared_ptr<IPCBase> m_ipc;
};

} // namespace Qarnet::Daemon
