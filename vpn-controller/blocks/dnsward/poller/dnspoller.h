// The DNS watch: every period it reads the servers, puts them back on drift, checks for leaks
// until one clean result, and reports each state as an event.
#pragma once

#include "cloud/leakchecker.h"
#include "events/eventsink.h"
#include "poller/dnslist.h"
#include "tool/dnstool.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace Qarnet::Dnsward {

class DnsPoller
{
public:
    static constexpr std::chrono::seconds kPeriod{5};
    // A failing get is retried without the period's pause, but not in a tight loop: a missing or
    // broken script would otherwise keep a root process at full CPU.
    static constexpr std::chrono::milliseconds kGetRetryPause{1000};
    static constexpr const char* kListenerError = "cannot connect to events listener";

    enum class Pass
    {
        GetFailed,
        Checked
    };

    // checker may be null: no leak check (--noleak).
    DnsPoller(const DnsTool& tool, EventSink& events, LeakChecker* checker, std::string dnsText,
              bool memoryPrint);

    // Sends DNS_UNKNOWN; call once before the passes.
    void start();
    // One pass without the pause: steps 1 to 5 of the watch.
    Pass runPass();
    // start() then passes for ever, each followed by the pause its outcome asks for.
    [[noreturn]] void run();

    using Pause = std::function<void(std::chrono::milliseconds)>;
    // Replaces the sleep between passes (tests).
    void setPause(Pause pause) { m_pause = std::move(pause); }

    bool leakCheckDone() const { return m_leakCheckDone; }

    // "Incorrect DNS list [..]. Required DNS list [..]"
    static std::string listErrorText(const DnsList& current, const DnsList& required);

    // The whole watch: connect to the listener on port, then DNS_DISABLED and return for an empty
    // list, else watch for ever. Returns the failure text, or nothing.
    static std::optional<std::string> PollDnsState(const DnsTool& tool, int port, const std::string& key,
                                                   const std::string& dnsText, bool leakCheck,
                                                   bool memoryPrint);

private:
    void send(const char* event, const std::string& data = {});

    const DnsTool& m_tool;
    EventSink& m_events;
    LeakChecker* m_checker;
    std::string m_dnsText;
    DnsList m_required;
    bool m_memoryPrint;
    bool m_leakCheckDone = false;
    Pause m_pause = [](std::chrono::milliseconds pause) { std::this_thread::sleep_for(pause); };
};

} // namespace Qarnet::Dnsward
