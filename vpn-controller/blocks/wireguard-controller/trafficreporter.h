// What the statistics thread reports after each read of the counters: connected once at the
// first success, a byte count at every success, and after the first success ten
// ">NO WG INTERFACE:" for failed reads and ">ERROR:" for every one after those.
#pragma once

#include "wireguardstate.h"
#include "wireguardstatistics.h"

#include <optional>
#include <string>
#include <vector>

namespace wgward {

class TrafficReporter
{
public:
    explicit TrafficReporter(WireguardState state);

    // The messages to send, in order, for one read; empty before the first success.
    std::vector<std::string> onRead(const std::optional<WireguardStatistics>& statistics);

    static constexpr int maxNoInterface = 10;

private:
    WireguardState state;
    bool connected = false;
    // Never reset: the eleventh failure of the whole run reports an error.
    int failures = 0;
};

} // namespace wgward
