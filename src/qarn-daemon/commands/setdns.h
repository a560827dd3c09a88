// The setdns command: runs dnsward with the request's arguments, the events key in its environment.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class SetDns : public Command
{
public:
    SetDns(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;
};

} // namespace Qarnet::Daemon
