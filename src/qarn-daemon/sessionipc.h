// The session over the daemon link: request lines in from the transport, reply lines out.
#pragma once

#include "qarn-daemon/ipc/ipcbase.h"
#include "qarn-daemon/sessionbase.h"

#include <memory>

namespace Qarnet::Daemon {

class SessionIPC : public SessionBase, public std::enable_shared_from_this<SessionIPC>
{
public:
    static constexpr std::size_t kInstallerDataSize = 48;

    SessionIPC(std::shared_ptr<IPCBase> transport, SessionList& list, int id);

    void run() override;
    void write(const std::string& line) override;

    // The transport callback: queues the line with the peer it came from.
    static bool _ipcCb(void* context, const char* text, const IPCPeer& peer);
    // Writes the installer data file when nothing is at that path; never through a link.
    static void writeInstallerData(const std::string& path);

private:
    std::shared_ptr<IPCBase> m_transport;
};

} // namespace Qarnet::Daemon
