// The updates command: runs the update-check script.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class UpdatesQarn : public Command
{
public:
    UpdatesQarn(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
    bool checkUpdates(Session* session);
};

} // namespace Qarnet::Daemon
