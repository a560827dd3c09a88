// The firewall and setdns commands and the persistent kill switch, on the real daemon over its
// socket, with recording stand-ins for the kill-switch script and dnsward in its program folder.
#include "daemon/linkclient.h"
#include "qarn-daemon/commands/setdns.h"
#include "qarn/buildconfig.h"
#include "support/daemonprocess.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <poll.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

using QarnTest::DaemonProcess;
using QarnTest::LinkClient;
using Strings = std::vector<std::string>;

const char* const kKey = "Ab3dE6gH9jK2mN5p";

// A stand-in program: appends "KEY=<QARN_EVENT_KEY or -unset->" and its arguments, "|"-separated,
// to calls.txt beside itself. As dnsward with the poll option it then lingers, as the watch does,
// under a command line that still starts with its own path (the daemon's pkill pattern).
const char* const kStandIn = R"(#!/bin/bash
{ printf 'KEY=%s' "${QARN_EVENT_KEY--unset-}"; printf '|%s' "$@"; echo; } >> "$(dirname "$0")/calls.txt"
for a in "$@"; do [ "$a" = -c ] && exec -a "$0 $*" sleep 20; done
exit 0
)";

struct Call
{
    std::string key;
    Strings args;
};

class KillSwitchDaemon : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto& dir : {scriptDir(), dnsDir()}) {
            std::filesystem::create_directories(dir);
        }
        writeStandIn(scriptDir() + "/block-rules.sh");
        writeStandIn(dnsDir() + "/dnsward");
    }

    bool startDaemon()
    {
        if (!daemon.start()) {
            return false;
        }
        client = std::make_unique<LinkClient>(daemon.socketPath());
        return client->connected();
    }

    static void writeStandIn(const std::string& path)
    {
        std::ofstream(path) << kStandIn;
        std::filesystem::permissions(path, std::filesystem::perms(0755));
    }

    std::string scriptDir() const { return daemon.programDir() + "/vpn-controller/killswitch"; }
    std::string dnsDir() const { return daemon.programDir() + "/vpn-controller/dnsward"; }
    std::string modeFile() const { return daemon.logDir() + "/killswitch.persistent"; }
    std::string dnsLog() const { return daemon.logDir() + "/dnsward.log"; }

    static std::vector<Call> callsIn(const std::string& file)
    {
        std::vector<Call> calls;
        std::istringstream in(QarnTest::readFile(file));
        for (std::string line; std::getline(in, line);) {
            Call call;
            std::istringstream fields(line);
            std::string field;
            std::getline(fields, field, '|');
            call.key = field.substr(4);
            while (std::getline(fields, field, '|')) {
                call.args.push_back(field);
            }
            calls.push_back(call);
        }
        return calls;
    }
    std::vector<Call> scriptCalls() const { return callsIn(scriptDir() + "/calls.txt"); }
    std::vector<Call> dnsCalls() const { return callsIn(dnsDir() + "/calls.txt"); }

    // Sends a line that must run and waits for its two replies.
    Strings runLine(const std::string& id, const std::string& line, const std::string& replyName)
    {
        client->sendCmd(id + "," + line);
        const Strings replies = client->replies(2);
        EXPECT_EQ(replies, (Strings{id + "," + replyName + "::STARTED::status::0",
                                    id + "," + replyName + "::FINISHED::status::0"}))
            << line;
        return replies;
    }

    DaemonProcess daemon;
    std::unique_ptr<LinkClient> client;
};

