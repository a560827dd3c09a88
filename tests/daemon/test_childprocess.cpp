// Watched children: one STARTED then one FINISHED each, exit codes, launch failures, a clean start.
#include "logcapture.h"
#include "qarn-daemon/childenvironment.h"
#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/command.h"
#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/sessionlist.h"
#include "support/daemonprocess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <thread>

using namespace Qarnet::Daemon;

namespace {

// Starts real programs through ChildProcess and checks the replies, log records and process state
// that follow. The fixture runs the exit watch on two io threads while the test thread scans the
// process list, so both compete to notice an exit. A TestCommand gives a child its id and name,
// which come back in the reply lines. After a launch, finish() scans until the name has no record
// and then takes the replies. The pump itself is not run here, so replies stay in its queue until
// they are taken.
class TestCommand : public Command
{
public:
    explicit TestCommand(std::uint64_t id, const std::string& name = "test") : Command(id, name)
    {
        m_name = name;
        // Both names are set alike, so the name given to finish() is also the one in the reply
        // lines.
        m_replyName = name;
        m_valid = true;
    }
    bool run(Session*) override { return false; }
};

class Children : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ChildProcess::watchExits(ioc); // the exit hook races the scans, as in the daemon
        for (int i = 0; i < 2; ++i) {
            threads.emplace_back([this]() { ioc.run(); });
        }
    }
    void TearDown() override { stopExitHook(); }
    // May run twice, as in the test that stops the hook early and then reaches TearDown: the
    // cleared list leaves nothing to join a second time.
    void stopExitHook()
    {
        // The work guard keeps run() from returning by itself, so a join without this stop would
        // hang.
        ioc.stop();
        for (auto& t : threads) {
            t.join();
        }
        threads.clear();
    }
    // Scans like the pump until no record of that name is left, and gives the queued replies.
    std::vector<std::string> finish(const std::string& name)
    {
        // The outcome of the wait is not passed on, so callers learn of a record that is still
        // there only from the replies.
        QarnTest::waitFor([&]() {
            ChildProcess::checkProcessList(false);
            return !ChildProcess::processExists(name);
        });
        // Takes the whole queue, replies of other names included, so the next call starts from an
        // empty one.
        const auto replies = pump.takeReplies();
        return {replies.begin(), replies.end()};
    }

    boost::asio::io_context ioc;
    // Without it run() could return as soon as no handler is pending, and the threads would end
    // early.
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work{ioc.get_executor()};
    std::vector<std::thread> threads;
    SessionList sessions;
    CommandThread pump{ioc, sessions};
};

TEST_F(Children, AChildEndingAtOnceGivesOneStartedThenOneFinished)
{
    // A program this short can end while its launch is still being recorded. Many runs give the
    // exit watch and the scan the chance to meet at different moments.
    for (std::uint64_t id = 1; id <= 300; ++id) {
        // After a successful launch the test leaves the command to ChildProcess; when the launch
        // fails, the caller still holds it, as the missing-program test does.
        auto* command = new TestCommand(id);
        ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/true"}, command, nullptr));
        const auto replies = finish("test");
        const auto prefix = std::to_string(id) + ",test::";
        // Comparing the whole list also catches a doubled or swapped line. For id 7 it must be
        // 7,test::STARTED::status::0 and then 7,test::FINISHED::status::0.
        ASSERT_EQ(replies, (std::vector<std::string>{prefix + "STARTED::status::0", prefix + "FINISHED::status::0"}))
            << "run " << id;
    }
}

TEST_F(Children, ExitStatusAndSignalBecomeTheCode)
{
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sh", "-c", "exit 3"}, new TestCommand(1), nullptr));
    EXPECT_EQ(finish("test").back(), "1,test::FINISHED::status::3");

    // The shell kills itself, since $$ is its own pid. A signal is reported by its bare number, so
    // SIGKILL gives 9 and not the 137 a shell would show.
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sh", "-c", "kill -KILL $$"}, new TestCommand(2), nullptr));
    EXPECT_EQ(finish("test").back(), "2,test::FINISHED::status::9");
}

TEST_F(Children, TerminateByNameKillsTheChildrenOfThatCommand)
{
    QarnTest::LogCapture log;
    // With no match the result is false, yet the attempt is still logged.
    EXPECT_FALSE(ChildProcess::terminateProcessByName("nothing"));
    EXPECT_TRUE(log.has("info: {ChildProcess} Terminate process by name: 'nothing'"));

    // Both children run the same program, so only the command name can tell them apart.
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sleep", "30"}, new TestCommand(1, "sleeper"), nullptr));
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sleep", "30"}, new TestCommand(2, "other"), nullptr));
    EXPECT_TRUE(ChildProcess::terminateProcessByName("sleeper"));
    const auto replies = finish("sleeper");
    EXPECT_EQ(replies.back(), "1,sleeper::FINISHED::status::9");
    EXPECT_TRUE(ChildProcess::processExists("other"));
    // Ends the second sleep too, which would otherwise run on for 30 seconds.
    EXPECT_TRUE(ChildProcess::terminateProcessByName("other"));
    finish("other");
}

