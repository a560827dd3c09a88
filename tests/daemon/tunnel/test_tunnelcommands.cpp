// The tunnel commands through the real daemon over its socket, with recording stand-ins for
// openvpn and wgward in its program directory: the argument lists, the replies and the refusals.
#include "daemonharness.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using QarnTest::DaemonHarness;

namespace {

const uid_t kOtherUid = 65534;

const char* const kConfig =
    "client\ndev tun\nproto udp\nremote 172.30.0.1 1194\nremote-cert-tls server\n"
    "data-ciphers CHACHA20-POLY1305\npull\nnobind\nauth-user-pass\nkey-direction 1\n"
    "verb 3\n<ca>\n-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n</ca>\n";
const char* const kWireGuard = "[Interface]\nPrivateKey = a2V5\nAddress = 10.66.0.2/32\n[Peer]\n"
                               "PublicKey = a2V5\nAllowedIPs = 0.0.0.0/0\nEndpoint = 172.30.0.1:51820\n";

// The temporary stream is closed at the end of the statement, so the text is in the file before
// the next line runs. An existing file is overwritten.
void writeFile(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A file that cannot be opened gives an empty string, so a comparison with the expected text fails
// without an exception.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string inQuotes(const std::string& path)
{
    return "\"" + path + "\"";
}

// Builds the pattern the daemon is expected to hand to pkill, which reads it as an extended
// regular expression. Each special character gets a backslash: "/a.b/openvpn" becomes
// "/a\.b/openvpn", where the dot no longer matches just any character. The result is compared with
// the daemon's log as text, so both sides must escape the same set.
std::string escapedForPattern(const std::string& path)
{
    std::string out;
    for (const char c : path) {
        if (std::strchr("\\.[]()*+?{}|^$", c) != nullptr) {
            out += '\\';
        }
        out += c;
    }
    return out;
}

class TunnelCommands : public ::testing::Test
{
protected:
    // A failed assertion here keeps the test body from running, so the tests can count on a
    // started daemon and on the files below.
    void SetUp() override
    {
        ASSERT_TRUE(daemon.start()) << daemon.error();
        // The client's files, in a folder with a blank in its name, as the GUI's may be.
        files = daemon.workDir() + "/client files";
        fs::create_directories(files);
        config = files + "/my config.ovpn";
        password = files + "/mgmt pass";
        logFile = files + "/qarn log.log";
        writeFile(config, kConfig);
        writeFile(password, "secret\n");
        // The log exists and is empty, so whatever it holds later came through the daemon's
        // launch. The case of a log that is not there yet is tested with the second user.
        writeFile(logFile, "");
        wireguard = files + "/wg qarn.conf";
        writeFile(wireguard, kWireGuard);
    }

    std::string startOpenVpn() const
    {
        return "startqarn openvpn " + inQuotes(config) + " " + inQuotes(password) + " " + inQuotes(logFile);
    }

    // Builds the exact reply line: reply(1, "openvpn", true, 0) gives
    // "1,openvpn::STARTED::status::0".
    std::string reply(std::uint64_t id, const char* name, bool started, int code) const
    {
        return std::to_string(id) + "," + name + "::" + (started ? "STARTED" : "FINISHED") +
               "::status::" + std::to_string(code);
    }

    // The comma belongs to the prefix, so that request 1 does not also count the replies of
    // request 10.
    size_t repliesFor(std::uint64_t id) const
    {
        size_t n = 0;
        for (const auto& r : daemon.replies()) {
            n += r.rfind(std::to_string(id) + ",", 0) == 0;
        }
        return n;
    }

    std::string wgward() const { return daemon.programDir() + "/vpn-controller/wgward/wgward"; }

    DaemonHarness daemon{DaemonHarness::Options{}};
    std::string files, config, password, logFile, wireguard;
};

TEST_F(TunnelCommands, DaemonStartTearsDownWireGuardDetached)
{
    ASSERT_TRUE(daemon.waitForCalls("wgward", 1, 5s));
    const std::vector<std::string> expected = {
        wgward(), "--log", daemon.logDir() + "/wg-qarn-controller-terminate.log", "terminate"};
    EXPECT_EQ(daemon.calls("wgward")[0], expected);
    // The terminate at start-up belongs to no request, so it must not produce a reply; the pause
    // gives a wrong one time to show up.
    std::this_thread::sleep_for(200ms);
    EXPECT_TRUE(daemon.replies().empty());
}

// One daemon goes through six requests: 1 starts OpenVPN, 2 is a second start that is refused, 3
// starts WireGuard beside it, 4 kills OpenVPN, 5 stops WireGuard and 6 is a stop with nothing to
// stop. The order is part of the test, since each step needs the processes the earlier ones left
// running.
TEST_F(TunnelCommands, OpenVpnRunsWithCheckedCopiesAndEndsByKill)
{
    ASSERT_TRUE(daemon.send(1, startOpenVpn()));
    ASSERT_TRUE(daemon.waitForCalls("openvpn", 1, 5s));
    ASSERT_TRUE(daemon.waitForReply(reply(1, "openvpn", true, 0), 5s));
    const auto args = daemon.calls("openvpn")[0];
    // The places are fixed: 0 the program, 2 the configuration, 3 to 5 the management option with
    // address and port, 6 the password file, 7 to 10 further options, 11 the log. The ranges below
    // leave out 2, 6 and 11, whose descriptor numbers may vary.
    ASSERT_EQ(args.size(), 12u);
    EXPECT_EQ(args[0], daemon.programDir() + "/openvpn");
    EXPECT_EQ(args[1], "--config");
    EXPECT_EQ(std::vector<std::string>(args.begin() + 3, args.begin() + 6),
              (std::vector<std::string>{"--management", "127.0.0.1", "7505"}));
    EXPECT_EQ(std::vector<std::string>(args.begin() + 7, args.end() - 1),
              (std::vector<std::string>{"--management-query-passwords", "--management-client",
                                        "--management-hold", "--log-append"}));
    // openvpn opens what the daemon checked, through descriptors it inherited (so the names
    // outlive the daemon): a root-only copy of the configuration and of the password file, and
    // the client's log file itself.
    for (const size_t i : {2, 6, 11}) {
        EXPECT_EQ(args[i].rfind("/dev/fd/", 0), 0u) << args[i];
    }
    EXPECT_EQ(daemon.calledConfig("openvpn", 0), kConfig);
    // Owner and mode of the file openvpn was given: uid 0 and 600, so the requesting user cannot
    // change the configuration after it was checked.
    EXPECT_EQ(daemon.calledConfigStat("openvpn", 0), "0 600\n");
    // The line appears in the client's own file, which shows that the log descriptor leads to that
    // file and not to a copy.
    EXPECT_EQ(readFile(logFile), "stand-in openvpn log line\n");

    // While it runs: a second OpenVPN start is refused, a WireGuard start is not.
    ASSERT_TRUE(daemon.send(2, startOpenVpn()));
    // The refusal shows only in the log; request 2 gets no reply, as the count at the end
    // confirms.
    EXPECT_TRUE(daemon.waitForLog("Cannot start OpenVPN because another process is active", 5s));
    ASSERT_TRUE(daemon.send(3, "startqarn wireguard " + inQuotes(wireguard) + " \"no-need\" \"no-need\""));
    ASSERT_TRUE(daemon.waitForReply(reply(3, "openvpn", true, 0), 5s));
    const auto wgRuns = daemon.calls("wgward");
    ASSERT_EQ(wgRuns.size(), 2u); // the start-up terminate, then this run
    const auto& run = wgRuns[1];
    // Seven fixed arguments, the descriptor path of the configuration, then --wg-log and its file
    // make ten.
    ASSERT_EQ(run.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(run.begin(), run.begin() + 7),
              (std::vector<std::string>{wgward(), "--log", daemon.logDir() + "/wg-qarn-controller.log", "run",
                                        "-k", "notused", "-c"}));
    EXPECT_EQ(run[7].rfind("/dev/fd/", 0), 0u) << run[7];
    // Index 1, because call 0 is the terminate from the daemon's start.
    EXPECT_EQ(daemon.calledConfig("wgward", 1), kWireGuard);
    EXPECT_EQ(run[8], "--wg-log");
    EXPECT_EQ(run[9], daemon.programDir() + "/wg-qarn-connection.log");

    // killqarn openvpn: pkill with the anchored full path; the stand-in dies of its SIGTERM.
    ASSERT_TRUE(daemon.send(4, "killqarn openvpn"));
    // pkill -f looks at whole command lines. The ^ spares a process that merely mentions the path
    // among its arguments, and "( |$)" demands a blank or the end after it, so a program named
    // openvpn2 in the same folder would not match.
    EXPECT_TRUE(daemon.waitForLog("Start command with args: '/usr/bin/pkill','-f','^" +
                                      escapedForPattern(daemon.programDir() + "/openvpn") + "( |$)'",
                                  5s))
        << daemon.log();
    EXPECT_TRUE(daemon.waitForReply(reply(4, "killqarn", false, 0), 5s));
    EXPECT_TRUE(daemon.waitForReply(reply(1, "openvpn", false, SIGTERM), 5s));

    // stopqarn wireguard: wgward's run ends in order, and its own FINISHED follows.
    ASSERT_TRUE(daemon.send(5, "stopqarn wireguard"));
    EXPECT_TRUE(daemon.waitForReply(reply(5, "stopqarn", false, 0), 5s));
    EXPECT_TRUE(daemon.waitForReply(reply(3, "openvpn", false, 0), 5s));
    EXPECT_TRUE(daemon.waitForLog("'-f','^" + escapedForPattern(wgward()) + "( |$)'", 1s));

    // stopqarn openvpn has no reply of its own; it stops nothing that startqarn started.
    ASSERT_TRUE(daemon.send(6, "stopqarn openvpn"));
    EXPECT_TRUE(daemon.waitForLog("{Stopqarn} Cannot stop OpenVPN because no stopqarn process is active", 5s))
        << daemon.log();

    std::this_thread::sleep_for(200ms);
    // An answered request has exactly two replies, STARTED and FINISHED; the refused start and the
    // stop without effect have none.
    for (const std::uint64_t id : {1, 3, 4, 5}) {
        EXPECT_EQ(repliesFor(id), 2u) << "request " << id;
    }
    for (const std::uint64_t id : {2, 6}) {
        EXPECT_EQ(repliesFor(id), 0u) << "request " << id;
    }
    // Still a single call, so the refused second start launched nothing.
    EXPECT_EQ(daemon.calls("openvpn").size(), 1u);
}

TEST_F(TunnelCommands, KillWireGuardTwiceRunsTwoTerminates)
{
    // The call from the daemon's start has to be recorded first, so that it is call 0 and the two
    // kills are calls 1 and 2.
    ASSERT_TRUE(daemon.waitForCalls("wgward", 1, 5s));
    ASSERT_TRUE(daemon.send(1, "killqarn wireguard"));
    // Sent without waiting for the first to end: both must run and be answered, neither refused
    // nor merged into one.
    ASSERT_TRUE(daemon.send(2, "killqarn wireguard"));
    for (const std::uint64_t id : {1, 2}) {
        EXPECT_TRUE(daemon.waitForReply(reply(id, "killqarn", true, 0), 5s));
        EXPECT_TRUE(daemon.waitForReply(reply(id, "killqarn", false, 0), 5s));
    }
    const auto calls = daemon.calls("wgward");
    ASSERT_EQ(calls.size(), 3u);
    const std::vector<std::string> expected = {wgward(), "--log",
                                               daemon.logDir() + "/wg-qarn-controller-stop.log", "terminate"};
    EXPECT_EQ(calls[1], expected);
    EXPECT_EQ(calls[2], expected);

    // Only the exact word openvpn selects OpenVPN.
    ASSERT_TRUE(daemon.send(3, "killqarn OpenVPN"));
    EXPECT_TRUE(daemon.waitForReply(reply(3, "killqarn", false, 0), 5s));
    ASSERT_EQ(daemon.calls("wgward").size(), 4u);
    EXPECT_EQ(daemon.calls("wgward")[3], expected);
}

TEST_F(TunnelCommands, KillOpenVpnWaitsForTheRunningKill)
{
    ASSERT_TRUE(daemon.waitForCalls("wgward", 1, 5s));
    const std::string hold = daemon.standInDir() + "/hold-terminate";
    writeFile(hold, "");
    ASSERT_TRUE(daemon.send(1, "killqarn wireguard"));
    ASSERT_TRUE(daemon.waitForReply(reply(1, "killqarn", true, 0), 5s));
    // Request 2 meets the running kill and is dropped, not queued: it has no reply even after
    // request 1 has finished, which the last line checks.
    ASSERT_TRUE(daemon.send(2, "killqarn openvpn"));
    EXPECT_TRUE(daemon.waitForLog("{Killqarn} Cannot killOpenVPN because another process is active", 5s));
    fs::remove(hold);
    EXPECT_TRUE(daemon.waitForReply(reply(1, "killqarn", false, 0), 15s));
    // Once that kill has ended, the next one runs.
    ASSERT_TRUE(daemon.send(3, "killqarn openvpn"));
    EXPECT_TRUE(daemon.waitForReply(reply(3, "killqarn", true, 0), 5s));
    // pkill ends with 1 when no process matched, and that status is passed on; a kill that found
    // something gives 0, as in the test above.
    EXPECT_TRUE(daemon.waitForReply(reply(3, "killqarn", false, 1), 5s)); // pkill found nothing
    EXPECT_EQ(repliesFor(2), 0u);
}

TEST_F(TunnelCommands, RefusedRequestsStartNothing)
{
    // Target of both links. Its text is a valid configuration, so only the link can be the reason
    // for the refusal, and it is read again at the end to show that nothing was logged into it.
    const std::string outside = daemon.workDir() + "/outside";
    writeFile(outside, kConfig);
    const std::string linkToOutside = files + "/link.ovpn";
    fs::create_symlink(outside, linkToOutside);
    const std::string logLink = files + "/link.log";
    fs::create_symlink(outside, logLink);
    const std::string withUp = files + "/up.ovpn";
    writeFile(withUp, std::string(kConfig) + "up /bin/sh\n");
    const std::string foreign = files + "/foreign.ovpn";
    writeFile(foreign, kConfig);
    // The text is acceptable and only the owner is wrong, so the ownership check alone has to stop
    // this file.
    ASSERT_EQ(::chown(foreign.c_str(), kOtherUid, kOtherUid), 0);
    const std::string hooked = files + "/hooked.conf";
    writeFile(hooked, std::string(kWireGuard) + "PostUp = touch /tmp/owned\n");
    const std::string fifo = files + "/fifo.ovpn";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO belongs to the requesting user, so it is refused for its type and not for its
    // owner.
    ASSERT_EQ(::chown(fifo.c_str(), ::getuid(), ::getgid()), 0);
    // Root must not even open what it refuses: opening a device or a FIFO has effects of its own.
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, foreign.c_str(), IN_OPEN), 0);
    ASSERT_GE(::inotify_add_watch(watch, fifo.c_str(), IN_OPEN), 0);

