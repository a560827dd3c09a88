// The startqarn command: starts openvpn or wgward for the GUI's connection.
#pragma once

#include "qarn-daemon/command.h"
#include "qarn-daemon/linux/clientfiles.h"

#include <string>
#include <vector>

namespace Qarnet::Daemon {

class StartQarn : public Command
{
public:
    // The value of wgward's required key option, which the tool never reads.
    static constexpr const char* kWireGuardKeyPlaceholder = "notused";
    static constexpr const char* kManagementAddress = "127.0.0.1";
    static constexpr const char* kManagementPort = "7505";

    StartQarn(std::uint64_t messageId, const std::string& commandLine);
    // Closes the checked copies and the log file that the tunnel program was handed.
    ~StartQarn() override;

    bool run(Session* session) override;
    bool runOpenVPN(Session* session);
    bool runWireGuard(Session* session);

private:
    // A refused file: the reason is logged; the request is answered with status 127.
    bool refused();

    // Open while the command lives, that is while its child runs.
    ClientFiles m_files;
};

} // namespace Qarnet::Daemon
