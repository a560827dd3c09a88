// The persistent kill switch: applied and lifted by request lines the daemon queues itself.
#pragma once

namespace Qarnet::Daemon {

class KillswitchController
{
public:
    // True when the mode file can be opened for reading.
    static bool isPersitentRequired();
    // Queues the kill switch for the provider's servers, then the provider's DNS servers (saving
    // the current ones first with save).
    static void persitentBlock(bool save);
    // Queues the removal of the kill switch, then the restoring of the saved DNS servers.
    static void persitentUnblock();
};

} // namespace Qarnet::Daemon
