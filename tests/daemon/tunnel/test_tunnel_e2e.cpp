// End to end in the namespace test bed: the daemon in the client namespace takes startqarn over
// its socket and runs the real openvpn, which reaches the real server through this test's
// management server; a ping crosses the tunnel and killqarn ends it.
#include "daemonharness.h"
#include "managementserver.h"
#include "support/netnstestbed.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

using namespace std::chrono_literals;
using QarnTest::DaemonHarness;
using QarnTest::ManagementServer;
using QarnTest::NetnsTestbed;

namespace {

// Brings up real tunnels through the daemon and proves them with a ping from the client namespace.
// Each test raises the test bed first, then the daemon inside it; the OpenVPN tests also need the
// management server, since openvpn asks it for the credentials. A test then writes a client
// configuration, sends startqarn with a request number, waits for the log line or reply that shows
// progress, pings, and in two of the three tests ends the tunnel by command. Replies begin with
// the number of their request, which is how a test tells the end of the start request from the end
// of the kill or stop.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Polls by reading the whole file again on each pass, so text that openvpn wrote in two pieces is
// still found. A file that does not exist yet reads as empty and just means another pass. The
// deadline is looked at only after a failed search, so the file is read at least once even with a
// timeout of 0.
bool waitForText(const std::string& path, const std::string& text, std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (readFile(path).find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Lets a path with blanks travel as one token of a request. Nothing is escaped, so s must not hold
// a double quote itself.
std::string inQuotes(const std::string& s)
{
    return "\"" + s + "\"";
}

// The test bed, the daemon in its client namespace with the real openvpn, and the GUI's
// management server there.
struct OpenVpnBed
{
    // The daemon's options are built from testbed, so testbed has to be declared before daemon:
    // members are initialised in declaration order. The namespace name is read here, before
    // start() calls up().
    explicit OpenVpnBed(const std::string& name) : testbed(name), daemon(options(testbed)) {}

    static DaemonHarness::Options options(const NetnsTestbed& bed)
    {
        DaemonHarness::Options options;
        options.standIns = false;
        options.realOpenVpn = true;
        options.netns = bed.clientNs();
        return options;
    }

    // False with the reason in why.
    bool start(std::string& why)
    {
        if (!testbed.up()) {
            why = "no test bed";
            return false;
        }
        if (!daemon.start()) {
            why = daemon.error();
            return false;
        }
        // "mgmt secret" is the same text the tests write into the password file they name in
        // startqarn; the two must stay equal, or openvpn and this server do not agree on the
        // password.
        management = std::make_unique<ManagementServer>(
            testbed.clientNs(), "mgmt secret", testbed.value("OVPN_USER"), testbed.value("OVPN_PASSWORD"));
        // Asked before start(), so that a server without its socket fails here with a clear reason
        // and not later as a tunnel that never comes up.
        if (!management->listening()) {
            why = "the management server does not listen";
            return false;
        }
        management->start();
        return true;
    }

    // Destruction runs in reverse order: management, then daemon, then the test bed, so the
    // namespace outlives what runs in it.
    NetnsTestbed testbed;
    DaemonHarness daemon;
    std::unique_ptr<ManagementServer> management;
};

TEST(TunnelEndToEnd, OpenVpnThroughTheDaemonReachesTheServer)
{
    OpenVpnBed bed("tunnel-e2e");
    std::string why;
    ASSERT_TRUE(bed.start(why)) << why;
    auto& testbed = bed.testbed;
    auto& daemon = bed.daemon;
    auto& management = *bed.management;

    // name selects the configuration the test bed writes and also names the client folder;
    // tunnelServer is the address to ping inside that tunnel.
    struct Kind
    {
        const char* name;
        const char* tunnelServer;
    } kinds[] = {{"udp", "10.8.0.1"}, {"tcp-crypt", "10.8.3.1"}};
    // Two numbers go to each kind: 1 starts and 2 kills udp, 3 starts and 4 kills tcp-crypt. The
    // count below relies on starts being odd and kills even.
    std::uint64_t id = 1;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        // The blanks in the folder and file names are deliberate: they show that quoted paths
        // survive the request. A folder per kind also gives each run an empty log, so the
        // completion line of the first tunnel cannot pass for that of the second.
        const std::string dir = daemon.workDir() + "/client " + kind.name;
        const std::string config = dir + "/qarn.ovpn";
        const std::string password = dir + "/mgmt pass";
        const std::string log = dir + "/openvpn log.log";
        const std::string make =
            "mkdir -p '" + dir + "' && printf 'mgmt secret\\n' > '" + password + "' && : > '" + log + "'";
        ASSERT_EQ(std::system(make.c_str()), 0);
        ASSERT_TRUE(testbed.writeOpenVpnConfig(kind.name, config));

        const std::uint64_t start = id++;
        ASSERT_TRUE(daemon.send(start, "startqarn openvpn " + inQuotes(config) + " " + inQuotes(password) +
                                           " " + inQuotes(log)));
        ASSERT_TRUE(waitForText(log, "Initialization Sequence Completed", 20s))
            << readFile(log) << daemon.log();
        // openvpn needs the credentials before the tunnel can come up, so the question was put
        // before the log line awaited above; one second is enough.
        EXPECT_TRUE(management.waitForLine(">PASSWORD:Need 'Auth'", 1s));
        EXPECT_EQ(testbed.runInClient(std::string("ping -q -c 1 -W 2 ") + kind.tunnelServer + " >/dev/null"),
                  0);

        const std::uint64_t kill = id++;
        ASSERT_TRUE(daemon.send(kill, "killqarn openvpn"));
        EXPECT_TRUE(daemon.waitForReply(std::to_string(kill) + ",killqarn::FINISHED::status::0", 10s));
        // The start request finishes only when openvpn itself has ended, with 0 because it handles
        // the signal and exits in order. Waiting for it also clears the way for the next kind, as
        // a start is refused while another openvpn runs.
        EXPECT_TRUE(daemon.waitForReply(std::to_string(start) + ",openvpn::FINISHED::status::0", 10s))
            << daemon.log();
    }

    // Gives a surplus reply time to arrive before the replies are counted.
    std::this_thread::sleep_for(200ms);
    const auto replies = daemon.replies();
    for (std::uint64_t i = 1; i < id; ++i) {
        const std::string name = i % 2 ? "openvpn" : "killqarn";
        size_t started = 0, finished = 0;
        for (const auto& r : replies) {
            // rfind from position 0 is a starts-with test; its result adds 1 or 0.
            started += r.rfind(std::to_string(i) + "," + name + "::STARTED::", 0) == 0;
            finished += r.rfind(std::to_string(i) + "," + name + "::FINISHED::", 0) == 0;
        }
        EXPECT_EQ(started, 1u) << "request " << i;
        EXPECT_EQ(finished, 1u) << "request " << i;
    }
    // With both kinds done id is 5, so 2 * 4 = 8 replies are due. The total also catches a reply
    // with an unknown number or name, which the loop above would not count.
    EXPECT_EQ(replies.size(), 2 * (id - 1));
    // openvpn reports rejected credentials with this text, so a tunnel that came up only after a
    // failed login is noticed too.
    for (const auto& line : management.lines()) {
        EXPECT_EQ(line.find("Verification Failed"), std::string::npos) << line;
    }
}

// Counts without overlap, going on behind each match: "aa" is found twice in "aaaa". The searched
// text must not be empty, since the position would then never advance.
size_t occurrences(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) {
        ++n;
    }
    return n;
}

// The service manager keeps the tunnel program running while it restarts the daemon, and the
// engine sends SIGHUP on every recovery: openvpn then reads its files again by the names it got.
TEST(TunnelEndToEnd, OpenVpnRestartsOnSighupAfterTheDaemonRestarted)
{
    OpenVpnBed bed("tunnel-restart");
    std::string why;
    ASSERT_TRUE(bed.start(why)) << why;
    auto& testbed = bed.testbed;
    auto& daemon = bed.daemon;
    const std::string dir = daemon.workDir() + "/client";
    const std::string config = dir + "/qarn.ovpn";
    const std::string password = dir + "/mgmt pass";
    const std::string log = dir + "/openvpn.log";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "' && printf 'mgmt secret\\n' > '" + password + "' && : > '" +
                           log + "'")
                              .c_str()),
              0);
    ASSERT_TRUE(testbed.writeOpenVpnConfig("udp", config));
    ASSERT_TRUE(daemon.send(1, "startqarn openvpn " + inQuotes(config) + " " + inQuotes(password) + " " +
                                   inQuotes(log)));
    ASSERT_TRUE(waitForText(log, "Initialization Sequence Completed", 20s)) << readFile(log) << daemon.log();
    // Taken before the daemon restarts, to prove afterwards that the very same process is still
    // running.
    const auto pids = daemon.processesOf(daemon.programDir() + "/openvpn");
    ASSERT_EQ(pids.size(), 1u);

    ASSERT_TRUE(daemon.restart()) << daemon.error();
    // The signal comes straight from the test, so the new daemon has no part in the restart and
    // openvpn depends on the file names it was given at launch.
    ASSERT_EQ(::kill(pids[0], SIGHUP), 0);
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // The log is appended to, so the line from the first start stays and the second one marks the
    // completed restart.
    while (occurrences(readFile(log), "Initialization Sequence Completed") < 2 &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(50ms);
    }
    const std::string text = readFile(log);
    EXPECT_EQ(occurrences(text, "Initialization Sequence Completed"), 2u) << text;
    EXPECT_EQ(text.find("Error opening configuration file"), std::string::npos) << text;
    // Equal lists mean that openvpn restarted within its own process and that the daemon's restart
    // neither ended it nor launched another.
    EXPECT_EQ(daemon.processesOf(daemon.programDir() + "/openvpn"), pids);
    EXPECT_EQ(testbed.runInClient("ping -q -c 1 -W 2 10.8.0.1 >/dev/null"), 0);
}

