// The startqarn command: starts openvpn or wgward for the GUI's connection.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class StartQarn : public Command
{
public:
    StartQarn(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
};

} // namespace Qarnet::Daemon