// The request lines the GUI and the daemon itself send, and near misses, to what the script gets.
TEST_F(KillSwitchDaemon, FirewallLinesReachTheScriptExactlyAsSentAndOthersAreRefusedWithoutReply)
{
    struct Case
    {
        const char* line;
        Strings args; // empty: refused
    };
    const std::vector<Case> cases = {
        {"firewall all enable killswitch 172.30.0.1 0.0.0.0 -1",
         {"all", "enable", "killswitch", "172.30.0.1", "0.0.0.0", "-1"}},
        {"firewall all disable killswitch 0.0.0.0 0.0.0.0 -1",
         {"all", "disable", "killswitch", "0.0.0.0", "0.0.0.0", "-1"}},
        {"firewall  all\tenable killswitch \"10.0.0.1:10.0.0.2\" 0.0.0.0 -1",
         {"all", "enable", "killswitch", "10.0.0.1:10.0.0.2", "0.0.0.0", "-1"}},
        {"firewall ipv4 disable all 0.0.0.0 0.0.0.0 -1",
         {"ipv4", "disable", "all", "0.0.0.0", "0.0.0.0", "-1"}},
        {"firewall update persistent killswitch 10.0.0.1 0.0.0.0 -1",
         {"update", "persistent", "killswitch", "10.0.0.1", "0.0.0.0", "-1"}},
        {"firewall ipv4 enable all", {}},                                  // 4 tokens
        {"firewall all enable other 0.0.0.0 0.0.0.0 -1", {}},              // kind
        {"firewall all start killswitch 0.0.0.0 0.0.0.0 -1", {}},          // action
        {"firewall nat enable killswitch 0.0.0.0 0.0.0.0 -1", {}},         // scope
        {"firewall all enable killswitch 172.30.0.1", {}},                 // 5 tokens
        {"firewall all enable killswitch 172.30.0.1 0.0.0.0 -1 more", {}}, // 8 tokens
        {"firewall all enable killswitch 172.30.0.1;reboot 0.0.0.0 -1", {}},
        {"firewall all enable killswitch \"172.30.0.1 --x\" 0.0.0.0 -1", {}},
        {"firewall all enable killswitch 172.30.0.256 0.0.0.0 -1", {}},
        {"firewall all enable killswitch 172.30.00.1 0.0.0.0 -1", {}},
        {"firewall all enable killswitch 172.30.0.1: 0.0.0.0 -1", {}},
        {"firewall all enable killswitch ::1 0.0.0.0 -1", {}},
        {"firewall all enable killswitch 172.30.0.1 10.0.0.1 -1", {}},
        {"firewall all enable killswitch 172.30.0.1 0.0.0.0 443", {}},
    };
    ASSERT_TRUE(startDaemon()) << daemon.console();

    std::vector<Strings> expected;
    int id = 1;
    for (const auto& c : cases) {
        const std::string sid = std::to_string(id++);
        client->sendCmd(sid + "," + c.line);
        if (c.args.empty()) {
            continue;
        }
        // Each accepted line's replies come before the next line is sent, so a refused line
        // in between would show up as a reply out of place.
        const auto tokens = Qarnet::Daemon::Command::splitCommandLineLine(c.line);
        const std::string name = "firewall-" + tokens[1] + "-" + tokens[2] + "-" + tokens[3];
        EXPECT_EQ(client->replies(2), (Strings{sid + "," + name + "::STARTED::status::0",
                                               sid + "," + name + "::FINISHED::status::0"}))
            << c.line;
        expected.push_back(c.args);
    }
    // A last good line: its replies are the only ones after the refused lines at the end.
    runLine(std::to_string(id), cases[0].line, "firewall-all-enable-killswitch");
    expected.push_back(cases[0].args);

    const auto calls = scriptCalls();
    ASSERT_EQ(calls.size(), expected.size());
    for (size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].args, expected[i]);
    }
    const std::string log = daemon.logText();
    EXPECT_NE(log.find("Argument 3 (m_tokens[3]) is incorrect. Expected {killswitch"), std::string::npos);
    EXPECT_NE(log.find("Argument 2 (m_tokens[2]) is incorrect. Expected {enable|disable|persistent}"),
              std::string::npos);
    EXPECT_NE(log.find("Argument 1 (m_tokens[1]) is incorrect. Expected {ipv4|ipv6|all|update|mode}"),
              std::string::npos);
    EXPECT_NE(log.find("Arguments are missed"), std::string::npos);
}

