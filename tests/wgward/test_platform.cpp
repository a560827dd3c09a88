// The Linux layer beneath wgward: the children's PATH, their status lines, the private working
// copy and the process list by executable.
#include "linux/qarnplatform.h"
#include "support/scratchdir.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using wgward::QarnPlatform;

// Runs the platform functions against the real system: PATH and wait status strings, a thread's
// name, files in a scratch folder, and live child processes. Children are started with posix_spawn
// and this process's environment. They reach their final state in their own time, so the tests
// poll for it with a bound instead of expecting it at once.
extern char** environ;

namespace {

TEST(Platform, ChildrenSearchTheProgramDirectoryFirst)
{
    EXPECT_EQ(QarnPlatform::env_path("/usr/bin:/bin", "/opt/QARN"), "/opt/QARN:/usr/bin:/bin");
    // Without PATH: absolute folders only, never one relative to the working directory.
    EXPECT_EQ(QarnPlatform::env_path(nullptr, "/opt/QARN"), "/opt/QARN:/usr/local/bin:/usr/bin:/usr/sbin");
}

TEST(Platform, CompletionStatusLines)
{
    // The inputs are raw wait statuses: the exit code sits in the second byte, the signal in the
    // low seven bits, and 0x80 marks a core dump. So 1 << 8 = 256 is exit code 1, and 11 | 0x80 =
    // 139 is SIGSEGV with a dump.
    EXPECT_EQ(QarnPlatform::completionStatus(0), "exit status: 0");
    EXPECT_EQ(QarnPlatform::completionStatus(1 << 8), "exit status: 1");
    EXPECT_EQ(QarnPlatform::completionStatus(SIGKILL), "signal: 9 (SIGKILL)");
    EXPECT_EQ(QarnPlatform::completionStatus(SIGSEGV | 0x80), "signal: 11 (SIGSEGV) (core dumped)");
}

TEST(Platform, ALongThreadNameIsCutToWhatTheKernelKeeps)
{
    std::string name;
    // The name is set on a short-lived thread, so the test runner's own thread keeps its name.
    std::thread([&] {
        QarnPlatform::set_thread_name("NETIF statistics thread");
        char buffer[64] = {};
        ::pthread_getname_np(::pthread_self(), buffer, sizeof buffer);
        name = buffer;
    }).join();
    // Linux keeps 16 bytes with the terminating null, which leaves 15 characters.
    // pthread_setname_np refuses a longer name rather than cutting it, so the cut has to come
    // first.
    EXPECT_EQ(name, "NETIF statistic");
}

TEST(Platform, WorkingCopyIsOwnerOnlyAndNeverWrittenThroughALink)
{
    QarnTest::ScratchDir dir;
    std::ofstream(dir.path("qarn.conf")) << "[Interface]\nPrivateKey = secret\n";
    ::umask(022);
    QarnPlatform::copyPrivately(dir.path("qarn.conf"), dir.path("copy.conf"));
    struct stat info
    {
    };
    ASSERT_EQ(::stat(dir.path("copy.conf").c_str(), &info), 0);
    // Under the umask 022 set above, a file created the usual way would be 0644; 0600 shows that
    // the copy restricts its own mode.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    std::stringstream copied;
    copied << std::ifstream(dir.path("copy.conf")).rdbuf();
    EXPECT_EQ(copied.str(), "[Interface]\nPrivateKey = secret\n");

    std::ofstream(dir.path("victim")) << "untouched";
    // The destination is now a link to an existing file. Following it would overwrite that file,
    // so the copy must throw and leave the target's content as it was.
    ASSERT_EQ(::symlink(dir.path("victim").c_str(), dir.path("link.conf").c_str()), 0);
    EXPECT_THROW(QarnPlatform::copyPrivately(dir.path("qarn.conf"), dir.path("link.conf")), std::exception);
    std::stringstream victim;
    victim << std::ifstream(dir.path("victim")).rdbuf();
    EXPECT_EQ(victim.str(), "untouched");

    EXPECT_THROW(QarnPlatform::copyPrivately(dir.path("missing.conf"), dir.path("other.conf")),
                 std::exception);
}

// A child whose command line says "wgward" but whose executable is sleep.
struct NamedSleeper
{
    NamedSleeper()
    {
        const char* argv[] = {"wgward", "30", nullptr};
        // argv[0] is free text and need not match the program started, which gives the mismatch
        // the test needs. posix_spawn returns an error number on failure, and pid is then set to 0
        // to mean that there is no child.
        if (posix_spawn(&pid, "/usr/bin/sleep", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            pid = 0;
    }
    ~NamedSleeper()
    {
        // Never kill(0): that would end the whole process group, the test runner with it.
        if (pid <= 0)
            return;
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    pid_t pid = 0;
};

TEST(Platform, ProcessesAreFoundByExecutableNotByName)
{
    NamedSleeper sleeper;
    ASSERT_GT(sleeper.pid, 0);
    // The test binary itself is the executable to look for: its own process must be listed, and
    // the sleeper must not, whatever its command line says.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const auto ours = QarnPlatform::processesOf(self);
    EXPECT_NE(std::find(ours.begin(), ours.end(), static_cast<unsigned>(::getpid())), ours.end());
    EXPECT_EQ(std::find(ours.begin(), ours.end(), static_cast<unsigned>(sleeper.pid)), ours.end());

    // The kernel reports an executable by its resolved path, so links in /usr/bin/sleep are
    // followed before the comparison.
    const std::string sleep = std::filesystem::canonical("/usr/bin/sleep").string();
    bool found = false;
    // The child may still be exec'ing; bounded wait.
    for (int i = 0; i < 50 && !found; ++i) {
        const auto sleepers = QarnPlatform::processesOf(sleep);
        found =
            std::find(sleepers.begin(), sleepers.end(), static_cast<unsigned>(sleeper.pid)) != sleepers.end();
        if (!found)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(found);
}

// Tells a live process from one that is gone or only waits to be reaped: a killed process keeps
// its /proc entry as a zombie (Z) until its parent collects it.
bool running(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // The command name stands in parentheses and may itself contain a parenthesis, so the last one
    // is the anchor. In "42 (a) b) S 1" it is the one after b, and two characters on is the state,
    // "S".
    const auto state = text.substr(text.rfind(')') + 2, 1);
    return state != "Z" && state != "X";
}

TEST(Platform, KillingATreeLeavesNoDescendantRunning)
{
    // A shell whose child would outlive it: killing the shell alone leaves the sleeper behind.
    QarnTest::ScratchDir dir;
    const std::string marker = dir.path("grandchild");
    // exec keeps the process id, so the number the inner shell writes is the sleeper's. The rename
    // makes the marker appear only once it is complete, and wait keeps the outer shell alive as
    // the parent.
    const std::string script =
        "bash -c 'echo $$ > " + marker + ".tmp; mv " + marker + ".tmp " + marker + "; exec sleep 30' & wait";
    const char* argv[] = {"bash", "-c", script.c_str(), nullptr};
    pid_t shell = 0;
    ASSERT_EQ(posix_spawn(&shell, "/usr/bin/bash", nullptr, nullptr, const_cast<char**>(argv), environ), 0);
    pid_t grandchild = 0;
    // Up to 250 tries 20 ms apart, about five seconds; grandchild stays 0 while the marker does
    // not exist.
    for (int i = 0; i < 250 && !grandchild; ++i) {
        std::ifstream(marker) >> grandchild;
        if (!grandchild)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_GT(grandchild, 0);

    // The callback is expected for the root alone and does the killing there; ending the
    // descendants is left to killProcessTrees.
    std::vector<unsigned> rootsKilled;
    const bool gone = QarnPlatform::killProcessTrees({static_cast<unsigned>(shell)}, [&](unsigned id) {
        rootsKilled.push_back(id);
        ::kill(static_cast<pid_t>(id), SIGKILL);
    });
    EXPECT_TRUE(gone);
    EXPECT_EQ(rootsKilled, std::vector<unsigned>{static_cast<unsigned>(shell)});
    int status = 0;
    // The shell is this process's child and has not been reaped yet, so killProcessTrees must
    // count a zombie as gone and leave the waiting to its caller.
    ASSERT_EQ(::waitpid(shell, &status, 0), shell);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    EXPECT_FALSE(running(grandchild)) << "the shell's child outlived the tree kill";
    // Cleans up after a failed check, so that the sleeper does not linger for its 30 seconds.
    if (running(grandchild))
        ::kill(grandchild, SIGKILL);
}

} // namespace
