// The killqarn command: kills the running tunnel program.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class KillQarn : public Command
{
public:
    KillQarn(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
    bool killOpenVPN(Session* session);
    bool killWireGuard(Session* session);
};

} // namespace Qarnet::Daemon
