// A daemon-link transport without a daemon: records the numbered lines the proxy sends and hands
// it the reply lines a test scripts, as the real transport does from its own thread.
#pragma once

#include "foundation/ipc/ipcbase.h"

#include <QString>
#include <QStringList>

#include <atomic>

namespace Qarnet {
namespace Test {

class StandInTransport : public Qarnet::Utils::IPCBase
{
public:
    std::atomic<bool> daemonUp{true};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    QStringList commands;

    bool start(void* context, bool (*onMessage)(void*, const char*), bool (*onDisconnect)(void*)) override
    {
        ++starts;
        m_context = context;
        m_onMessage = onMessage;
        m_onDisconnect = onDisconnect;
        m_ready = daemonUp;
        return m_ready;
    }
    bool stop() override
    {
        ++stops;
        m_context = nullptr;
        return true;
    }
    bool isReady() override { return m_ready; }
    qint64 processCommand(const QString& command) override
    {
        if (!m_context)
            return 0;
        commands << command;
        return commands.size();
    }

    bool deliver(const char* line) { return m_context && m_onMessage(m_context, line); }
    void lose()
    {
        daemonUp = false;
        m_ready = false;
        if (m_context)
            m_onDisconnect(m_context);
    }
    void* context() const { return m_context; }

private:
    void* m_context = nullptr;
    bool (*m_onMessage)(void*, const char*) = nullptr;
    bool (*m_onDisconnect)(void*) = nullptr;
    bool m_ready = false;
};

} // namespace Test
} // namespace Qarnet
