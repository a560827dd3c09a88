// The firewall command: runs the kill-switch script, or records the persistent kill-switch mode.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class FireWall : public Command
{
public:
    FireWall(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
};

} // namespace Qarnet::Daemon
