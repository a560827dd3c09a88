// The daemon's socket: version, ACKs, the most recent connection, the peer check and bad input.
#include "linkclient.h"
#include "qarn-daemon/ipc/linux/ipclinux.h"
#include "support/daemonprocess.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/resource.h>

namespace fs = std::filesystem;
using Qarnet::Ipc::FrameType;
using QarnTest::DaemonProcess;
using QarnTest::LinkClient;

namespace {

// The variable QARNCTL wins. Otherwise the path follows from the bundle: build/bundle has the
// parent build, which gives build/tools/qarnctl/qarnctl. The bundle path needs to be without a
// trailing slash, since parent_path would then only remove the slash.
std::string qarnctl()
{
    // The tool is built beside the bundle: <build>/tools/qarnctl/qarnctl.
    const std::string bundle = QarnTest::envOr("QARN_BUNDLE_DIR", "build/bundle");
    return QarnTest::envOr("QARNCTL", fs::path(bundle).parent_path().string() + "/tools/qarnctl/qarnctl");
}

// Runs a command and gives its standard output and exit status.
std::pair<std::string, int> runTool(const std::string& command)
{
    // The command goes through the shell, so callers quote arguments themselves and add 2>&1 if
    // they want the error output too.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    char buffer[512];
    // fgets returns at most 511 characters at a time; longer lines arrive in pieces and are joined
    // again. If popen failed, the loop is skipped.
    while (pipe && std::fgets(buffer, sizeof buffer, pipe)) {
        out += buffer;
    }
    // A failed popen gives -1, which WIFEXITED does not take for a normal exit, so the caller sees
    // -1 just as for a tool ended by a signal.
    const int status = pipe ? ::pclose(pipe) : -1;
    return {out, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

// Every test gets a fresh fixture and so a daemon of its own, which it starts itself after any
// change to the script.
class Link : public ::testing::Test
{
protected:
    void SetUp() override
    {
        script = daemon.dir() + "/update.sh";
        marker = daemon.dir() + "/ran";
        // Each run appends one line, so the marker tells not only whether the script ran but also
        // how often.
        QarnTest::writeScript(script, "echo x >> " + marker + "; sleep ${QARN_TEST_SLEEP:-0}");
    }
    // With allowSelf false the test process is not on the list of allowed clients, so its own
    // connections count as those of a stranger.
    bool start(std::vector<std::string> extra = {}, bool allowSelf = true)
    {
        extra.insert(extra.end(), {"--update-script", script});
        return daemon.start(extra, allowSelf);
    }

    DaemonProcess daemon;
    std::string script;
    std::string marker;
};

TEST_F(Link, AnswersVersionAndAcksEachCommandInOrder)
{
    ASSERT_TRUE(start());
    LinkClient client(daemon.socketPath());
    // Three frames in one send: the daemon has to split them at the newlines and answer them in
    // the order of arrival.
    ASSERT_TRUE(client.sendRaw("VERSION\nCMD 1,updates nothing\nCMD 2,updates nothing\n"));
    auto version = client.next();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->type, FrameType::Version);
    EXPECT_EQ(version->payload, "1.0");
    // The command "updates nothing" runs no script, so the ACKs are the only frames to expect
    // after the version.
    for (int i = 0; i < 2; ++i) {
        auto ack = client.next();
        ASSERT_TRUE(ack);
        EXPECT_EQ(ack->type, FrameType::Ack);
    }
}

TEST_F(Link, RepliesGoToTheMostRecentConnectionOnly)
{
    // The half second leaves time to connect the second client between STARTED and FINISHED.
    QarnTest::writeScript(script, "sleep 0.5");
    ASSERT_TRUE(start());
    LinkClient first(daemon.socketPath());
    first.sendCmd("1,updates check");
    ASSERT_EQ(first.replies(1), std::vector<std::string>{"1,updates::STARTED::status::0"});
    LinkClient second(daemon.socketPath());
    // The answer proves that the daemon has accepted this connection; a mere connect might still
    // be waiting in the backlog when the script ends.
    second.sendRaw("VERSION\n");
    ASSERT_TRUE(second.next()); // accepted
    // The second client receives the end of a request that the first one sent, because the target
    // is chosen when the reply goes out.
    EXPECT_EQ(second.replies(1), std::vector<std::string>{"1,updates::FINISHED::status::0"});
    EXPECT_TRUE(first.replies(1, std::chrono::milliseconds(200)).empty());

    // When the most recent connection is gone, replies are dropped, not sent to an older one.
    second.close();
    first.sendCmd("2,updates check");
    // A full second covers the script's 0.5 s, so both STARTED and FINISHED would have arrived by
    // now.
    EXPECT_TRUE(first.replies(1, std::chrono::milliseconds(1000)).empty());
}

// Both rounds send id 1. If the guard remembered ids across connections, the second round would be
// taken for a repeat and get no replies.
TEST_F(Link, TheRepeatedIdGuardStartsAfreshWithEachConnection)
{
    QarnTest::writeScript(script, "exit 0");
    ASSERT_TRUE(start());
    for (int run = 0; run < 2; ++run) {
        LinkClient gui(daemon.socketPath()); // a GUI run numbers from 1
        gui.sendCmd("1,updates check");
        EXPECT_EQ(gui.replies(2).size(), 2u) << "run " << run;
    }
}

TEST_F(Link, APeerThatIsNotAllowedIsRefusedAndNothingItSendsRuns)
{
    ASSERT_FALSE(qarnctl().empty());
    // Only the tool is on the list, and the test process is left out on purpose.
    ASSERT_TRUE(start({"--allow-client", qarnctl()}, false));
    LinkClient stranger(daemon.socketPath());
    stranger.sendCmd("5,updates check");
    EXPECT_TRUE(stranger.closedByPeer());
    // Gives a script started by mistake the time to create its marker before its absence is
    // checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(fs::exists(marker));
    // The client lives inside the test process, so the refused pid is the test's own.
    EXPECT_NE(daemon.logText().find("Refused client pid " + std::to_string(::getpid())), std::string::npos);

    // The allowed tool is served, with the reply lines of its request.
    const auto [out, status] = runTool(qarnctl() + " --socket " + daemon.socketPath() + " '6,updates check'");
    EXPECT_EQ(status, 0) << out;
    // The two lines have to follow each other directly, with no other output in between.
    EXPECT_NE(out.find("REPLY 6,updates::STARTED::status::0\nREPLY 6,updates::FINISHED::status::0"),
              std::string::npos)
        << out;
    EXPECT_TRUE(fs::exists(marker));
}

// Covers text without a number, a number followed by a letter, and a negative number. No daemon is
// started, and the status 1 together with the message separates a usage error from a crash, which
// runTool would report differently.
TEST(Qarnctl, ABadTimeoutIsAUsageErrorNotACrash)
{
    for (const char* timeout : {"abc", "5s", "-1"}) {
        const auto [out, status] = runTool(qarnctl() + " --timeout " + timeout + " '1,updates check' 2>&1");
        EXPECT_EQ(status, 1) << timeout << ": " << out;
        EXPECT_NE(out.find("bad --timeout"), std::string::npos) << out;
    }
}

// The check looks at path, owner and write permission together. The temporary copy lets the test
// change the last two freely.
TEST(PeerCheck, OnlyAListedRootOwnedExecutableWritableByNoOneElsePasses)
{
    char pattern[] = "/tmp/qarn-peer-test.XXXXXX";
    // mkdtemp replaces the X characters in place, so the pattern must be a writable array and not
    // a string literal.
    const std::string dir = ::mkdtemp(pattern);
    const std::string exe = dir + "/client";
    fs::copy_file("/bin/true", exe);
    using Qarnet::Daemon::IPCLinux;
    const std::vector<std::string> allowed = {exe};
    struct Case
    {
        mode_t mode;
        uid_t owner;
        gid_t group;
        bool passes;
    };
    // The two 0775 cases differ only in the group: write permission for group 0 is accepted, for
    // group 4242 it is not. 0757 fails because everybody may write, and the last case because the
    // owner is not root.
    const Case cases[] = {
        {0755, 0, 0, true}, {0775, 0, 0, true}, {0757, 0, 0, false}, {0775, 0, 4242, false}, {0755, 4242, 0, false},
    };
    for (const auto& c : cases) {
        // Without root a file cannot be given to another owner, so cases that need this are
        // skipped.
        if (::geteuid() != 0 && c.owner != ::geteuid()) {
            continue;
        }
        ASSERT_EQ(::chown(exe.c_str(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(exe.c_str(), c.mode), 0);
        // An empty result means that the executable is accepted.
        EXPECT_EQ(IPCLinux::checkPeerExecutable(exe, allowed).empty(), c.passes)
            << std::oct << c.mode << " " << std::dec << c.owner << ":" << c.group;
    }
    ::chown(exe.c_str(), 0, 0);
    ::chmod(exe.c_str(), 0755);
    // The same program, but under a path that is not on the list: the path counts, not the
    // content.
    EXPECT_FALSE(IPCLinux::checkPeerExecutable("/bin/true", allowed).empty()) << "not listed";
    // Linux adds " (deleted)" to the path it shows for a running program whose file has been
    // removed, so a client in that state must not pass.
    EXPECT_FALSE(IPCLinux::checkPeerExecutable(exe + " (deleted)", allowed).empty());
    fs::remove_all(dir);
}

TEST_F(Link, BadInputIsLoggedAndTheDaemonGoesOnServing)
{
    ASSERT_TRUE(start());
    // A client that connects and sends nothing holds nobody up.
    LinkClient silent(daemon.socketPath());

    {
        LinkClient big(daemon.socketPath());
        // No newline is sent, so the daemon must act on the length alone and not wait for the end
        // of the frame.
        big.sendRaw("CMD 1," + std::string(Qarnet::Ipc::kMaxFrameSize + 10, 'a'));
        EXPECT_TRUE(big.closedByPeer());
    }
    {
        LinkClient odd(daemon.socketPath());
        // The explicit length of 20 keeps the NUL inside: 13 characters before it, the NUL itself,
        // "check" and the newline.
        odd.sendRaw(std::string("CMD 2,updates\0check\n", 20));
        auto nak = odd.next();
        ASSERT_TRUE(nak);
        EXPECT_EQ(nak->type, FrameType::Nak);
        EXPECT_EQ(nak->payload, "400 Malformed command");
        // Sent on the same connection: a malformed command costs a NAK, but the client stays
        // connected, unlike the one with the oversized frame.
        odd.sendRaw("CMD 3,updates\rcheck\nHELLO there\nVERSION\n");
        nak = odd.next();
        ASSERT_TRUE(nak);
        EXPECT_EQ(nak->type, FrameType::Nak);
        auto version = odd.next(); // the unknown HELLO frame was ignored
        ASSERT_TRUE(version);
        EXPECT_EQ(version->type, FrameType::Version);
    }
    {
        // The connection closes at the end of this block with the frame still lacking its newline,
        // so the command must not run.
        LinkClient vanishing(daemon.socketPath());
        vanishing.sendRaw("CMD 4,updates ch");
    }
    LinkClient good(daemon.socketPath());
    good.sendCmd("5,updates check");
    EXPECT_EQ(good.replies(2).size(), 2u);
    const std::string log = daemon.logText();
    EXPECT_NE(log.find("sent a frame over 64 KiB; closing it"), std::string::npos);
    EXPECT_NE(log.find("holding CR or NUL; dropped"), std::string::npos);
    EXPECT_NE(log.find("sent an unknown frame type 'HELLO'; ignored"), std::string::npos);
    EXPECT_NE(log.find("ended in the middle of a frame"), std::string::npos);
    // One single line means that none of the bad requests reached the script.
    EXPECT_EQ(QarnTest::readFile(marker), "x\n") << "only the good request ran";
}

TEST_F(Link, AThousandConnectionsLeaveNoDescriptorBehind)
{
    ASSERT_TRUE(start());
    {
        // One connection goes ahead of the count, so that anything the daemon opens on first use
        // is already part of the baseline.
        LinkClient warm(daemon.socketPath());
        warm.sendRaw("VERSION\n");
        ASSERT_TRUE(warm.next());
    }
    ASSERT_TRUE(QarnTest::waitFor([&]() { return daemon.openFdCount() > 0; }));
    // Time for the daemon to close its end of the first connection. Counted too early, that
    // descriptor would raise the baseline by one and hide a leak of one.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int before = daemon.openFdCount();
    for (int i = 0; i < 1000; ++i) {
        LinkClient client(daemon.socketPath());
        ASSERT_TRUE(client.connected());
        // The answer forces a real accept in each round; connections left in the backlog would
        // cost the daemon no descriptor and prove nothing.
        client.sendRaw("VERSION\n");
        ASSERT_TRUE(client.next()) << "cycle " << i;
    }
    // The daemon notices the last close a moment later, so the count gets time to fall back.
    EXPECT_TRUE(QarnTest::waitFor([&]() { return daemon.openFdCount() <= before; }))
        << before << " -> " << daemon.openFdCount();
}

// Out of descriptors, the listener waits a little before it accepts again, rather than failing at
// full speed and flooding the log, and it serves again once descriptors are free.
TEST_F(Link, OutOfDescriptorsTheListenerPausesAndThenServesAgain)
{
    ASSERT_TRUE(start());
    ASSERT_TRUE(QarnTest::waitFor([&]() { return daemon.openFdCount() > 0; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    rlimit old{};
    // Acts on the daemon's limits, not on those of the test. With no new value given, it only
    // reads the old one.
    ASSERT_EQ(::prlimit(daemon.pid(), RLIMIT_NOFILE, nullptr, &old), 0);
    // Leaves room for one more descriptor: with 20 open, numbered 0 to 19, a limit of 21 still
    // allows number 20. The hard limit is kept, so the soft one can be raised again later.
    const rlimit tight{static_cast<rlim_t>(daemon.openFdCount() + 1), old.rlim_max};
    ASSERT_EQ(::prlimit(daemon.pid(), RLIMIT_NOFILE, &tight, nullptr), 0);

    // Takes up the last free descriptor and has to stay open until the end of the test.
    LinkClient served(daemon.socketPath());
    served.sendRaw("VERSION\n");
    ASSERT_TRUE(served.next());
    LinkClient waiting(daemon.socketPath()); // stays in the backlog: no descriptor is left
    // The kernel completes the connect by itself, so the client counts as connected before the
    // daemon accepts it.
    ASSERT_TRUE(waiting.connected());
    waiting.sendRaw("VERSION\n");
    ASSERT_TRUE(QarnTest::waitFor(
        [&]() { return daemon.logText().find("Socket accept failed") != std::string::npos; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string log = daemon.logText();
    size_t failures = 0;
    for (auto at = log.find("Socket accept failed"); at != std::string::npos;
         at = log.find("Socket accept failed", at + 1)) {
        ++failures;
    }
    // Fewer than 50 failures in about 500 ms means an average pause of more than 10 ms between
    // attempts.
    EXPECT_LT(failures, 50u) << "the listener spins on a failing accept";

    // Raising the limit is all that happens here; the listener has to try again by itself. The
    // VERSION sent earlier is still held by the kernel and gets its answer after the accept.
    ASSERT_EQ(::prlimit(daemon.pid(), RLIMIT_NOFILE, &old, nullptr), 0);
    auto version = waiting.next();
    ASSERT_TRUE(version);
    EXPECT_EQ(version->type, FrameType::Version);
}

} // namespace
