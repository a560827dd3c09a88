// The startqarn command: starts openvpn or wgward for the GUI's connection.
#pragma once

#include "qarn-daemon/command.h"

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

    // The tunnel programs run as root with files the client names, so a configuration may hold
    // only what the GUI's own templates write: nothing that runs, reads or writes other files.
    // False with the reason in problem otherwise.
    static bool checkOpenVpnConfiguration(const std::string& text, std::string& problem);
    static bool checkWireGuardConfiguration(const std::string& text, std::string& problem);

private:
    // A refused file: the reason is logged; the request is answered with status 127.
    bool refused();
    // Both give the name under which the tunnel program opens the file the daemon checked and
    // holds open (under /proc/<daemon>/fd), or empty after logging why not.
    // A root-only copy, without a name on disk, of a file the client owns.
    std::string checkedCopy(const std::string& path, bool (*check)(const std::string&, std::string&));
    // The client's own log file (made in the client's folder as the client's file when missing).
    std::string checkedLogFile(const std::string& path);

    // Open while the command lives, that is while its child runs.
    std::vector<int> m_fds;
};

} // namespace Qarnet::Daemon
