// The watch loop of `set --poll`.
#include "poller/dnspoller.h"

#include "cloud/dnscloudchecker.h"
#include "events/qarnevents.h"
#include "utils/linux/memusage.h"

#include <memory>
#include <thread>

namespace Qarnet::Dnsward {

// Keeps the system's DNS list equal to a required one and reports each pass through an EventSink.
// PollDnsState connects the events, builds the poller and enters run, which calls start once and
// then alternates runPass and m_pause. The tool, sink and checker are borrowed and must outlive
// the poller. m_required is built from m_dnsText, since the parameter has been moved from by then,
// so m_dnsText must stay declared first.
DnsPoller::DnsPoller(const DnsTool& tool, EventSink& events, LeakChecker* checker, std::string dnsText,
                     bool memoryPrint)
    : m_tool(tool), m_events(events), m_checker(checker), m_dnsText(std::move(dnsText)),
      m_required(m_dnsText), m_memoryPrint(memoryPrint)
{
}

std::string DnsPoller::listErrorText(const DnsList& current, const DnsList& required)
{
    return "Incorrect DNS list " + current.toString() + ". Required DNS list " + required.toString();
}

void DnsPoller::send(const char* event, const std::string& data)
{
    // A failed send changes nothing: the next pass reports again.
    m_events.Emit(event, data);
}

void DnsPoller::start()
{
    m_leakCheckDone = false;
    send(QarnEvents::kDnsUnknown);
}

DnsPoller::Pass DnsPoller::runPass()
{
    if (m_memoryPrint)
        MemUsage::PrintMemUsage();
    const DnsTool::Result current = m_tool.Get();
    // No event is sent and no leak check made; run tries again after one second instead of five.
    if (!current.ok)
        return Pass::GetFailed;

    bool problem = false;
    const DnsList currentList(current.output);
    if (currentList != m_required) {
        // Sets the original text, not the sorted list, so the caller's server order is kept.
        m_tool.Set(m_dnsText); // its failure shows in the next pass
        send(QarnEvents::kDnsErrList, listErrorText(currentList, m_required));
        // A repaired list still counts as a problem, so DNS_OK comes in the next pass at the
        // earliest.
        problem = true;
    }
    if (m_checker && !m_leakCheckDone) {
        const LeakChecker::Result leak = m_checker->Check();
        // A leak leaves m_leakCheckDone false, so the check is repeated in the next pass, as it is
        // when the check itself failed. Only a clean result ends the checking.
        if (leak.ok && leak.leak) {
            send(QarnEvents::kDnsErrLeak, leak.body);
            problem = true;
        } else if (leak.ok) {
            m_leakCheckDone = true;
        }
    }
    if (!problem)
        send(QarnEvents::kDnsOk);
    return Pass::Checked;
}

void DnsPoller::run()
{
    start();
    for (;;) {
        const Pass pass = runPass();
        m_pause(pass == Pass::Checked ? std::chrono::milliseconds(kPeriod) : kGetRetryPause);
    }
}

std::optional<std::string> DnsPoller::PollDnsState(const DnsTool& tool, int port, const std::string& key,
                                                   const std::string& dnsText, bool leakCheck,
                                                   bool memoryPrint)
{
    std::unique_ptr<QarnEvents> events = QarnEvents::NewQarnEvents(port, key);
    if (!events->active())
        return std::string(kListenerError);
    if (dnsText.empty()) {
        events->Emit(QarnEvents::kDnsDisabled, {});
        // Returning destroys events and with it the connection, so this keeps it open for a second
        // after the event.
        std::this_thread::sleep_for(std::chrono::seconds(1));
        return std::nullopt;
    }
    std::unique_ptr<DnsCloudChecker> checker;
    if (leakCheck)
        checker = std::make_unique<DnsCloudChecker>();
    DnsPoller poller(tool, *events, checker.get(), dnsText, memoryPrint);
    poller.run();
}

} // namespace Qarnet::Dnsward
