// The statistics thread of `run`.
#include "trafficpolling.h"

#include "datagram.h"
#include "fatal.h"
#include "linux/qarnplatform.h"
#include "toollog.h"
#include "trafficreporter.h"
#include "wireguardstatistics.h"

#include <chrono>

namespace wgward {

// Polls the tunnel's counters on a thread of its own and sends the resulting messages, with a pair
// of futures linking it to its owner: `stopSender` carries the stop request in, `result` carries
// the end or an exception out. The owner calls stop() and then join(); join() alone waits until
// the loop ends by itself. `stopped` has no lock, so both calls belong to the owning thread.
TrafficPolling TrafficPolling::traffic_polling_thread(const std::string& interfaceName,
                                                      const WireguardState& state, const std::string& key,
                                                      Datagram& datagram, std::function<void()> onEnd)
{
    TrafficPolling polling;
    std::shared_future<void> stopChannel = polling.stopSender.get_future().share();
    // The task stores whatever loop() throws in `result`; an exception leaving the thread function
    // itself would end the process.
    std::packaged_task<void()> task([interfaceName, state, key, &datagram, stopChannel] {
        loop(interfaceName, state, key, datagram, stopChannel);
    });
    polling.result = task.get_future();
    try {
        polling.thread = std::thread([task = std::move(task), onEnd = std::move(onEnd)]() mutable {
            task();
            if (onEnd)
                onEnd();
        });
    } catch (const std::system_error& e) {
        throw Fatal(std::string("cannot start the statistics thread: ") + e.what());
    }
    return polling;
}

TrafficPolling::~TrafficPolling()
{
    // Destroying a joinable std::thread ends the process, so a running one is stopped and joined
    // first. A moved-from object has no thread and skips this.
    if (thread.joinable()) {
        stop();
        thread.join();
    }
}

void TrafficPolling::stop()
{
    // A second set_value() on the same promise would throw.
    if (stopped)
        return;
    stopped = true;
    stopSender.set_value();
}

void TrafficPolling::join()
{
    if (thread.joinable())
        thread.join();
    // get() rethrows the stored exception and leaves the future invalid, so a repeated join()
    // returns quietly.
    if (result.valid())
        result.get();
}

void TrafficPolling::loop(std::string interfaceName, WireguardState state, std::string key,
                          Datagram& datagram, std::shared_future<void> stopChannel)
{
    QarnPlatform::set_thread_name("NETIF statistics thread");

    TrafficReporter reporter(state);
    for (;;) {
        const auto statistics = WireguardStatistics::get_statistics(interfaceName);
        // A byte count ends in a line feed of its own, so the log shows an empty line after it.
        for (const auto& message : reporter.onRead(statistics))
            datagram.send_message(message, key);
        using namespace std::chrono_literals;
        if (stopChannel.wait_for(0ms) == std::future_status::ready)
            break;
        // The one-second pause, cut short by a stop so that the tear-down does not wait for it.
        if (stopChannel.wait_for(1000ms) == std::future_status::ready)
            break;
    }
    ToolLog::say("Terminating.");
}

} // namespace wgward
