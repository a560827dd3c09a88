// The script runner: outputs, exit statuses, the time limit and an empty set.
#include "support/scratchdir.h"
#include "tool/dnstool.h"

#include <chrono>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/socket.h>
#include <unistd.h>

using QarnTest::ScratchDir;
using Qarnet::Dnsward::DnsTool;

namespace {

// A script whose get prints exactly the bytes of the file "out" and which logs its arguments.
std::string echoScript(const ScratchDir& dir)
{
    // Each call adds its arguments to "calls" as one line. The closing exit 0 keeps the status at
    // success even for verbs other than get, where the test before cat is false.
    return dir.write("resolvers.sh",
                     "#!/bin/sh\necho \"$*\" >> '" + dir.path("calls") +
                         "'\n"
                         "[ \"$1\" = get ] && cat '" +
                         dir.path("out") + "'\nexit 0\n",
                     true);
}

} // namespace

// At most one line end is taken off, the line feed first and a carriage return before it second. A
// second line feed and blanks stay, because the poller treats such differences as a wrong list.
TEST(DnsTool, GetDropsOneLineFeedThenOneCarriageReturn)
{
    struct Case
    {
        std::string output, expected;
    } cases[] = {
        {"10.8.0.1,10.8.0.2\n", "10.8.0.1,10.8.0.2"},
        {"10.8.0.1,10.8.0.2\r\n", "10.8.0.1,10.8.0.2"},
        {"10.8.0.1,10.8.0.2\n\n", "10.8.0.1,10.8.0.2\n"},
        {"10.8.0.1,10.8.0.2", "10.8.0.1,10.8.0.2"},
        {" 10.8.0.1 \n", " 10.8.0.1 "},
        {"", ""},
    };
    ScratchDir dir;
    const DnsTool tool(echoScript(dir));
    for (const Case& c : cases) {
        // The script reads "out" anew on each run, so one tool serves all the cases.
        dir.write("out", c.output);
        const DnsTool::Result r = tool.Get();
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(r.output, c.expected);
    }
}

TEST(DnsTool, VerbsAndTheListReachTheScriptAsSeparateArgumentsAndEmptySetRunsNothing)
{
    ScratchDir dir;
    const DnsTool tool(echoScript(dir));
    EXPECT_TRUE(tool.Set("").ok);
    // Setting an empty list reports success without starting the script, so not even an empty log
    // line appears.
    EXPECT_EQ(dir.read("calls"), "");
    EXPECT_TRUE(tool.Save().ok);
    EXPECT_TRUE(tool.Restore().ok);
    EXPECT_TRUE(tool.Set("10.8.0.1,10.8.0.2").ok);
    // Three runs in call order; the list arrives with its comma intact.
    EXPECT_EQ(dir.read("calls"), "save\nrestore\nset 10.8.0.1,10.8.0.2\n");
}

TEST(DnsTool, FailuresAndStandardError)
{
    ScratchDir dir;
    const DnsTool failing(dir.write("fail.sh", "#!/bin/sh\necho broken\nexit 3\n", true));
    // The error names the exit status, not the text the script printed before it failed.
    EXPECT_EQ(failing.Save().error, "exit status 3");
    EXPECT_EQ(failing.Get().error, "exit status 3");

    // Standard error is part of the output, in the order written; exit 0 is success.
    const DnsTool noisy(dir.write("noisy.sh", "#!/bin/sh\necho warn >&2\necho 10.8.0.1\n", true));
    const DnsTool::Result r = noisy.Get();
    EXPECT_TRUE(r.ok);
    // Both streams share one output, so a warning becomes part of what get returns; the last line
    // feed is dropped as usual.
    EXPECT_EQ(r.output, "warn\n10.8.0.1");

    const DnsTool missing(dir.path("absent.sh"));
    EXPECT_FALSE(missing.Get().ok);
    // The wording depends on the system, so the test asks just for some text.
    EXPECT_FALSE(missing.Get().error.empty());
    dir.write("plain.sh", "#!/bin/sh\nexit 0\n"); // not executable
    // The script's content would succeed; the missing execute permission alone makes the call
    // fail.
    EXPECT_FALSE(DnsTool(dir.path("plain.sh")).Save().ok);
}

// The two bodies cover the two places where the runner can get stuck. In the first the output
// stays open and reading never ends; in the second both streams are closed, so reading ends at
// once and the time limit has to cover the wait for the exit too. exec makes the sleep take the
// shell's place, so no child is left over after the kill.
TEST(DnsTool, ScriptOverTheTimeLimitIsKilled)
{
    struct Case
    {
        const char* name;
        const char* body;
    } cases[] = {
        {"still writing", "echo partial\nexec sleep 3\n"},
        {"output closed, still running", "echo partial\nexec >&- 2>&-\nexec sleep 3\n"},
    };
    ScratchDir dir;
    for (const Case& c : cases) {
        const DnsTool slow(dir.write("slow.sh", std::string("#!/bin/sh\n") + c.body, true),
                           std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        const DnsTool::Result r = slow.Get();
        EXPECT_FALSE(r.ok) << c.name;
        EXPECT_EQ(r.error, "timeout") << c.name;
        // What was printed before the limit is thrown away, so half a list can't be taken for an
        // answer.
        EXPECT_EQ(r.output, "") << c.name;
        // Two seconds lie well above the 300 ms limit and below the script's three, so a runner
        // that waited for the script to finish would fail here.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.name;
    }
    // The default is checked as a value, which spares the test a ten-second wait.
    EXPECT_EQ(DnsTool::kTimeLimit, std::chrono::seconds(10));
}

TEST(DnsTool, ScriptHoldsNoneOfTheToolsDescriptors)
{
    // Opened the way Asio and libcurl open the watch's connections: without close-on-exec.
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(socket, 0);
    ScratchDir dir;
    // $$ is the shell started by the tool, so the listing shows what that shell inherited. The
    // socket stays open until the call is over; closed earlier, its number could not show up as
    // inherited.
    const DnsTool::Result r = DnsTool(dir.write("fds.sh", "#!/bin/sh\nls /proc/$$/fd\n", true)).Get();
    ::close(socket);
    ASSERT_TRUE(r.ok) << r.error;
    std::istringstream fds(r.output);
    // One descriptor number per line, each compared with the socket's number as text.
    for (std::string fd; fds >> fd;)
        EXPECT_NE(fd, std::to_string(socket)) << "the script holds the tool's socket:\n" << r.output;
}
