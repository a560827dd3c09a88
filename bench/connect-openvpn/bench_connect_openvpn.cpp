// Benchmark: time from the startqarn request to openvpn's "Initialization Sequence Completed",
// through the daemon in the test bed's client namespace, against the same openvpn with the same
// configuration started directly there; medians over 10 runs each and their ratio.
#include "daemonharness.h"
#include "managementserver.h"
#include "support/netnstestbed.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <sched.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace std::chrono;
using QarnTest::DaemonHarness;
using QarnTest::ManagementServer;
using QarnTest::NetnsTestbed;

namespace {

// Times two ways of starting openvpn by watching its log for the line in kDone. In each run the
// daemon is asked first, over its link, and its openvpn is stopped before a forked child joins the
// same network namespace and executes openvpn itself. Both use one configuration and one
// management server, which therefore has to be running before the first start, and each start gets
// a log file of its own. A run that does not connect ends the benchmark with an error.
constexpr int kRuns = 10;
const char* const kDone = "Initialization Sequence Completed";

// Reads the whole file on each call. A file that cannot be opened reads as empty and gives false,
// so the caller simply polls again.
bool fileHolds(const std::string& path, const char* text)
{
    std::ifstream in(path);
    const std::string content((std::istreambuf_iterator<char>(in)), {});
    return content.find(text) != std::string::npos;
}

// Milliseconds from start until the log holds the line, or -1 after 20 s.
double waitForCompleted(const std::string& log, steady_clock::time_point start)
{
    while (!fileHolds(log, kDone)) {
        if (steady_clock::now() - start > seconds(20)) {
            return -1;
        }
        // The pause sets how finely the time is measured: the line may have been there for about
        // half a millisecond, plus one read of the file, before it is seen.
        std::this_thread::sleep_for(microseconds(500));
    }
    return duration<double, std::milli>(steady_clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Averages the two middle values of an even count, indexes 5 and 4 of 10. For an odd count
    // both indexes are the same, 2 and 2 of 5. The list must not be empty.
    return (values[values.size() / 2] + values[(values.size() - 1) / 2]) / 2;
}

void writeFile(const std::string& path, const std::string& text)
{
    // The stream is a temporary, so the file is written and closed by the end of the statement,
    // before openvpn is told to use it.
    std::ofstream(path) << text;
}

} // namespace

int main()
{
    if (::geteuid() != 0) {
        std::fprintf(stderr, "connect-openvpn: needs root (network namespaces)\n");
        return 1;
    }
    // Declared first and so destroyed last, after the daemon and the management server that use
    // its namespace.
    NetnsTestbed testbed("bench-ovpn");
    if (!testbed.up()) {
        std::fprintf(stderr, "connect-openvpn: the test bed did not come up\n");
        return 1;
    }
    DaemonHarness::Options options;
    options.standIns = false;
    options.realOpenVpn = true;
    options.netns = testbed.clientNs();
    DaemonHarness daemon(options);
    if (!daemon.start()) {
        std::fprintf(stderr, "connect-openvpn: %s\n", daemon.error().c_str());
        return 1;
    }
    // Each network namespace has its own loopback, so the server must listen inside the client's
    // for openvpn to reach it at 127.0.0.1. The word "mgmt" must match the password file written
    // below.
    ManagementServer management(testbed.clientNs(), "mgmt", testbed.value("OVPN_USER"),
                                testbed.value("OVPN_PASSWORD"));
    if (!management.listening()) {
        std::fprintf(stderr, "connect-openvpn: cannot listen on 7505 in the client namespace\n");
        return 1;
    }
    management.start();
    const std::string dir = daemon.workDir();
    const std::string config = dir + "/bench.ovpn";
    const std::string password = dir + "/mgmt";
    writeFile(password, "mgmt\n");
    if (!testbed.writeOpenVpnConfig("udp", config)) {
        return 1;
    }

    // The two ways take turns, so that a drift of the machine's speed touches both alike.
    std::vector<double> viaDaemon, direct;
    // Each request takes a new number, by which its reply is known: the first run starts with 1
    // and kills with 2, the second uses 3 and 4.
    std::uint64_t id = 1;
    const std::string ns = "/run/netns/" + testbed.clientNs();
    for (int run = 0; run < kRuns; ++run) {
        std::string log = dir + "/daemon-" + std::to_string(run) + ".log";
        writeFile(log, "");
        const std::uint64_t start = id++;
        auto t0 = steady_clock::now();
        daemon.send(start, "startqarn openvpn \"" + config + "\" \"" + password + "\" \"" + log + "\"");
        double ms = waitForCompleted(log, t0);
        const std::uint64_t kill = id++;
        daemon.send(kill, "killqarn openvpn");
        // Both replies are awaited, even after a time-out, so that the daemon's openvpn has ended
        // before the direct one starts.
        daemon.waitForReply(std::to_string(start) + ",openvpn::FINISHED::status::0", seconds(10));
        daemon.waitForReply(std::to_string(kill) + ",killqarn::FINISHED::status::0", seconds(10));
        if (ms < 0) {
            std::fprintf(stderr, "connect-openvpn: no connection through the daemon\n%s",
                         daemon.log().c_str());
            return 1;
        }
        viaDaemon.push_back(ms);

        log = dir + "/direct-" + std::to_string(run) + ".log";
        writeFile(log, "");
        // Taken before the fork, so the direct figure includes making the process, as the daemon's
        // does.
        t0 = steady_clock::now();
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only the child changes namespace. It leaves by _exit on failure, which skips the
            // exit handlers and output buffers copied from the parent; the parent then sees no
            // line in the log and times out.
            const int fd = ::open(ns.c_str(), O_RDONLY);
            if (fd < 0 || ::setns(fd, CLONE_NEWNET) != 0) {
                _exit(126);
            }
            ::execl("/usr/sbin/openvpn", "/usr/sbin/openvpn", "--config", config.c_str(), "--management",
                    "127.0.0.1", "7505", password.c_str(), "--management-query-passwords",
                    "--management-client", "--management-hold", "--log-append", log.c_str(),
                    static_cast<char*>(nullptr));
            _exit(127);
        }
        ms = waitForCompleted(log, t0);
        ::kill(pid, SIGTERM);
        // Waits for openvpn to end before the next run, and leaves no zombie process.
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (ms < 0) {
            std::fprintf(stderr, "connect-openvpn: no direct connection\n");
            return 1;
        }
        direct.push_back(ms);
    }

    const double d = median(viaDaemon), o = median(direct);
    std::printf("connect-openvpn-daemon-median: %.1f ms\n", d);
    std::printf("connect-openvpn-direct-median: %.1f ms\n", o);
    // Above 1 the daemon's way is slower: 412 ms against 400 ms prints 1.030.
    std::printf("connect-openvpn-ratio: %.3f ratio\n", d / o);
    return 0;
}