TEST_F(KillSwitchDaemon, ModeFormRecordsPersistenceAndQueuesTheDaemonsOwnLines)
{
    ASSERT_TRUE(startDaemon()) << daemon.console();
    const std::string servers = QARN_KILLSWITCH_SERVERS;
    const std::string dns = QARN_PROVIDER_DNS;

    // Persistent, applied at once, from non-persistent: the user's DNS servers are saved first.
    client->sendCmd("1,firewall mode persistent killswitch 0.0.0.0 0.0.0.0 activate");
    EXPECT_EQ(client->replies(4),
              (Strings{"100000,firewall-all-enable-killswitch::STARTED::status::0",
                       "100000,firewall-all-enable-killswitch::FINISHED::status::0",
                       "100001,setdns::STARTED::status::0", "100001,setdns::FINISHED::status::0"}));
    EXPECT_TRUE(std::filesystem::exists(modeFile()));
    ASSERT_EQ(scriptCalls().size(), 1u);
    EXPECT_EQ(scriptCalls()[0].args, (Strings{"all", "enable", "killswitch", servers, "0.0.0.0", "-1"}));
    ASSERT_EQ(dnsCalls().size(), 1u);
    EXPECT_EQ(dnsCalls()[0].args, (Strings{"--log", dnsLog(), "set", "--dns", dns, "--save"}));

    // Again while persistent: the servers now set are ours, so nothing is saved.
    client->sendCmd("2,firewall mode persistent killswitch 0.0.0.0 0.0.0.0 activate");
    EXPECT_EQ(client->replies(4).size(), 4u);
    ASSERT_EQ(dnsCalls().size(), 2u);
    EXPECT_EQ(dnsCalls()[1].args, (Strings{"--log", dnsLog(), "set", "--dns", dns}));

    // Not persistent any more, applied at once: the marker goes and the rules are lifted.
    client->sendCmd("3,firewall mode enable killswitch 0.0.0.0 0.0.0.0 activate");
    EXPECT_EQ(client->replies(4),
              (Strings{"100002,firewall-all-disable-killswitch::STARTED::status::0",
                       "100002,firewall-all-disable-killswitch::FINISHED::status::0",
                       "100003,setdns::STARTED::status::0", "100003,setdns::FINISHED::status::0"}));
    EXPECT_FALSE(std::filesystem::exists(modeFile()));
    EXPECT_EQ(scriptCalls().back().args,
              (Strings{"all", "disable", "killswitch", "0.0.0.0", "0.0.0.0", "-1"}));
    EXPECT_EQ(dnsCalls().back().args, (Strings{"--log", dnsLog(), "restore"}));

    // Without activation nothing is queued: only the marker changes. Five tokens are enough.
    client->sendCmd("4,firewall mode persistent killswitch 0.0.0.0 0.0.0.0 no_activation");
    client->sendCmd("5,firewall mode disable killswitch 0.0.0.0 0.0.0.0 no_activation");
    client->sendCmd("6,firewall mode persistent killswitch 0.0.0.0");
    client->sendCmd("7,firewall mode unknown killswitch 0.0.0.0 0.0.0.0 activate");
    runLine("8", "firewall all disable killswitch 0.0.0.0 0.0.0.0 -1", "firewall-all-disable-killswitch");
    EXPECT_TRUE(std::filesystem::exists(modeFile())) << "the unknown mode changed the marker";
    EXPECT_EQ(scriptCalls().size(), 4u);
    EXPECT_EQ(dnsCalls().size(), 3u);
    const std::string log = daemon.logText();
    EXPECT_NE(log.find(">>> Enable KillSwitch on Daemon start"), std::string::npos);
    EXPECT_NE(log.find(">>> Disable KillSwitch on Daemon start"), std::string::npos);
}

