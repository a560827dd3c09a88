// The real daemon: orderly stop, installer data, bursts of watched children, the maintenance scripts.
#include "linkclient.h"
#include "qarn-daemon/sessionipc.h"
#include "support/daemonprocess.h"

#include <csignal>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;
using QarnTest::DaemonProcess;
using QarnTest::LinkClient;

namespace {

// Takes the text between the second bracket pair of each record: five characters of separator are
// skipped and the closing bracket is cut off. For "[t] [info] - [Run]" the separator is found at
// 9, so 3 characters are taken from position 14, giving "Run". Lines without the separator, and
// records with an empty message, are left out.
std::vector<std::string> logMessages(const std::string& text)
{
    std::vector<std::string> messages;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const auto start = line.find("] - [");
        if (start != std::string::npos && line.size() > start + 6) {
            messages.push_back(line.substr(start + 5, line.size() - start - 6));
        }
    }
    return messages;
}

// Compares the tail of the log and not the whole of it, so records about the running child may
// come before the four closing ones.
TEST(DaemonLifecycle, SigtermEndsWithStatusZeroAfterFourLinesAndChildrenSurvive)
{
    DaemonProcess daemon;
    const std::string pidFile = daemon.dir() + "/child.pid";
    // Because of exec the sleep takes over the shell's pid, so the number in the file is that of
    // the process checked and killed at the end.
    QarnTest::writeScript(daemon.dir() + "/update.sh", "echo $$ > " + pidFile + "; exec sleep 30");
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
    LinkClient client(daemon.socketPath());
    ASSERT_TRUE(client.sendCmd("1,updates check"));
    ASSERT_EQ(client.replies(1), std::vector<std::string>{"1,updates::STARTED::status::0"});
    // STARTED can arrive before the shell has written its pid, and the redirection creates the
    // file while it is still empty. Waiting for content keeps std::stoi from throwing on an empty
    // string.
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !QarnTest::readFile(pidFile).empty(); }));
    const pid_t child = std::stoi(QarnTest::readFile(pidFile));

    EXPECT_EQ(daemon.stop(), 0);
    const auto messages = logMessages(daemon.logText());
    // Must be a fatal check: end() - 4 on the next line is only valid with at least four messages.
    ASSERT_GE(messages.size(), 4u);
    const std::vector<std::string> last(messages.end() - 4, messages.end());
    EXPECT_EQ(last, (std::vector<std::string>{"{QarnServer} Catch SIGINT/SIGTERM signal",
                                              "{QarnServer} Stopping...", "{QarnServer} Exiting...",
                                              "{QarnServer} Bye..."}));
    // Signal 0 delivers nothing; it only reports whether the pid still exists and may be
    // signalled.
    EXPECT_EQ(::kill(child, 0), 0) << "the child outlives the daemon";
    ::kill(child, SIGKILL);
}

