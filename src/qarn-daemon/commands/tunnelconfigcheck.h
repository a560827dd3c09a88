// The allowlists of the configurations a tunnel program gets as root.
#pragma once

#include <cstddef>
#include <string>

namespace Qarnet::Daemon {

// The tunnel programs run as root with files the client names, so a configuration may hold only
// what the GUI's own templates write: nothing that runs, reads or writes other files. The
// engine's tests run the client's generated configurations through these same checks.
class TunnelConfigCheck
{
public:
    // Longer files are refused unread.
    static constexpr std::size_t kMaxFileSize = 256 * 1024;

    // False with the reason in problem.
    static bool checkOpenVpnConfiguration(const std::string& text, std::string& problem);
    static bool checkWireGuardConfiguration(const std::string& text, std::string& problem);
};

} // namespace Qarnet::Daemon
