// The daemon log: record format, the info filter, file names, rotation and the ten-file limit.
#include "qarn-daemon/daemonoptions.h"
#include "qarn-daemon/log.h"
#include "support/daemonprocess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace Qarnet::Daemon;
namespace fs = std::filesystem;

namespace {

// The number between the dots is the counter: "2020-01-01--00-00-07.7.qarn-daemon.log" has 7.
// regex_match needs the whole name to fit, so other files in the folder fall out.
const std::regex kFileName(R"(\d{4}-\d{2}-\d{2}--\d{2}-\d{2}-\d{2}\.(\d+)\.qarn-daemon\.log)");
// Allows only the levels info and error, so a debug record that slipped through would fail the
// match as well.
const std::regex kRecord(R"(\[\d{4}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2}\.\d{6}\] \[(info|error)\] - \[.*\])");

// Log is used through static calls and takes its folder from the current options, so each test
// sets these to a new directory before it calls Log::initialize.
class LogFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/qarn-log-test.XXXXXX";
        dir = ::mkdtemp(pattern);
        logDir = dir + "/nested/log"; // created by initialize
        DaemonOptions options;
        options.logDir = logDir;
        DaemonOptions::setCurrent(options);
    }
    void TearDown() override { fs::remove_all(dir); }

    std::vector<std::string> files() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(logDir)) {
            names.push_back(e.path().filename().string());
        }
        // The directory iterator gives no fixed order. Sorting is by text, which puts counter 10
        // before 9 when the time is the same.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir;
    std::string logDir;
};

TEST_F(LogFiles, RecordsHaveTheExactFormatAndDebugIsDropped)
{
    Log::initialize();
    Log::infoMsg("CommandThread", "Run");
    Log::errorMsg("Commands", "Cannot parse request");
    Log::debug("not written");
    Log::info("plain record");
    // The records have to be on file before the test reads it.
    Log::flush();

    const auto names = files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_TRUE(std::regex_match(names[0], kFileName)) << names[0];
    std::istringstream text(QarnTest::readFile(logDir + "/" + names[0]));
    std::vector<std::string> lines;
    for (std::string line; std::getline(text, line);) {
        EXPECT_TRUE(std::regex_match(line, kRecord)) << line;
        // Cuts off the time, which differs from run to run. The offset 2 keeps the bracket of the
        // level: "[time] [info] - [x]" becomes "[info] - [x]".
        lines.push_back(line.substr(line.find("] [") + 2));
    }
    // The two-argument calls put the first argument in braces, while info writes its text as it
    // is.
    EXPECT_EQ(lines, (std::vector<std::string>{"[info] - [{CommandThread} Run]",
                                               "[error] - [{Commands} Cannot parse request]",
                                               "[info] - [plain record]"}));
}

TEST_F(LogFiles, RotatesAtOneMebibyteAndKeepsTenFilesCountingEarlierRuns)
{
    // Twelve files left by earlier runs, the newest with counter 11.
    fs::create_directories(logDir);
    for (int i = 0; i < 12; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "2020-01-01--00-00-%02d.%d.qarn-daemon.log", i, i);
        std::ofstream(logDir + "/" + name) << "old\n";
    }
    // All twelve files were created just now. Setting this one back by 48 hours makes it the
    // oldest by modification time as well as by name.
    fs::last_write_time(logDir + "/2020-01-01--00-00-00.0.qarn-daemon.log",
                        fs::file_time_type::clock::now() - std::chrono::hours(48));
    std::ofstream(logDir + "/unrelated.txt") << "kept\n";

    Log::initialize();
    const std::string text(1000, 'x');
    // Each record is a little over 1000 bytes, so the total lies between one and two mebibytes and
    // the file rotates exactly once.
    for (int i = 0; i < 1300; ++i) { // about 1.3 MB: one rotation
        Log::infoMsg("Test", text);
    }
    Log::flush();

    std::vector<std::string> earlier, ours;
    for (const auto& name : files()) {
        if (std::regex_match(name, kFileName)) {
            (name.rfind("2020", 0) == 0 ? earlier : ours).push_back(name);
        }
    }
    // Twelve old files and two new ones would make 14, so at least three must have been deleted.
    EXPECT_LE(earlier.size() + ours.size(), 10u + 1u); // ten collected, plus the one being written
    EXPECT_EQ(std::count(earlier.begin(), earlier.end(), "2020-01-01--00-00-00.0.qarn-daemon.log"), 0)
        << "the oldest file is deleted";
    ASSERT_EQ(ours.size(), 2u) << "one rotation";
    // Compares the counters as numbers: stoi starts after the first dot and stops at the next one.
    // The names may share the same second, and then only the counter tells which file came first.
    std::sort(ours.begin(), ours.end(), [](const std::string& a, const std::string& b) {
        return std::stoi(a.substr(a.find('.') + 1)) < std::stoi(b.substr(b.find('.') + 1));
    });
    // The old files reach counter 11, yet this run starts at 0 again.
    EXPECT_NE(ours[0].find(".0.qarn-daemon.log"), std::string::npos);
    EXPECT_NE(ours[1].find(".1.qarn-daemon.log"), std::string::npos) << "the next counter value";
    // A file is closed before it grows past the limit, not after.
    EXPECT_LE(fs::file_size(logDir + "/" + ours[0]), Log::kRotationSize);
    EXPECT_TRUE(fs::exists(logDir + "/unrelated.txt"));
}

TEST_F(LogFiles, RestartAfterTheFileWasDeletedWritesANewFile)
{
    Log::initialize();
    Log::infoMsg("Test", "before");
    ASSERT_EQ(files().size(), 1u);
    // Linux removes only the name of an open file. Without restartFile the log would go on writing
    // to a file that nobody can find.
    fs::remove(logDir + "/" + files()[0]);
    Log::restartFile();
    Log::infoMsg("Test", "after");
    Log::flush();
    // The old name is gone, so the single file found here is the one made by the restart.
    const auto names = files();
    ASSERT_EQ(names.size(), 1u);
    EXPECT_NE(QarnTest::readFile(logDir + "/" + names[0]).find("{Test} after"), std::string::npos);
}

TEST_F(LogFiles, AnUnwritableFolderIsReportedAndLoggingGoesOn)
{
    // A file where the folder should be: it can be neither created nor written.
    std::ofstream(dir + "/nested") << "not a folder";
    // The capture has to begin before initialize, which is where the failure to create the folder
    // is reported.
    testing::internal::CaptureStdout();
    Log::initialize();
    Log::infoMsg("Test", "still running");
    Log::flush();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("[error] - [{Log} Cannot create log directory '" + logDir + "']"), std::string::npos) << out;
    EXPECT_NE(out.find("{Test} still running"), std::string::npos);
}

} // namespace
