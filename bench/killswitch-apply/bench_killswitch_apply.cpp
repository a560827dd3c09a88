// Median time, over 20 runs, for the daemon to apply and to remove the kill switch with the real
// script, from sending the request to its FINISHED reply. The daemon runs in a network namespace of
// its own, so the rules never touch the host.
#include "daemon/linkclient.h"
#include "support/daemonprocess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRuns = 20;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Sends one request and gives the milliseconds to its FINISHED line, or a negative value when it
// did not finish with status 0.
double timeRequest(QarnTest::LinkClient& client, int id, const std::string& line, const std::string& replyName)
{
    const std::string finished = std::to_string(id) + "," + replyName + "::FINISHED::status::0";
    const auto start = std::chrono::steady_clock::now();
    client.sendCmd(std::to_string(id) + "," + line);
    for (const auto& reply : client.replies(2)) {
        if (reply == finished) {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    return -1;
}

} // namespace

int main()
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "bench-killswitch-apply: needs root (a network namespace and nft)\n");
        return 1;
    }
    if (!std::getenv("QARN_BUNDLE_DIR")) {
        ::setenv("QARN_BUNDLE_DIR", QARN_BUNDLE_DIR_DEFAULT, 1);
    }
    const std::string bundle = std::getenv("QARN_BUNDLE_DIR");
    QarnTest::DaemonProcess daemon;
    const std::string scriptDir = daemon.programDir() + "/vpn-controller/killswitch";
    std::filesystem::create_directories(scriptDir);
    std::filesystem::copy_file(bundle + "/vpn-controller/killswitch/block-rules.sh", scriptDir + "/block-rules.sh");
    if (!daemon.start()) {
        std::fprintf(stderr, "bench-killswitch-apply: the daemon did not start\n%s", daemon.console().c_str());
        return 1;
    }
    QarnTest::LinkClient client(daemon.socketPath());

    std::vector<double> apply, remove;
    int id = 1;
    for (int run = 0; run < kRuns; ++run) {
        const double on = timeRequest(client, id++, "firewall all enable killswitch 172.30.0.1 0.0.0.0 -1",
                                      "firewall-all-enable-killswitch");
        const double off = timeRequest(client, id++, "firewall all disable killswitch 0.0.0.0 0.0.0.0 -1",
                                       "firewall-all-disable-killswitch");
        if (on < 0 || off < 0) {
            std::fprintf(stderr, "bench-killswitch-apply: run %d failed\n", run + 1);
            return 1;
        }
        apply.push_back(on);
        remove.push_back(off);
    }
    std::printf("killswitch-apply: %.1f ms\n", median(apply));
    std::printf("killswitch-remove: %.1f ms\n", median(remove));
    return 0;
}
