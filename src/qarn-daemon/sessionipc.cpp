// The IPC session and the installer data file written on a client's first request.
#include "qarn-daemon/sessionipc.h"

#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet::Daemon {

// The session shares ownership of the transport. Nothing is started here; run() does that, and a
// null transport is accepted until then.
SessionIPC::SessionIPC(std::shared_ptr<IPCBase> transport, SessionList& list, int id)
    : SessionBase("SessionIPC", list, id), m_transport(std::move(transport))
{
    Log::infoMsg(objectName(), "Created");
}

void SessionIPC::run()
{
    // A null transport is handled like a failed start. The pointer given out here is the one
    // _ipcCb casts back to SessionIPC*, so the type must stay the same on both sides.
    if (!m_transport || !m_transport->start(this, &SessionIPC::_ipcCb)) {
        Log::errorMsg(objectName(), "Cannot initialize IPC");
        close();
    }
    setAcceptedSession(true);
}

void SessionIPC::write(const std::string& line)
{
    if (m_transport) {
        m_transport->sendReply(line.c_str());
    }
}

bool SessionIPC::_ipcCb(void* context, const char* text, const IPCPeer& peer)
{
    if (!context || !text || !*text) {
        return false;
    }
    // The comma is part of the match: "1,x" writes the file before the line is queued, while
    // "10,x" and a bare "1" do not.
    if (std::strncmp(text, "1,", 2) == 0) {
        writeInstallerData(Platform::installerDataPath());
    }
    auto* session = static_cast<SessionIPC*>(context);
    return session->onProcessMessage(Request{text, peer.uid, false, peer.connectionId});
}

void SessionIPC::writeInstallerData(const std::string& path)
{
    struct stat st{};
    // lstat looks at the link itself, so a link whose target is gone still counts as existing.
    if (::lstat(path.c_str(), &st) == 0) {
        return; // an existing file (or link) is left untouched
    }
    Log::info("File is not exists: " + path);
    // O_EXCL with O_NOFOLLOW: a link planted at the path is never followed.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::info("Cannot open file!");
        return;
    }
    unsigned char data[kInstallerDataSize] = {};
    const unsigned char tail[24] = {0x20, 0, 0, 0, 0, 0, 0, 0,                        // 32
                                    0x34, 0x32, 0x02, 0x12, 0, 0, 0, 0,               // uninstaller marker
                                    0xF8, 0x68, 0xD6, 0x99, 0x1C, 0x0A, 0x63, 0xC2}; // magic cookie
    // Bytes 0 to 23 stay zero and the 24 tail bytes fill 24 to 47, which makes up the 48 of
    // kInstallerDataSize.
    std::memcpy(data + 24, tail, sizeof tail);
    size_t written = 0;
    // A write may take fewer bytes than asked: after 20 of 48, the next round sends the remaining
    // 28.
    while (written < sizeof data) {
        const ssize_t n = ::write(fd, data + written, sizeof data - written);
        if (n <= 0) {
            Log::info("Cannot open file!");
            break;
        }
        written += static_cast<size_t>(n);
    }
    ::close(fd);
}

} // namespace Qarnet::Daemon
