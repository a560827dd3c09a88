// CPU time of one dnsward watch period: a pass (get through the real DNS script, compare,
// encrypt and send DNS_OK) measured on the watching thread plus its script children, median of 60.
// The pause between periods costs no CPU, so passes run back to back.
#include "dnsward/eventlistener.h"
#include "events/qarnevents.h"
#include "poller/dnspoller.h"
#include "tool/dnstool.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sys/resource.h>
#include <vector>

using namespace Qarnet::Dnsward;

namespace {

double threadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double childrenSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

} // namespace

// argv[1], when given, names the back end in the figures' names.
int main(int argc, char** argv)
{
    const std::string suffix = argc > 1 ? std::string("-") + argv[1] : std::string();
    const char* bundle = std::getenv("QARN_BUNDLE_DIR");
    if (!bundle || !std::getenv("QARN_TEST_NETNS")) {
        std::fprintf(stderr, "bench-dnsward-poll: run it through bench/dnsward-poll/run.sh\n");
        return 1;
    }
    const std::string key = "Abcdefgh12345678";
    const std::string list = "10.8.0.1,10.8.0.2";
    DnswardTest::EventListener listener(63345, key);
    const DnsTool tool(std::string(bundle) + "/vpn-controller/dnsward/resolvers.sh");
    if (!tool.Set(list).ok) {
        std::fprintf(stderr, "bench-dnsward-poll: cannot set the servers\n");
        return 1;
    }
    auto events = QarnEvents::NewQarnEvents(63345, key);
    DnsPoller poller(tool, *events, nullptr, list, false);
    poller.start();

    constexpr int kPeriods = 60;
    std::vector<double> costs;
    for (int i = 0; i < kPeriods; ++i) {
        const double before = threadSeconds() + childrenSeconds();
        poller.runPass();
        costs.push_back(threadSeconds() + childrenSeconds() - before);
    }
    int received = 0;
    while (received < kPeriods + 1 && listener.next(std::chrono::seconds(2)))
        ++received;
    if (received != kPeriods + 1) {
        std::fprintf(stderr, "bench-dnsward-poll: %d of %d events arrived\n", received, kPeriods + 1);
        return 1;
    }
    std::sort(costs.begin(), costs.end());
    std::printf("dnsward-poll-period-cpu-median%s: %.2f ms\n", suffix.c_str(), costs[kPeriods / 2] * 1000.0);
    std::printf("dnsward-poll-period-cpu-max%s: %.2f ms\n", suffix.c_str(), costs.back() * 1000.0);
    return 0;
}
