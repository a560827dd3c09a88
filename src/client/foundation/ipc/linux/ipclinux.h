// The daemon link on Linux, GUI side: the daemon's Unix socket through QLocalSocket.
#pragma once

#include "foundation/ipc/ipcbase.h"
#include "qarn/buildconfig.h"

#include <QString>

#include <sys/types.h>

namespace Qarnet {
namespace Utils {

class IPCLinux : public IPCBase
{
public:
    // How long start() blocks for the daemon's version answer.
    static constexpr int kVersionWaitMs = 200;

    // expectedServerUid: the user the daemon must run as (root); tests construct it to expect
    // another and see the refusal.
    explicit IPCLinux(const QString& socketPath = QStringLiteral(QARN_DEFAULT_SOCKET_PATH),
                      uid_t expectedServerUid = 0);
    ~IPCLinux() override;

    bool start(void* context, bool (*onMessage)(void* context, const char* line),
               bool (*onDisconnect)(void* context)) override;
    bool stop() override;
    bool isReady() override;
    qint64 processCommand(const QString& command) override;
    bool flush(int timeoutMs) override;

private:
    QString m_socketPath;
    uid_t m_expectedServerUid;
    bool m_ready = false;
};

} // namespace Utils
} // namespace Qarnet