TEST_F(Children, AMissingProgramGivesStatus127AndNoRecord)
{
    QarnTest::LogCapture log;
    // The failed launch does not take the command over, so the test keeps it and can use it again
    // below.
    auto command = std::make_unique<TestCommand>(5);
    EXPECT_FALSE(ChildProcess::runChildProcess({"/no/such/program"}, command.get(), nullptr));
    EXPECT_FALSE(ChildProcess::processExists("test"));
    const auto replies = pump.takeReplies();
    // Even a failed launch sends the pair, so a client waiting for FINISHED is not left waiting.
    // 127 is also the shell's code for a command not found.
    EXPECT_EQ(std::vector<std::string>(replies.begin(), replies.end()),
              (std::vector<std::string>{"5,test::STARTED::status::127", "5,test::FINISHED::status::127"}));
    EXPECT_FALSE(log.matching("Cannot launch '/no/such/program'").empty());

    // An empty list is refused before any launch, and says nothing.
    EXPECT_FALSE(ChildProcess::runChildProcess({}, command.get(), nullptr));
    EXPECT_TRUE(pump.takeReplies().empty());
}

TEST_F(Children, AChildThatCannotBeAskedAboutIsLoggedAndItsRecordFinishes)
{
    stopExitHook(); // nothing else may reap the child in between
    QarnTest::LogCapture log;
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sleep", "30"}, new TestCommand(4), nullptr));
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !log.matching("Child process is running").empty(); }));
    const std::string running = log.matching("Child process is running").front();
    // The pid is the last word of the log line, so the text after the last space is the number.
    const pid_t pid = std::stoi(running.substr(running.rfind(' ') + 1));
    // Reaped behind the watcher's back: asking about it now fails.
    ::kill(pid, SIGKILL);
    int status = 0;
    // Getting the pid back proves that this call reaped the child; any later wait for it fails.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    const auto replies = finish("test");
    ASSERT_FALSE(replies.empty());
    // The real status is lost, so -1 stands in for it. The record still has to go, or
    // processExists() would stay true for this name.
    EXPECT_EQ(replies.back(), "4,test::FINISHED::status::-1");
    EXPECT_FALSE(log.matching("Cannot get the state of pid " + std::to_string(pid)).empty());
}

// Gives the text after "field:" in /proc/<pid>/status, with its leading tab, which is why the
// expected values below begin with \t. An absent field or an unreadable file gives an empty
// string.
std::string statusField(pid_t pid, const std::string& field)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return line.substr(field.size() + 1);
        }
    }
    return {};
}

TEST_F(Children, AChildStartsWithDefaultSignalsAnEmptyMaskAndOnlyThreeDescriptors)
{
    // Things a child must not inherit: a descriptor without close-on-exec, a blocked and an
    // ignored signal.
    const int leaked = ::open("/dev/null", O_RDONLY);
    // Being 3 or more, it cannot pass for one of the standard descriptors that the child may have.
    ASSERT_GE(leaked, 3);
    sigset_t block, previous;
    sigemptyset(&block);
    sigaddset(&block, SIGUSR1);
    // A new process takes over the mask of the thread that starts it, and ignored signals stay
    // ignored across exec. Both settings would therefore reach the child unless the launch resets
    // them.
    pthread_sigmask(SIG_BLOCK, &block, &previous);
    auto oldUsr2 = std::signal(SIGUSR2, SIG_IGN);

    QarnTest::LogCapture log;
    ASSERT_TRUE(ChildProcess::runChildProcess({"/bin/sleep", "30"}, new TestCommand(1), nullptr));
    ASSERT_TRUE(QarnTest::waitFor([&]() { return !log.matching("Child process is running").empty(); }));
    const std::string running = log.matching("Child process is running").front();
    const pid_t pid = std::stoi(running.substr(running.rfind(' ') + 1));

    // Just after exec the dynamic loader and the locale set-up of the program hold a descriptor
    // of their own for a moment; an inherited one stays.
    const std::vector<std::string> standard{"0", "1", "2"};
    std::vector<std::string> fds;
    QarnTest::waitFor([&]() {
        fds.clear();
        for (const auto& e : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
            fds.push_back(e.path().filename().string());
        }
        // A directory listing has no fixed order, and the comparison needs one.
        std::sort(fds.begin(), fds.end());
        return fds == standard;
    }, std::chrono::seconds(2));
    // Compared again outside the wait, so that a failure prints the descriptors found.
    EXPECT_EQ(fds, standard);
    EXPECT_EQ(statusField(pid, "SigBlk"), "\t0000000000000000");
    EXPECT_EQ(statusField(pid, "SigIgn"), "\t0000000000000000");

    ChildProcess::terminateProcessByName("test");
    finish("test");
    ::close(leaked);
    // The mask and the handler belong to this test program, so later tests would run with them if
    // they were not put back.
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    std::signal(SIGUSR2, oldUsr2);
}

