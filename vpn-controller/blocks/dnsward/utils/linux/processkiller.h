// Ends the other running instances of this tool before it changes the DNS settings.
#pragma once

#include <string>

namespace Qarnet::Dnsward {

class ProcessKiller
{
public:
    // Sends SIGKILL to every other process whose executable is this very dnsward program.
    static void StopDnsControllers();

    // The resolved executable of a process ("(deleted)" suffix dropped), or empty.
    static std::string executableOf(const std::string& pid);
};

} // namespace Qarnet::Dnsward
