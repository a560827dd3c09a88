// Readiness after start-up and the start-up block, reported once.
#include "qarn-daemon/readiness.h"

#include "qarn-daemon/command.h"
#include "qarn-daemon/linux/servicenotifier.h"
#include "qarn-daemon/log.h"

#include <mutex>
#include <optional>

namespace Qarnet::Daemon {

namespace {
std::mutex g_mutex;
// Set before the awaited request is queued; an end that came earlier would find nothing to clear,
// and readiness would then wait forever.
std::optional<std::uint64_t> g_awaited;
bool g_startupDone = false;
bool g_reported = false;

// Under g_mutex.
void reportIfReady()
{
    if (g_reported || !g_startupDone || g_awaited) {
        return;
    }
    // Set before the datagram is sent, so a failed notification is not tried again.
    g_reported = true;
    Log::infoMsg("QarnServer", "Ready");
    ServiceNotifier::notifyReady();
}
} // namespace

void Readiness::awaitRequest(std::uint64_t messageId)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_awaited = messageId;
}

void Readiness::startupDone()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_startupDone = true;
    reportIfReady();
}

void Readiness::commandEnded(const Command& command)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The id alone is not enough: a client's command with the same number must not count as the
    // start-up block.
    if (g_awaited && command.fromDaemon() && command.messageId() == *g_awaited) {
        g_awaited.reset();
        reportIfReady();
    }
}

} // namespace Qarnet::Daemon
