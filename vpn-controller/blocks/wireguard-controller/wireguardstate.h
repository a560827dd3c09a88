// The tunnel facts: interface, DNS servers and addresses, read from the configuration and from
// what the tunnel script printed.
#pragma once

#include <string>
#include <vector>

namespace wgward {

struct WireguardState
{
    std::string netif_name;
    std::vector<std::string> dns;
    std::string ipv4;
    std::string ipv6;

    // Adds the DNS servers one configuration line names (every line holding "DNS = ", comments
    // included).
    void readConfigLine(const std::string& line);
    // Takes the interface or an address from one line of the script's output; a later line
    // overwrites an earlier one.
    void readScriptLine(const std::string& line);
};

// A line that is not valid UTF-8 counts as an empty line.
bool isValidUtf8(const std::string& text);

} // namespace wgward
