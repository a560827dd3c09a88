// The tunnel's byte counters as `wg show` prints them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wgward {

struct WireguardStatistics
{
    std::uint64_t received = 0;
    std::uint64_t sent = 0;

    bool operator==(const WireguardStatistics& other) const
    {
        return received == other.received && sent == other.sent;
    }

    // Runs the bundle's `wg show` for the interface; nothing when it cannot run, fails or shows
    // no transfer line yet.
    static std::optional<WireguardStatistics> get_statistics(const std::string& interfaceName);
    // The counts of the first peer with a transfer line in `wg show` output.
    static std::optional<WireguardStatistics> parse(const std::string& output);
};

// A byte count such as "1.17KiB" (blanks already removed); 0 for text it cannot read.
std::uint64_t stat_bytes(const std::string& text);

} // namespace wgward
