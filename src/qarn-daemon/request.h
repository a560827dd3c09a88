// One request line as the pump receives it, with where it came from.
#pragma once

#include <cstdint>
#include <string>

namespace Qarnet::Daemon {

struct Request
{
    std::string line;
    // The user id of the peer that sent the line (0 for the daemon's own lines); commands that
    // take paths check them against it.
    std::uint32_t peerUid = 0;
    // True for the lines the daemon queues itself (the persistent kill switch, ids 100000 to 100003).
    bool fromDaemon = true;
    // The accepted connection the line came over (0 for the daemon's own lines).
    std::uint64_t connectionId = 0;
};

} // namespace Qarnet::Daemon