// Walks the numeric entries of /proc and picks those in state Z whose parent is this process:
// children that have ended but were not waited for.
std::vector<pid_t> zombieChildren()
{
    std::vector<pid_t> zombies;
    for (const auto& e : std::filesystem::directory_iterator("/proc")) {
        const std::string name = e.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) {
            continue;
        }
        const std::string stat = QarnTest::readFile(e.path().string() + "/stat");
        // The program name stands in parentheses and may itself hold blanks or a ')', so parsing
        // starts after the last one. From "42 (a) b) Z 7" it reads state Z and parent 7.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) {
            continue;
        }
        char state = 0;
        int ppid = 0;
        if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &ppid) == 2 && ppid == ::getpid() &&
            state == 'Z') {
            zombies.push_back(std::stoi(name));
        }
    }
    return zombies;
}

TEST_F(Children, DetachedAndWaitedChildrenLeaveNoZombieAndNoRecord)
{
    const std::string marker = "/tmp/qarn-wait-test-" + std::to_string(::getpid());
    // The 0.2 second delay makes an early return show, since the marker would not exist yet.
    EXPECT_TRUE(ChildProcess::runAndWait({"/bin/sh", "-c", "sleep 0.2; touch " + marker}));
    EXPECT_TRUE(std::filesystem::exists(marker)); // it had ended when runAndWait returned
    std::filesystem::remove(marker);

    for (int i = 0; i < 20; ++i) {
        EXPECT_TRUE(ChildProcess::runChildProcessDetached({"/bin/true"}));
    }
    EXPECT_FALSE(ChildProcess::runChildProcessDetached({"/no/such/program"}));
    // Nothing reports the end of a detached child, so this gives the last ones time to end and be
    // reaped before the count.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(zombieChildren().empty());
    EXPECT_TRUE(pump.takeReplies().empty());

    QarnTest::LogCapture log;
    ChildProcess::checkProcessList(true);
    EXPECT_TRUE(log.has("info: {ChildProcess} No running processes"));
}

// The events key reaches the children in an environment of their own; the daemon's is never
// changed, since another thread may read it at any time.
TEST_F(Children, TheEventsKeyReachesEveryLaterChildButNeverTheDaemonsOwnEnvironment)
{
    const char* own = std::getenv(ChildEnvironment::kEventKeyVariable);
    // Copied at once, because the pointer from getenv may not outlast a change. The "-unset-" text
    // keeps an unset variable apart from an empty one.
    const std::string ownBefore = own ? own : "-unset-";
    const std::string out = "/tmp/qarn-env-test-" + std::to_string(::getpid());
    const auto childSees = [&]() {
        // In the shell, ${NAME-word} gives word only when NAME is unset, so an empty key prints
        // nothing while a missing one prints -unset-. HOME is printed too, to show that the rest
        // of the environment still arrives: key K1 gives "K1|" and then the home path.
        EXPECT_TRUE(ChildProcess::runAndWait(
            {"/bin/sh", "-c", "printf '%s|%s' \"${QARN_EVENT_KEY--unset-}\" \"$HOME\" > " + out}));
        const std::string seen = QarnTest::readFile(out);
        std::filesystem::remove(out);
        return seen;
    };
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";

    ChildEnvironment::setEventKey("K1");
    EXPECT_EQ(childSees(), "K1|" + home) << "the key joins the daemon's environment at start";
    ChildEnvironment::setEventKey("K2");
    EXPECT_EQ(childSees(), "K2|" + home);
    ChildEnvironment::setEventKey(""); // a set without a key empties it
    EXPECT_EQ(childSees(), "|" + home);

    own = std::getenv(ChildEnvironment::kEventKeyVariable);
    EXPECT_EQ(own ? own : "-unset-", ownBefore);
}

} // namespace
