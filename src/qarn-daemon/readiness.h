// When the daemon tells the service manager it is ready: at once, or after its start-up block.
#pragma once

#include <cstdint>

namespace Qarnet::Daemon {

class Command;

class Readiness
{
public:
    // The daemon's own request with this id (the persistent kill switch) must end first.
    static void awaitRequest(std::uint64_t messageId);
    // Start-up has finished: ready now, unless an awaited request has not ended yet.
    static void startupDone();
    // A command has ended: its child ended, or it started none. Ready when it was the awaited one
    // and start-up has finished.
    static void commandEnded(const Command& command);
};

} // namespace Qarnet::Daemon
