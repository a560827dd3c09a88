// What the statistics thread reports after each read of the counters.
#include "trafficreporter.h"

#include "datagram.h"

#include <utility>

namespace wgward {

// Turns each read into an ordered list of messages, remembering between reads whether one has ever
// succeeded and how many have failed since. Failures before the first success yield nothing, so a
// tunnel still coming up is not reported as lost.
TrafficReporter::TrafficReporter(WireguardState state) : state(std::move(state)) {}

std::vector<std::string> TrafficReporter::onRead(const std::optional<WireguardStatistics>& statistics)
{
    std::vector<std::string> messages;
    if (statistics) {
        if (!connected) {
            messages.push_back(Datagram::connected);
            messages.push_back(Datagram::deviceNameMessage());
            messages.push_back(Datagram::stateMessage(state));
            connected = true;
        }
        messages.push_back(Datagram::bytecountMessage(*statistics));
        return messages;
    }
    if (!connected)
        return messages;
    // The tenth failure finds 9 here and the eleventh finds 10, where the count stays.
    if (failures >= maxNoInterface) {
        messages.push_back(Datagram::error);
    } else {
        messages.push_back(Datagram::noInterface);
        ++failures;
    }
    return messages;
}

} // namespace wgward