TEST_F(KillSwitchDaemon, MarkerMakesAFreshStartApplyTheKillSwitchAndDnsBeforeAnyClient)
{
    std::ofstream(modeFile()).close();
    ASSERT_TRUE(daemon.start()) << daemon.console();
    ASSERT_TRUE(QarnTest::waitFor([&]() { return dnsCalls().size() == 1; })) << daemon.logText();
    ASSERT_EQ(scriptCalls().size(), 1u);
    EXPECT_EQ(scriptCalls()[0].args,
              (Strings{"all", "enable", "killswitch", QARN_KILLSWITCH_SERVERS, "0.0.0.0", "-1"}));
    EXPECT_EQ(dnsCalls()[0].args, (Strings{"--log", dnsLog(), "set", "--dns", QARN_PROVIDER_DNS}));
    EXPECT_TRUE(std::filesystem::exists(modeFile()));
}

// A datagram socket standing in for systemd's notification socket, named to the daemon through
// NOTIFY_SOCKET.
class NotifySocket
{
public:
    explicit NotifySocket(const std::string& path) : m_path(path)
    {
        m_fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::setenv("NOTIFY_SOCKET", path.c_str(), 1);
    }
    ~NotifySocket()
    {
        ::unsetenv("NOTIFY_SOCKET");
        ::close(m_fd);
    }
    // The next message, or empty when none came in time.
    std::string next(int timeoutMs = 10000)
    {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1) {
            return {};
        }
        char buffer[256];
        const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    std::string m_path;
    int m_fd = -1;
};

TEST_F(KillSwitchDaemon, ReadyForTheServiceManagerOnlyAfterTheStartUpBlockRan)
{
    // The kill-switch script takes a while and marks its end.
    const std::string ended = scriptDir() + "/ended";
    QarnTest::writeScript(scriptDir() + "/block-rules.sh", "sleep 0.3; touch " + ended);
    std::ofstream(modeFile()).close();
    {
        NotifySocket notify(daemon.dir() + "/notify.sock");
        daemon.launch();
        EXPECT_EQ(notify.next(), "READY=1");
        EXPECT_TRUE(std::filesystem::exists(ended)) << "ready before the kill switch was in force";
        EXPECT_EQ(notify.next(300), "") << "ready reported twice";
    }
    EXPECT_EQ(daemon.stop(), 0);

    // Without the mode file the daemon is ready once it serves.
    std::filesystem::remove(modeFile());
    std::filesystem::remove(ended);
    NotifySocket notify(daemon.dir() + "/notify2.sock");
    daemon.launch();
    EXPECT_EQ(notify.next(), "READY=1");
    EXPECT_TRUE(daemon.socketAnswers());
    EXPECT_FALSE(std::filesystem::exists(ended));
    // The tunnel programs must not report for the daemon.
    const std::string env = daemon.dir() + "/env";
    QarnTest::writeScript(scriptDir() + "/block-rules.sh", "echo \"${NOTIFY_SOCKET-unset}\" > " + env);
    client = std::make_unique<LinkClient>(daemon.socketPath());
    runLine("1", "firewall all enable killswitch 172.30.0.1 0.0.0.0 -1", "firewall-all-enable-killswitch");
    EXPECT_EQ(QarnTest::readFile(env), "unset\n");
}

TEST_F(KillSwitchDaemon, SetDnsHandsTheKeyToEveryLaterChildInTheEnvironmentOnly)
{
    ASSERT_TRUE(startDaemon()) << daemon.console();
    // The poller stand-in lingers and only finishes when the next set stops it.
    client->sendCmd(std::string("1,setdns set -c --key ") + kKey + " --port 63345 --dns 10.8.0.1");
    ASSERT_EQ(client->replies(1), Strings{"1,setdns::STARTED::status::0"});
    ASSERT_TRUE(QarnTest::waitFor([&]() { return dnsCalls().size() == 1; }));
    EXPECT_EQ(dnsCalls()[0].args,
              (Strings{"--log", dnsLog(), "set", "-c", "--port", "63345", "--dns", "10.8.0.1"}));
    EXPECT_EQ(dnsCalls()[0].key, kKey);
    runLine("2", "firewall all enable killswitch 172.30.0.1 0.0.0.0 -1", "firewall-all-enable-killswitch");
    EXPECT_EQ(scriptCalls().back().key, kKey) << "a later child sees the key of the last set";

    // A set without a key empties it, for dnsward and for every child after it.
    client->sendCmd("3,setdns set --dns 10.8.0.1");
    EXPECT_EQ(client->replies(3), (Strings{"1,setdns::FINISHED::status::15", "3,setdns::STARTED::status::0",
                                           "3,setdns::FINISHED::status::0"}));
    EXPECT_EQ(dnsCalls().back().key, "");
    runLine("4", "firewall all disable killswitch 0.0.0.0 0.0.0.0 -1", "firewall-all-disable-killswitch");
    EXPECT_EQ(scriptCalls().back().key, "");

    const std::string log = daemon.logText() + daemon.console();
    EXPECT_EQ(log.find(kKey), std::string::npos) << "the key was logged";
    EXPECT_NE(log.find(">>> STOP DNS controller: 'dnsward'"), std::string::npos);
}

