// The cleaner: which files go, which stay, no following of a linked folder, a new daemon log after.
#include "qarn-daemon/command.h"
#include "qarn-daemon/commands.h"
#include "qarn-daemon/daemonoptions.h"
#include "qarn-daemon/log.h"
#include "support/daemonprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

using namespace Qarnet::Daemon;
namespace fs = std::filesystem;

namespace {

// Drives the daemon's cleaner command against real files and checks on disk what is left. The
// fixture builds a throwaway directory for one test, points the daemon's options at a log folder
// in it, writes a first record and adds a second folder that plays the client's. run() then takes
// the command through the normal lookup and execution, and the tests compare files before and
// after. The options must be in place before the log is initialized, since the log folder comes
// from them.
class Cleaner : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qarn-cleaner-test.XXXXXX";
        dir = ::mkdtemp(pattern);
        DaemonOptions options;
        options.logDir = dir + "/daemon-log";
        DaemonOptions::setCurrent(options);
        Log::initialize();
        Log::infoMsg("Test", "first record");
        gui = dir + "/gui logs";
        fs::create_directories(gui);
        // run() sends the same id, 5, every time, so the remembered id is cleared here and again
        // before a second run within one test.
        Command::resetLastMessageId();
    }
    void TearDown() override { fs::remove_all(dir); }

    void touch(const std::string& path) { std::ofstream(path) << "x\n"; }
    bool run(const std::string& folder, std::uint32_t uid = 0, bool fromDaemon = false)
    {
        // The quotes keep a folder with a blank, such as "gui logs", in one argument. A lookup
        // that finds nothing gives false as well, so the tests rely on the files and not on this
        // result.
        std::unique_ptr<Command> command(
            Commands::findCommand(Request{"5,cleaner \"" + folder + "\"", uid, fromDaemon, 1}));
        return command && command->run(nullptr);
    }
    std::vector<std::string> daemonLogs()
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(Log::path())) {
            names.push_back(e.path().string());
        }
        return names;
    }

    std::string dir;
    std::string gui;
};

TEST_F(Cleaner, DeletesLogFilesOfBothFoldersAndKeepsTheRest)
{
    for (const char* name : {"a.log", "b.log.err", "c.log_internal", "x.log.old", "notes.txt"}) {
        touch(gui + "/" + name);
    }
    // A folder named like a log, with a log inside it, shows both that folders stay and that the
    // cleaner does not descend.
    fs::create_directories(gui + "/y.log");
    touch(gui + "/y.log/inner.log");
    touch(dir + "/outside.txt");
    fs::create_symlink(dir + "/outside.txt", gui + "/link.log");
    touch(Log::path() + "/dnsward.log");
    const auto before = daemonLogs();

    EXPECT_FALSE(run(gui)); // the cleaner never replies

    for (const char* gone : {"a.log", "b.log.err", "c.log_internal", "link.log"}) {
        // symlink_status looks at the link itself; a plain exists() would take a link left behind
        // with its target gone for a deleted one.
        EXPECT_FALSE(fs::exists(fs::symlink_status(gui + "/" + gone))) << gone;
    }
    for (const char* kept : {"x.log.old", "notes.txt", "y.log", "y.log/inner.log"}) {
        EXPECT_TRUE(fs::exists(gui + "/" + kept)) << kept;
    }
    EXPECT_TRUE(fs::exists(dir + "/outside.txt")) << "a link's target is not deleted";
    EXPECT_FALSE(fs::exists(Log::path() + "/dnsward.log"));
    for (const auto& old : before) {
        EXPECT_FALSE(fs::exists(old)) << "the daemon's own log goes too: " << old;
    }

    // Later records land in a new file, not in the deleted one.
    Log::infoMsg("Test", "after the clean");
    Log::flush();
    const auto after = daemonLogs();
    ASSERT_EQ(after.size(), 1u);
    EXPECT_NE(QarnTest::readFile(after[0]).find("{Test} after the clean"), std::string::npos);
}

TEST_F(Cleaner, DoesNotFollowALinkedFolder)
{
    const std::string real = dir + "/real";
    fs::create_directories(real);
    touch(real + "/keep.log");
    fs::create_directory_symlink(real, dir + "/linked");
    run(dir + "/linked");
    EXPECT_TRUE(fs::exists(real + "/keep.log"));
}

TEST_F(Cleaner, CleansAClientFolderOnlyWhenTheClientOwnsIt)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to hand the folder to another user";
    }
    touch(gui + "/a.log");
    run(gui, 4242); // the folder is root's, the peer is user 4242
    EXPECT_TRUE(fs::exists(gui + "/a.log"));

    // The request stays the same and just the owner changes, so the different outcome comes from
    // the ownership.
    ASSERT_EQ(::chown(gui.c_str(), 4242, 4242), 0);
    Command::resetLastMessageId();
    run(gui, 4242);
    EXPECT_FALSE(fs::exists(gui + "/a.log"));
}

TEST_F(Cleaner, AMissingFolderCleansOnlyTheDaemonLog)
{
    touch(Log::path() + "/wg-qarn-controller.log");
    run(dir + "/does-not-exist");
    EXPECT_FALSE(fs::exists(Log::path() + "/wg-qarn-controller.log"));
}

} // namespace
