// The stopqarn command: asks the tunnel program to stop; and the WireGuard tear-down at start-up.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class StopQarn : public Command
{
public:
    StopQarn(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
    bool stopWireGuard(Session* session);

    // Tears down a WireGuard tunnel left from an earlier run (detached; no reply).
    static bool wgHalt();

private:
    bool stopOpenVPN();
};

} // namespace Qarnet::Daemon
