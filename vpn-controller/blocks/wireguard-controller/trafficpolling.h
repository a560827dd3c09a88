// The statistics thread of `run`: reads the counters once a second and reports the tunnel to the
// GUI until the main thread asks it to stop.
#pragma once

#include "datagram.h"
#include "wireguardstate.h"

#include <exception>
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace wgward {

class TrafficPolling
{
public:
    // Starts the thread "NETIF statistics thread" with its own copies of the three values; it
    // sends on `datagram`, which must outlive it. `onEnd` runs on the thread as its last act,
    // once join() would no longer block.
    static TrafficPolling traffic_polling_thread(const std::string& interfaceName,
                                                 const WireguardState& state, const std::string& key,
                                                 Datagram& datagram, std::function<void()> onEnd);

    TrafficPolling(TrafficPolling&&) = default;
    TrafficPolling& operator=(TrafficPolling&&) = default;
    ~TrafficPolling();

    // Sends the one stop message; a second one is ignored.
    void stop();
    // Waits for the thread; throws what ended it, when something did.
    void join();

private:
    TrafficPolling() = default;
    static void loop(std::string interfaceName, WireguardState state, std::string key, Datagram& datagram,
                     std::shared_future<void> stopChannel);

    std::promise<void> stopSender;
    std::future<void> result;
    std::thread thread;
    bool stopped = false;
};

} // namespace wgward
