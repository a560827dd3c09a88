// The persistent kill switch: applied and lifted by request lines the daemon queues itself.
#pragma once

#include <cstdint>

namespace Qarnet::Daemon {

class KillswitchController
{
public:
    // The id of the blocking firewall line, which the daemon's readiness waits for.
    static constexpr std::uint64_t kBlockFirewallId = 100000;

    // True when the mode file can be opened for reading.
    static bool isPersitentRequired();
    // Queues the kill switch for the provider's servers, then the provider's DNS servers (saving
    // the current ones first with save).
    static void persitentBlock(bool save);
    // Queues the removal of the kill switch, then the restoring of the saved DNS servers.
    static void persitentUnblock();
};

} // namespace Qarnet::Daemon