// Context switches of every thread of the process so far.
long contextSwitches(pid_t pid)
{
    // The status file of a thread has a voluntary and a nonvoluntary counter, and the searched
    // text is part of both names, so both are added. A thread that has ended drops out of the sum,
    // so two readings compare well only while the set of threads stays the same.
    long total = 0;
    for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::istringstream in(QarnTest::readFile(task.path().string() + "/status"));
        for (std::string line; std::getline(in, line);) {
            if (line.find("ctxt_switches:") != std::string::npos) {
                total += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return total;
}

// An idle daemon sleeps: no pump tick and no polling of a running child wakes any of its threads
// (a 10 ms tick alone would make some 200 wake-ups in these 2 s).
TEST(DaemonLifecycle, AnIdleDaemonSleepsAlsoWhileAChildRuns)
{
    DaemonProcess daemon;
    const std::string pidFile = daemon.dir() + "/child.pid";
    QarnTest::writeScript(daemon.dir() + "/update.sh", "echo $$ > " + pidFile + "; exec sleep 30");
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
    // Both passes use one daemon. The script sleeps for 30 s, so in the second pass the child is
    // still alive throughout the 2.3 s of settling and measuring.
    for (const bool childRuns : {false, true}) {
        SCOPED_TRACE(childRuns ? "with a child running" : "idle");
        LinkClient client(daemon.socketPath());
        if (childRuns) {
            ASSERT_TRUE(client.sendCmd("1,updates check"));
            ASSERT_EQ(client.replies(1), std::vector<std::string>{"1,updates::STARTED::status::0"});
        }
        // Lets the work of starting, connecting and launching the child die down, so that it isn't
        // counted in the measured window.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const long before = contextSwitches(daemon.pid());
        std::this_thread::sleep_for(std::chrono::seconds(2));
        // A single wake-up every 100 ms would already give 20 switches in the 2 s window and fail.
        EXPECT_LT(contextSwitches(daemon.pid()) - before, 20);
    }
    // The daemon leaves its children running when it ends, so the sleeping script has to be killed
    // here or it would stay for the rest of its 30 s.
    if (QarnTest::waitFor([&]() { return !QarnTest::readFile(pidFile).empty(); })) {
        ::kill(std::stoi(QarnTest::readFile(pidFile)), SIGKILL);
    }
}

// Checks the first record in detail and the later ones only by their relative order.
TEST(DaemonLifecycle, BannerAndStartOrder)
{
    DaemonProcess daemon;
    // An argument that is no option must not keep the daemon from starting.
    ASSERT_TRUE(daemon.start({"lone-argument"}));
    ASSERT_EQ(daemon.stop(), 0);
    const auto messages = logMessages(daemon.logText());
    ASSERT_FALSE(messages.empty());
    // rfind with position 0 can only match at the very start, which makes this a prefix test. The
    // text stops at the opening quote of the branch, so any branch name passes.
    EXPECT_EQ(messages[0].rfind("QARN Daemon started, version '2.5.0.5568', git branch '", 0), 0u)
        << messages[0];
    EXPECT_NE(messages[0].find("', boost version '1_74'"), std::string::npos);
    const std::vector<std::string> order = {"{QarnServer} Run session", "{SessionIPC[1]} Created",
                                            "{QarnServer} Run", "{QarnServer} Starting I/O"};
    // Walks the log once and moves on only when the next expected message turns up, so other
    // records may lie in between. Reaching 4 means that all four came in this order; a swapped
    // pair would leave the counter short.
    size_t at = 0;
    for (const auto& m : messages) {
        if (at < order.size() && m == order[at]) {
            ++at;
        }
    }
    EXPECT_EQ(at, order.size());
    // The console gets the same records.
    EXPECT_NE(daemon.console().find("{QarnServer} Bye..."), std::string::npos);
}

TEST(DaemonLifecycle, MakesTheSocketFolderAndLetsThePeerCheckDecide)
{
    DaemonProcess daemon;
    // The socket lies two folder levels below the test's directory, so the daemon has to create
    // both run and run/qarn.
    const std::string socket = daemon.dir() + "/run/qarn/daemon.sock";
    ASSERT_TRUE(daemon.start({"--socket", socket})); // the later --socket wins over the helper's own
    struct stat st
    {
    };
    ASSERT_EQ(::stat((daemon.dir() + "/run/qarn").c_str(), &st), 0);
    // The mask 07777 includes the set-id and sticky bits, so 0755 also demands that none of these
    // is set.
    EXPECT_EQ(st.st_mode & 07777, 0755u);
    // Holds only when the daemon runs as root, which this test therefore needs.
    EXPECT_EQ(st.st_uid, 0u);
    ASSERT_EQ(::stat(socket.c_str(), &st), 0);
    EXPECT_TRUE(S_ISSOCK(st.st_mode));
    // With 0666 the file mode turns no local user away; who gets served is settled after the
    // connection is made.
    EXPECT_EQ(st.st_mode & 0777, 0666u);

    // A connect alone could succeed while still queued in the kernel. An answer to VERSION shows
    // that the daemon accepted this client and serves it.
    LinkClient client(socket);
    client.sendRaw("VERSION\n");
    EXPECT_TRUE(client.next());
}

// The second daemon has to notice the first one before it does any start-up work, since that work
// acts on state that both would share.
TEST(DaemonLifecycle, ASecondDaemonOnTheSameSocketFolderEndsTouchingNothing)
{
    DaemonProcess first;
    ASSERT_TRUE(first.start());
    // The second one's start-up tear-down would end the first one's WireGuard tunnel.
    DaemonProcess second;
    const std::string marker = second.dir() + "/wgward-ran";
    std::filesystem::create_directories(second.programDir() + "/vpn-controller/wgward");
    QarnTest::writeScript(second.programDir() + "/vpn-controller/wgward/wgward", "touch " + marker);
    // Uses launch with waitForExit, because this daemon is expected to end by itself with status 1
    // and not to come up.
    second.launch({"--socket", first.socketPath()});
    EXPECT_EQ(second.waitForExit(), 1);
    EXPECT_NE(second.logText().find("{QarnServer} Another daemon is running"), std::string::npos);
    // The refusal has to come before the session is set up, not after it.
    EXPECT_EQ(second.logText().find("Run session"), std::string::npos);
    EXPECT_FALSE(fs::exists(marker));
    LinkClient client(first.socketPath());
    client.sendRaw("VERSION\n");
    EXPECT_TRUE(client.next()) << "the first daemon still serves";
}

TEST(DaemonLifecycle, InstallerDataIsWrittenOnRequestOneWithoutFollowingALink)
{
    DaemonProcess daemon;
    const std::string data = daemon.dir() + "/installer.dat";
    ASSERT_TRUE(daemon.start({"--installer-data", data}));
    LinkClient client(daemon.socketPath());
    // The ids 10 and 21 both contain the digit 1, so a comparison by prefix or by substring would
    // write the file too early.
    client.sendCmd("10,updates nothing");
    client.sendCmd("21,updates nothing");
    // Each next() takes one frame. Only with both ACKs in hand does the missing file say
    // something: the commands had been taken by then.
    ASSERT_TRUE(client.next() && client.next()); // the two ACKs
    EXPECT_FALSE(fs::exists(data));

    // The id alone triggers the writing; the command itself runs no script.
    client.sendCmd("1,updates nothing");
    ASSERT_TRUE(client.next());
    const std::string bytes = QarnTest::readFile(data);
    // The pieces make 24 + 8 + 8 + 8 = 48 bytes. Those with zero bytes need the explicit length,
    // because a std::string built from a bare literal would end at the first NUL.
    const std::string expected = std::string(24, '\0') + std::string("\x20\0\0\0\0\0\0\0", 8) +
                                 std::string("\x34\x32\x02\x12\0\0\0\0", 8) +
                                 std::string("\xF8\x68\xD6\x99\x1C\x0A\x63\xC2", 8);
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(bytes.size(), Qarnet::Daemon::SessionIPC::kInstallerDataSize);
    daemon.stop();
    EXPECT_NE(daemon.logText().find("File is not exists: " + data), std::string::npos);
}

TEST(DaemonLifecycle, InstallerDataNeverGoesThroughALink)
{
    DaemonProcess daemon;
    const std::string data = daemon.dir() + "/installer.dat";
    const std::string victim = daemon.dir() + "/victim";
    // The temporary stream is destroyed at the end of the statement, so the content is on file and
    // closed before the daemon starts.
    std::ofstream(victim) << "precious";
    fs::create_symlink(victim, data);
    ASSERT_TRUE(daemon.start({"--installer-data", data}));
    LinkClient client(daemon.socketPath());
    // Request 1 is the one that makes the daemon write the installer data, so this is the moment
    // when it meets the link.
    client.sendCmd("1,updates nothing");
    ASSERT_TRUE(client.next());
    // Only the link's target is checked; what becomes of the link itself is left open.
    EXPECT_EQ(QarnTest::readFile(victim), "precious");
}

TEST(DaemonLifecycle, ABurstOf200UpdateChecksGivesEachOneStartedAndOneFinished)
{
    DaemonProcess daemon;
    QarnTest::writeScript(daemon.dir() + "/update.sh", "exit 0");
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
    LinkClient client(daemon.socketPath());
    // All requests go out in a single send, so the daemon finds many lines in one read and has
    // many short-lived children ending close together. Losing one exit notice would leave a
    // FINISHED missing.
    std::string burst;
    for (int id = 1; id <= 200; ++id) {
        burst += "CMD " + std::to_string(id) + ",updates check\n";
    }
    ASSERT_TRUE(client.sendRaw(burst));
    // Two replies for each of 200 requests, with 30 s for all of them together.
    const auto lines = client.replies(400, std::chrono::seconds(30));
    ASSERT_EQ(lines.size(), 400u);
    std::map<std::string, std::vector<std::string>> byId;
    // Replies to different requests may interleave, so they are grouped by id while the order
    // within an id is kept. "17,updates::STARTED::status::0" is stored under "17" as
    // "updates::STARTED::status::0".
    for (const auto& line : lines) {
        const auto comma = line.find(',');
        byId[line.substr(0, comma)].push_back(line.substr(comma + 1));
    }
    ASSERT_EQ(byId.size(), 200u);
    for (const auto& [id, states] : byId) {
        EXPECT_EQ(states,
                  (std::vector<std::string>{"updates::STARTED::status::0", "updates::FINISHED::status::0"}))
            << id;
    }
    // Nothing more comes.
    EXPECT_TRUE(client.replies(1, std::chrono::milliseconds(200)).empty());
}

// Requests 1 and 2 must stay without replies: any reply to them would be among the first two read
// and break the comparison. The 3 in FINISHED is the script's exit status, while STARTED carries 0
// for a successful launch.
TEST(DaemonLifecycle, UpdatesRunsTheScriptOnlyForCheckAndPassesItsStatus)
{
    DaemonProcess daemon;
    QarnTest::writeScript(daemon.dir() + "/update.sh", "exit 3");
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
    LinkClient client(daemon.socketPath());
    client.sendCmd("1,updates");
    client.sendCmd("2,updates later");
    client.sendCmd("3,updates check");
    EXPECT_EQ(client.replies(2),
              (std::vector<std::string>{"3,updates::STARTED::status::0", "3,updates::FINISHED::status::3"}));
}

TEST(DaemonLifecycle, LogoffRunsSignoutFromTheProgramFolderOneAtATime)
{
    DaemonProcess daemon;
    const std::string gate = daemon.dir() + "/gate";
    // The script waits for the gate file, which lets the test decide when it ends. The 500 rounds
    // of 10 ms limit this to roughly 5 s, so it ends by itself even if the test fails before
    // opening the gate.
    QarnTest::writeScript(daemon.programDir() + "/signout.sh",
                          "i=0; while [ ! -e " + gate +
                              " ] && [ $i -lt 500 ]; do sleep 0.01; i=$((i+1)); done; exit 4");
    ASSERT_TRUE(daemon.start());
    LinkClient client(daemon.socketPath());
    client.sendCmd("1,logoff");
    ASSERT_EQ(client.replies(1), std::vector<std::string>{"1,logoff::STARTED::status::0"});
    client.sendCmd("2,logoff"); // refused while the first runs
    // The gate may open only after the refusal is in the log. Otherwise the first script could be
    // over before request 2 is handled, and that request would then run normally.
    ASSERT_TRUE(QarnTest::waitFor([&]() {
        return daemon.logText().find("{Logoff} Cannot Logoff because another process is active") !=
               std::string::npos;
    }));
    // Creating the empty file opens the gate.
    std::ofstream(gate) << "";
    EXPECT_EQ(client.replies(1), std::vector<std::string>{"1,logoff::FINISHED::status::4"});
    // The refused request gets neither STARTED nor FINISHED, so a client must not wait for them.
    EXPECT_TRUE(client.replies(1, std::chrono::milliseconds(300)).empty());
}

TEST(DaemonLifecycle, LogoffHandsTheScriptTheRequestersUidAlone)
{
    DaemonProcess daemon;
    const std::string seen = daemon.dir() + "/seen";
    // The form ${VAR-unset} gives "unset" only if the variable does not exist. An empty value
    // would show up as empty, so the two cases can be told apart.
    QarnTest::writeScript(daemon.programDir() + "/signout.sh",
                          "echo \"logoff ${QARN_REQUESTER_UID-unset}\" >> " + seen);
    QarnTest::writeScript(daemon.dir() + "/update.sh",
                          "echo \"updates ${QARN_REQUESTER_UID-unset}\" >> " + seen);
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
    const uid_t user = 65534;
    // The uid belongs to the connecting process, so a child process has to give up root and make
    // the connection itself.
    const pid_t pid = ::fork();
    if (pid == 0) {
        // The group goes first, because after setuid the process no longer has the right to change
        // it.
        if (::setgid(user) != 0 || ::setuid(user) != 0) {
            ::_exit(2);
        }
        // From here the child leaves only through _exit, which skips destructors. The child's copy
        // of the daemon object is thus not torn down while the parent still uses the daemon.
        LinkClient client(daemon.socketPath());
        client.sendCmd("1,logoff");
        ::_exit(client.next() ? 0 : 3); // its ACK: the line was taken
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Waits for the logoff line before asking for the update, as the two scripts append to one
    // file and the order of the lines is compared below.
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !QarnTest::readFile(seen).empty(); }));
    LinkClient client(daemon.socketPath());
    client.sendCmd("2,updates check");
    // The second reply is FINISHED, so the update script has ended and its line is in the file.
    ASSERT_EQ(client.replies(2).size(), 2u);
    EXPECT_EQ(QarnTest::readFile(seen), "logoff 65534\nupdates unset\n");
    EXPECT_NE(daemon.logText().find("{Logoff} Log off the session of uid 65534"), std::string::npos);
}

