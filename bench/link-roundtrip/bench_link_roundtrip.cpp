// Benchmark: over 200 requests that each start a child (updates check with a script that ends at
// once), the time from sending the request to its STARTED reply; prints the median and the 95th
// percentile. Runs its own daemon in a network namespace; needs root.
#include "daemon/linkclient.h"
#include "support/daemonprocess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

int main()
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "link-roundtrip: run as root\n");
        return 1;
    }
    ::setenv("QARN_BUNDLE_DIR", QarnTest::envOr("QARN_BUNDLE_DIR", QARN_BUNDLE_DIR_DEFAULT).c_str(), 1);
    QarnTest::DaemonProcess daemon;
    QarnTest::writeScript(daemon.dir() + "/update.sh", "exit 0");
    if (!daemon.start({"--update-script", daemon.dir() + "/update.sh"})) {
        std::fprintf(stderr, "link-roundtrip: the daemon did not start\n");
        return 1;
    }
    QarnTest::LinkClient client(daemon.socketPath());
    std::vector<double> millis;
    std::srand(42);
    for (int id = 1; id <= 200; ++id) {
        // A GUI's request comes at any moment, not in step with the reply it just read: start
        // each one after a random pause of up to one tick.
        std::this_thread::sleep_for(std::chrono::microseconds(std::rand() % 10000));
        const std::string prefix = std::to_string(id) + ",updates::";
        const auto t0 = std::chrono::steady_clock::now();
        client.sendCmd(std::to_string(id) + ",updates check");
        const auto replies = client.replies(1);
        const auto t1 = std::chrono::steady_clock::now();
        if (replies.size() != 1 || replies[0] != prefix + "STARTED::status::0") {
            std::fprintf(stderr, "link-roundtrip: no STARTED reply for %d\n", id);
            return 1;
        }
        millis.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (client.replies(1).size() != 1) { // its FINISHED, before the next request
            std::fprintf(stderr, "link-roundtrip: no FINISHED reply for %d\n", id);
            return 1;
        }
    }
    std::sort(millis.begin(), millis.end());
    std::printf("link_roundtrip_started_median: %.1f ms\n", millis[millis.size() / 2]);
    std::printf("link_roundtrip_started_p95: %.1f ms\n", millis[millis.size() * 95 / 100]);
    return 0;
}