TEST_F(KillSwitchDaemon, OtherVerbsAreRefusedWhileAPollerRunsButRestoreStopsIt)
{
    ASSERT_TRUE(startDaemon()) << daemon.console();
    runLine("1", "setdns save", "setdns");
    client->sendCmd("2,setdns set -c --port 63345 --dns 10.8.0.1");
    ASSERT_EQ(client->replies(1), Strings{"2,setdns::STARTED::status::0"});
    ASSERT_TRUE(QarnTest::waitFor([&]() { return dnsCalls().size() == 2; }));

    client->sendCmd("3,setdns save");
    client->sendCmd("4,setdns");
    // "restore" anywhere among the arguments stops the poller first.
    client->sendCmd("5,setdns --mem restore");
    EXPECT_EQ(client->replies(3), (Strings{"2,setdns::FINISHED::status::15", "5,setdns::STARTED::status::0",
                                           "5,setdns::FINISHED::status::0"}));
    ASSERT_EQ(dnsCalls().size(), 3u);
    EXPECT_EQ(dnsCalls()[2].args, (Strings{"--log", dnsLog(), "--mem", "restore"}));
    EXPECT_NE(daemon.logText().find("SetDNS command processExists"), std::string::npos);

    // With nothing running, setdns alone starts dnsward with its log option only.
    runLine("6", "setdns", "setdns");
    EXPECT_EQ(dnsCalls().back().args, (Strings{"--log", dnsLog()}));
    EXPECT_NE(daemon.logText().find("Arguments are missed"), std::string::npos);
}

// The events key is taken out of dnsward's arguments in every spelling dnsward reads.
TEST(SetDnsArguments, EveryKeySpellingIsTakenOut)
{
    struct Case
    {
        Strings tokens;
        Strings args;
        std::string key;
    };
    const std::vector<Case> cases = {
        {{"setdns", "set", "-c", "--key", "K1", "--port", "63345"}, {"set", "-c", "--port", "63345"}, "K1"},
        {{"setdns", "set", "--key=K2"}, {"set"}, "K2"},
        {{"setdns", "set", "-k", "K3", "-n"}, {"set", "-n"}, "K3"},
        {{"setdns", "set", "-kK4"}, {"set"}, "K4"},
        {{"setdns", "set", "-k=K5"}, {"set"}, "K5"},
        {{"setdns", "set", "-ck", "K6", "--port", "1"}, {"set", "-c", "--port", "1"}, "K6"},
        {{"setdns", "set", "-nkK7"}, {"set", "-n"}, "K7"},
        {{"setdns", "set", "--key", "A", "--key", "B"}, {"set"}, "B"},
        {{"setdns", "set", "--key"}, {"set"}, ""},
        {{"setdns", "set", "--save", "--dns", "10.8.0.1,10.8.1.1"},
         {"set", "--save", "--dns", "10.8.0.1,10.8.1.1"},
         ""},
        {{"setdns"}, {}, ""},
    };
    for (const auto& c : cases) {
        std::string key = "stale";
        EXPECT_EQ(Qarnet::Daemon::SetDns::dnsArguments(c.tokens, key), c.args) << c.tokens.back();
        EXPECT_EQ(key, c.key) << c.tokens.back();
    }
}

} // namespace
