// The GUI's transport to the daemon, with plain callbacks so that the proxy needs no platform code.
#pragma once

#include <QString>

namespace Qarnet {
namespace Utils {

class IPCBase
{
public:
    virtual ~IPCBase() = default;

    // Opens the link; true when the daemon answered the version request in time. onMessage gets
    // each reply line, on the main thread and in arrival order; onDisconnect is called when the
    // daemon closes the link (never for stop()).
    virtual bool start(void* context, bool (*onMessage)(void* context, const char* line),
                       bool (*onDisconnect)(void* context)) = 0;
    virtual bool stop() = 0;
    // The last start succeeded.
    virtual bool isReady() = 0;
    // Hands one request line over; the process-wide sequence number, or 0 when not started.
    virtual qint64 processCommand(const QString& command) = 0;
    // Blocks until every line handed over has left the process, or the time is up; true when so.
    virtual bool flush(int timeoutMs)
    {
        (void)timeoutMs;
        return true;
    }
};

} // namespace Utils
} // namespace Qarnet