TEST(TunnelEndToEnd, WireGuardThroughTheDaemonReachesThePeer)
{
    NetnsTestbed testbed("tunnel-wg-e2e");
    ASSERT_TRUE(testbed.up());
    DaemonHarness::Options options;
    options.standIns = false;
    options.realWireGuard = true;
    options.netns = testbed.clientNs();
    DaemonHarness daemon(options);
    ASSERT_TRUE(daemon.start()) << daemon.error();
    const std::string config = daemon.workDir() + "/wg qarn.conf";
    {
        // The inner block closes the stream, so the whole text is in the file before the daemon is
        // asked to read it.
        std::ofstream out(config);
        out << "[Interface]\nPrivateKey = " << testbed.value("WG_CLIENT_PRIVKEY")
            << "\nAddress = " << testbed.value("WG_CLIENT_ADDR")
            << "/32\nDNS = " << testbed.value("WG_SERVER_ADDR") << "\n\n[Peer]\n"
            << "PublicKey = " << testbed.value("WG_SERVER_PUBKEY")
            << "\nAllowedIPs = 0.0.0.0/0\nEndpoint = " << testbed.value("WG_ENDPOINT") << "\n";
    }

    // The daemon's start-up terminate kills every other wgward of its folder: let it end first, as
    // it has long ended by the time a GUI connects.
    const std::string wgward = daemon.programDir() + "/vpn-controller/wgward/wgward";
    // Waits at most 200 times 50 ms, 10 seconds; the assertion after the loop tells a finished
    // terminate from an expired wait.
    for (int i = 0; i < 200 && !daemon.processesOf(wgward).empty(); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(daemon.processesOf(wgward).empty());
    // The two "no-need" tokens fill the places that hold the password and log files in the OpenVPN
    // form of the command.
    ASSERT_TRUE(daemon.send(1, "startqarn wireguard " + inQuotes(config) + " \"no-need\" \"no-need\""));
    // A WireGuard run is answered under the name openvpn as well; only the request number tells
    // them apart.
    ASSERT_TRUE(daemon.waitForReply("1,openvpn::STARTED::status::0", 5s));
    bool up = false;
    // STARTED says only that wgward was launched, not that the peer answers yet, so the ping is
    // repeated until one succeeds, at most 100 times.
    for (int i = 0; i < 100 && !up; ++i) {
        up = testbed.runInClient("ping -q -c 1 -W 1 " + testbed.value("WG_SERVER_ADDR") +
                                 " >/dev/null 2>&1") == 0;
    }
    EXPECT_TRUE(up) << readFile(daemon.logDir() + "/wg-qarn-controller.log")
                    << readFile(daemon.programDir() + "/wg-qarn-connection.log");

    // stopqarn wireguard: wgward's run takes the tunnel down and ends with status 0.
    ASSERT_TRUE(daemon.send(2, "stopqarn wireguard"));
    EXPECT_TRUE(daemon.waitForReply("2,stopqarn::FINISHED::status::0", 10s));
    EXPECT_TRUE(daemon.waitForReply("1,openvpn::FINISHED::status::0", 15s)) << daemon.log();
    // ip fails for a device that does not exist, so a non-zero status shows that the interface is
    // gone.
    EXPECT_NE(testbed.runInClient("ip link show wg-qarn >/dev/null 2>&1"), 0);
}

} // namespace
