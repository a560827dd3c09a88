// wgward's command line: the daemon's two forms and the usage errors around them.
#include "opts.h"

#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

using wgward::Opts;

namespace {

// Feeds argument lists to Opts::parse and checks its two outcomes: a filled Opts for a usable
// command line, or an int exit status for help, version and usage errors. The parse() helper adds
// the program name and captures both output streams, so a test can also check which stream the
// text went to.
struct Parsed
{
    std::variant<Opts, int> result;
    std::string out, err;
};

Parsed parse(std::vector<const char*> args)
{
    // argv[0] is the program name, so the test cases list only what follows it.
    args.insert(args.begin(), "wgward");
    std::ostringstream out, err;
    auto result = Opts::parse(static_cast<int>(args.size()), args.data(), out, err);
    return {std::move(result), out.str(), err.str()};
}

TEST(CommandLine, TheDaemonsTwoForms)
{
    // The controller's log option stands before the subcommand, while the key, the configuration
    // and the WireGuard log belong to run and stand after it.
    const auto run = parse({"--log", "/var/log/QARN/wg-qarn-controller.log", "run", "-k", "1234567", "-c",
                            "/tmp/qarn.conf", "--wg-log", "/opt/QARN/wg-qarn-connection.log"});
    const auto* opts = std::get_if<Opts>(&run.result);
    ASSERT_NE(opts, nullptr) << run.err;
    EXPECT_EQ(opts->log_file, "/var/log/QARN/wg-qarn-controller.log");
    const auto* command = std::get_if<wgward::Run>(&opts->command);
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->config_file, "/tmp/qarn.conf");
    EXPECT_EQ(command->wg_log_file, "/opt/QARN/wg-qarn-connection.log");
    EXPECT_EQ(command->symmetric_key, "1234567");

    // The short -l fills the same field as --log above, and terminate needs no options of its own.
    const auto terminate = parse({"-l", "/var/log/QARN/wg-qarn-controller-stop.log", "terminate"});
    opts = std::get_if<Opts>(&terminate.result);
    ASSERT_NE(opts, nullptr) << terminate.err;
    EXPECT_TRUE(std::holds_alternative<wgward::Terminate>(opts->command));
}

TEST(CommandLine, AnEmptyKeyIsAKey)
{
    // An empty argument counts as a given key and is kept as it is, not reported as a missing
    // option.
    const auto run = parse({"-l", "log", "run", "--key", "", "--config", "c", "-w", "w"});
    const auto* opts = std::get_if<Opts>(&run.result);
    ASSERT_NE(opts, nullptr) << run.err;
    EXPECT_EQ(std::get<wgward::Run>(opts->command).symmetric_key, "");
}

TEST(CommandLine, UsageErrors)
{
    // In order: nothing at all, no subcommand, no log option, the log option after the subcommand,
    // no -w, an unknown option, an unknown subcommand, and a second subcommand after the first.
    const std::vector<std::vector<const char*>> cases = {
        {},
        {"-l", "log"},
        {"run", "-k", "k", "-c", "c", "-w", "w"},
        {"run", "-l", "log", "-k", "k", "-c", "c", "-w", "w"},
        {"-l", "log", "run", "-k", "k", "-c", "c"},
        {"-l", "log", "run", "-k", "k", "-c", "c", "-w", "w", "--extra"},
        {"-l", "log", "stop"},
        {"-l", "log", "terminate", "run"},
    };
    for (const auto& args : cases) {
        const auto parsed = parse(args);
        std::string line;
        for (const char* arg : args)
            line += std::string(arg) + " ";
        const int* status = std::get_if<int>(&parsed.result);
        // ASSERT stops the test here because the next checks dereference status, which is null
        // when parsing succeeded.
        ASSERT_NE(status, nullptr) << line;
        EXPECT_NE(*status, 0) << line;
        EXPECT_NE(*status, 101) << line << ": 101 means a failed step";
        EXPECT_FALSE(parsed.err.empty()) << line;
        EXPECT_TRUE(parsed.out.empty()) << line;
    }
    // Without a command the help text goes to the error stream.
    EXPECT_NE(parse({"-l", "log"}).err.find("A subcommand for running controller"), std::string::npos);
}

TEST(CommandLine, HelpAndVersionGoToStandardOutput)
{
    // The last case asks for the version under run without -k, -c or -w, so the request has to be
    // answered before required options are demanded.
    for (const auto& args :
         std::vector<std::vector<const char*>>{{"--help"}, {"--version"}, {"-l", "x", "run", "--version"}}) {
        const auto parsed = parse(args);
        const int* status = std::get_if<int>(&parsed.result);
        ASSERT_NE(status, nullptr);
        EXPECT_EQ(*status, 0);
        EXPECT_TRUE(parsed.err.empty());
    }
    EXPECT_EQ(parse({"--version"}).out, "1.0\n");
    EXPECT_NE(parse({"--help"}).out.find("wgward"), std::string::npos);
}

} // namespace
