// The logoff command: runs the log-off script of the program directory.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class Logoff : public Command
{
public:
    // The requester's uid, in the log-off script's environment only.
    static constexpr const char* kRequesterVariable = "QARN_REQUESTER_UID";

    Logoff(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
};

} // namespace Qarnet::Daemon