    // A refused file is answered as a failed launch, so that the engine stops waiting; a request
    // too short to be a command stays unanswered.
    struct Case
    {
        const char* what;
        std::string line;
        const char* logged;
        // Only the last case sets this to false; the others keep the default.
        bool answered = true;
    } cases[] = {
        {"an up directive",
         "startqarn openvpn " + inQuotes(withUp) + " " + inQuotes(password) + " " + inQuotes(logFile),
         "directive 'up' is not allowed"},
        {"a linked configuration",
         "startqarn openvpn " + inQuotes(linkToOutside) + " " + inQuotes(password) + " " + inQuotes(logFile),
         "a symbolic link"},
        {"a linked log",
         "startqarn openvpn " + inQuotes(config) + " " + inQuotes(password) + " " + inQuotes(logLink),
         "a symbolic link"},
        {"another user's configuration",
         "startqarn openvpn " + inQuotes(foreign) + " " + inQuotes(password) + " " + inQuotes(logFile),
         "not owned by the requesting user"},
        {"a FIFO as configuration",
         "startqarn openvpn " + inQuotes(fifo) + " " + inQuotes(password) + " " + inQuotes(logFile),
         "not a regular file"},
        {"a relative path", "startqarn openvpn my.ovpn " + inQuotes(password) + " " + inQuotes(logFile),
         "not an absolute path"},
        {"a WireGuard hook", "startqarn wireguard " + inQuotes(hooked) + " x y",
         "setting 'PostUp' is not allowed"},
        {"too few tokens", "startqarn openvpn " + inQuotes(config) + " " + inQuotes(password),
         "Arguments are missed", false},
    };
    std::uint64_t id = 1;
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        ASSERT_TRUE(daemon.send(id, c.line)) << c.what;
        EXPECT_TRUE(daemon.waitForLog(c.logged, 5s)) << c.what;
        if (c.answered) {
            // A refused file still gets the full pair of replies, with 127, the status a shell
            // gives for a command it cannot find. Case 1 expects "1,openvpn::STARTED::status::127"
            // and the same with FINISHED; the WireGuard case is answered under openvpn too.
            expected.push_back(reply(id, "openvpn", true, 127));
            expected.push_back(reply(id, "openvpn", false, 127));
        }
        ++id;
    }
    // The last expected reply is that of request 7, as request 8 stays unanswered.
    EXPECT_TRUE(daemon.waitForReply(expected.back(), 5s));
    std::this_thread::sleep_for(300ms);
    EXPECT_TRUE(daemon.calls("openvpn").empty());
    EXPECT_EQ(daemon.calls("wgward").size(), 1u); // only the start-up terminate
    // Compares the whole list, so the order counts and an extra reply fails the test: seven
    // answered cases make 14 lines.
    EXPECT_EQ(daemon.replies(), expected);
    EXPECT_EQ(readFile(outside), kConfig);
    char events[4096];
    // A negative result means that no open event was queued for the foreign file or the FIFO.
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "a refused file was opened";
    ::close(watch);
}