// 127 is the status a shell gives for a command it cannot find. STARTED already carries it, and
// FINISHED still follows, so a client waiting for the end of its request is not left hanging.
TEST(DaemonLifecycle, AMissingScriptStillReleasesTheClientWith127)
{
    DaemonProcess daemon; // no signout.sh in the program folder
    ASSERT_TRUE(daemon.start({"--update-script", daemon.dir() + "/missing.sh"}));
    LinkClient client(daemon.socketPath());
    client.sendCmd("1,logoff");
    client.sendCmd("2,updates check");
    EXPECT_EQ(client.replies(4), (std::vector<std::string>{
                                     "1,logoff::STARTED::status::127", "1,logoff::FINISHED::status::127",
                                     "2,updates::STARTED::status::127", "2,updates::FINISHED::status::127"}));
}

TEST(DaemonLifecycle, CleanerRecordsAfterACleanLandInANewLogFile)
{
    DaemonProcess daemon;
    // Stands for a client's log folder; the file in it shows when the cleaner has done its work.
    const std::string gui = daemon.dir() + "/gui";
    fs::create_directories(gui);
    std::ofstream(gui + "/client.log") << "x";
    ASSERT_TRUE(daemon.start());
    LinkClient client(daemon.socketPath());
    client.sendCmd("1,cleaner \"" + gui + "\"");
    // Request 2 goes out only once the file has gone, so its record is written after the cleaner
    // has been at work.
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !fs::exists(gui + "/client.log"); }));
    client.sendCmd("2,updates nothing");
    ASSERT_TRUE(QarnTest::waitFor(
        [&]() { return daemon.logText().find("New command: '2,updates nothing'") != std::string::npos; }));
}

} // namespace
