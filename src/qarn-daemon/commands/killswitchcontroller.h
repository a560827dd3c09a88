// The persistent kill switch: applied and lifted by request lines the daemon queues itself.
#pragma once

namespace Qarnet::Daemon {

class KillswitchController
{
public:
    // True when the mode file can be opened for reading.
    static bool isPersitentRequired();
    static void persitentBlock(bool save);
    static void persitentUnblock();
};

} // namespace Qarnet::Daemon