// Sends one line over a connection of its own, from a process running as another user.
bool sendAsUser(uid_t uid, const std::string& socketPath, const std::string& line)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first: once the uid is given up, the process may no longer change its
        // gid.
        if (::setgid(uid) != 0 || ::setuid(uid) != 0) {
            _exit(2);
        }
        // Opened and connected after the switch, so the kernel reports the new uid as the peer of
        // this connection.
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The structure was zeroed and the last byte is left alone, so the path stays terminated.
        std::strncpy(addr.sun_path, socketPath.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            _exit(3);
        }
        // The request number is part of line here, as in "1,startqarn ...", unlike daemon.send,
        // which takes it separately.
        const std::string frames = "VERSION\nCMD " + line + "\n";
        if (::write(fd, frames.data(), frames.size()) != static_cast<ssize_t>(frames.size())) {
            _exit(4);
        }
        // Wait for VERSION and ACK before leaving, so that the line was taken.
        std::string got;
        char c;
        int lines = 0;
        // Reads byte by byte and counts line ends, so it does not matter how the two answers are
        // split. If the daemon closes first, fewer than two lines were seen and the result is 5.
        while (lines < 2 && ::read(fd, &c, 1) == 1) {
            lines += c == '\n';
        }
        _exit(lines == 2 ? 0 : 5);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST_F(TunnelCommands, FilesMustBelongToTheRequestingUser)
{
    const std::string own = daemon.workDir() + "/user files";
    fs::create_directories(own);
    // The folder is handed over too, so the new log is asked for in a place that belongs to the
    // user.
    ASSERT_EQ(::chown(own.c_str(), kOtherUid, kOtherUid), 0);
    const std::string ownConfig = own + "/c.ovpn";
    const std::string ownPassword = own + "/p";
    writeFile(ownConfig, kConfig);
    writeFile(ownPassword, "secret\n");
    ASSERT_EQ(::chown(ownConfig.c_str(), kOtherUid, kOtherUid), 0);
    ASSERT_EQ(::chown(ownPassword.c_str(), kOtherUid, kOtherUid), 0);
    const std::string newLog = own + "/new.log";
    const std::string socket = daemon.workDir() + "/daemon.sock";

    // root's files are not this user's to hand to root.
    ASSERT_TRUE(sendAsUser(kOtherUid, socket,
                           "1,startqarn openvpn " + inQuotes(config) + " " + inQuotes(ownPassword) + " " +
                               inQuotes(newLog)));
    EXPECT_TRUE(daemon.waitForLog("not owned by the requesting user", 5s));
    // The log was named in the refused request but not created, so a refusal leaves no file
    // behind.
    EXPECT_FALSE(fs::exists(newLog));

    ASSERT_TRUE(sendAsUser(kOtherUid, socket,
                           "2,startqarn openvpn " + inQuotes(ownConfig) + " " + inQuotes(ownPassword) + " " +
                               inQuotes(newLog)));
    // This is the first openvpn call, as the refused request launched none.
    ASSERT_TRUE(daemon.waitForCalls("openvpn", 1, 5s)) << daemon.log();
    // A missing log is made as the user's own file.
    struct stat st
    {
    };
    ASSERT_EQ(::stat(newLog.c_str(), &st), 0);
    // The daemon runs as root, so without a change of owner the file would belong to uid 0 and the
    // user could not manage it.
    EXPECT_EQ(st.st_uid, kOtherUid);
    EXPECT_EQ(readFile(newLog), "stand-in openvpn log line\n");
}

} // namespace
