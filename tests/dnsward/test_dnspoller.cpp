// One watch pass at a time: the script's get output and the leak verdicts to the events sent.
#include "events/qarnevents.h"
#include "poller/dnspoller.h"
#include "support/scratchdir.h"

#include <boost/asio/ip/tcp.hpp>

#include <chrono>
#include <deque>
#include <filesystem>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

using namespace Qarnet::Dnsward;
using QarnTest::ScratchDir;

namespace {

using Event = std::pair<std::string, std::string>;

// Drives DnsPoller with everything around it under the test's control: a shell script plays the
// resolver tool through files in a scratch folder, ScriptedChecker deals out leak verdicts, and
// RecordingSink keeps the events in order. Most tests call runPass by hand and then compare the
// whole event list, the script's log and the number of checks. The test of the waiting times uses
// run with a replaced pause, so it takes no real seconds.
class RecordingSink : public EventSink
{
public:
    // Reports success each time and leaves the error text alone, so the poller never meets a
    // failed send here.
    bool Emit(const std::string& event, const std::string& data, std::string*) override
    {
        events.emplace_back(event, data);
        return true;
    }
    std::vector<Event> events;
};

// Deals out the given verdicts in order and then repeats the last one, so a case may run more
// passes than it has verdicts. It needs at least one verdict before Check is called; cases without
// any hand the poller a null checker.
class ScriptedChecker : public LeakChecker
{
public:
    explicit ScriptedChecker(std::deque<Result> results) : m_results(std::move(results)) {}
    Result Check() override
    {
        ++calls;
        Result r = m_results.front();
        if (m_results.size() > 1)
            m_results.pop_front();
        return r;
    }
    // Lets a test see that checking has stopped, which repeated verdicts alone would not show.
    int calls = 0;

private:
    std::deque<Result> m_results;
};

// get prints the file "current"; set logs its list and, when "fix" exists, makes it current.
std::string fakeScript(const ScratchDir& dir)
{
    const std::string d = "'" + dir.path("") + "'";
    // The file "broken" makes get fail. A set is logged before "fix" is looked at, so "sets"
    // counts attempts and not successes. Without "fix" the last test in that branch is false and
    // the script ends with status 1, so such cases also take the poller through a failing set.
    return dir.write("resolvers.sh",
                     "#!/bin/sh\nd=" + d +
                         "\ncase \"$1\" in\n"
                         "get) [ -f \"$d/broken\" ] && exit 1; cat \"$d/current\" ;;\n"
                         "set) echo \"$2\" >> \"$d/sets\"; [ -f \"$d/fix\" ] && printf '%s\\n' \"$2\" > "
                         "\"$d/current\" ;;\n"
                         "esac\n",
                     true);
}

// The values are ok, leak, error and body, in this order.
const LeakChecker::Result kClean{true, false, "", R"({"success":true})"};
const LeakChecker::Result kFailed{false, false, "empty list of DNS requests", ""};
// A check that ran to its end and found a leak. The body comes back unchanged as the data of the
// leak event.
LeakChecker::Result leak(const std::string& body)
{
    return {true, true, "", body};
}

const std::string kUnknown = QarnEvents::kDnsUnknown, kOk = QarnEvents::kDnsOk,
                  kList = QarnEvents::kDnsErrList, kLeak = QarnEvents::kDnsErrLeak;

} // namespace

// Each case gives the required list, what get prints and the verdicts to deal out, then the
// events, sets and checks that must result. The leak case runs five passes but four checks,
// because the clean fourth verdict ends checking; the failed check does not count as clean, so
// there a second check follows.
TEST(DnsPoller, PassesTurnScriptOutputAndLeakVerdictsIntoEvents)
{
    struct Case
    {
        const char* name;
        std::string dns, current;
        bool fix;                                 // a set of the list makes it current
        std::deque<LeakChecker::Result> verdicts; // empty: --noleak
        int passes;
        // start() sends the first entry, once; the passes add the others.
        std::vector<Event> events;
        // One line for each set the script was asked for. The drift case has a single line over
        // two passes, since the first set already made the list current.
        std::string sets;
        int checks;
    } cases[] = {
        {"sorted lists are equal",
         "10.8.0.2,10.8.0.1",
         "10.8.0.1,10.8.0.2\n",
         false,
         {},
         2,
         {{kUnknown, ""}, {kOk, ""}, {kOk, ""}},
         "",
         0},
        {"a blank after the comma differs",
         "10.8.0.1,10.8.0.2",
         "10.8.0.1, 10.8.0.2\n",
         false,
         {},
         1,
         {{kUnknown, ""},
          {kList, "Incorrect DNS list [ 10.8.0.2 10.8.0.1]. Required DNS list [10.8.0.1 10.8.0.2]"}},
         "10.8.0.1,10.8.0.2\n",
         0},
        {"drift is put back, then OK",
         "10.8.0.1,10.8.0.2",
         "192.168.1.1\n",
         true,
         {},
         2,
         {{kUnknown, ""},
          {kList, "Incorrect DNS list [192.168.1.1]. Required DNS list [10.8.0.1 10.8.0.2]"},
          {kOk, ""}},
         "10.8.0.1,10.8.0.2\n",
         0},
        {"a leak is reported until a clean check, then no more checks",
         "10.8.0.1",
         "10.8.0.1\n",
         false,
         {leak(R"({"success":false})"), leak(R"({"success":"true"})"), leak("{}"), kClean},
         5,
         {{kUnknown, ""},
          {kLeak, R"({"success":false})"},
          {kLeak, R"({"success":"true"})"},
          {kLeak, "{}"},
          {kOk, ""},
          {kOk, ""}},
         "",
         4},
        {"a failed check sends OK and runs again",
         "10.8.0.1",
         "10.8.0.1\n",
         false,
         {kFailed, kClean},
         3,
         {{kUnknown, ""}, {kOk, ""}, {kOk, ""}, {kOk, ""}},
         "",
         2},
        {"wrong list and leak in one pass: no OK",
         "10.8.0.1",
         "10.9.9.9\n",
         false,
         {leak("{}")},
         1,
         {{kUnknown, ""},
          {kList, "Incorrect DNS list [10.9.9.9]. Required DNS list [10.8.0.1]"},
          {kLeak, "{}"}},
         "10.8.0.1\n",
         1},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        dir.write("current", c.current);
        if (c.fix)
            dir.write("fix", "");
        const DnsTool tool(fakeScript(dir));
        RecordingSink sink;
        ScriptedChecker checker(c.verdicts);
        // A null checker switches the leak check off; the last argument is the memory line, which
        // has its own test below.
        DnsPoller poller(tool, sink, c.verdicts.empty() ? nullptr : &checker, c.dns, false);
        poller.start();
        for (int i = 0; i < c.passes; ++i)
            EXPECT_EQ(poller.runPass(), DnsPoller::Pass::Checked);
        EXPECT_EQ(sink.events, c.events);
        // A log that was never written reads as empty, which is how the cases without a set are
        // expressed.
        EXPECT_EQ(dir.read("sets"), c.sets);
        EXPECT_EQ(checker.calls, c.checks);
    }
}

TEST(DnsPoller, FailingGetSendsNothingAndMemoryLineOpensEachPass)
{
    ScratchDir dir;
    dir.write("broken", "");
    const DnsTool tool(fakeScript(dir));
    RecordingSink sink;
    DnsPoller poller(tool, sink, nullptr, "10.8.0.1", true);
    // The memory line goes to standard output, so it has to be captured there and not through the
    // sink.
    testing::internal::CaptureStdout();
    // start() is left out on purpose of the check below: with no opening event, an empty sink
    // proves that the failing passes themselves sent nothing.
    EXPECT_EQ(poller.runPass(), DnsPoller::Pass::GetFailed);
    EXPECT_EQ(poller.runPass(), DnsPoller::Pass::GetFailed);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(sink.events.empty());
    EXPECT_EQ(dir.read("sets"), "");
    // Two passes and two lines: memory is printed even when get fails, and nothing else is.
    ASSERT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
    EXPECT_EQ(out.rfind("Alloc = ", 0), 0u) << out;
    EXPECT_NE(out.find(" MiB\tTotalAlloc = "), std::string::npos) << out;
    EXPECT_NE(out.find(" MiB\tNumGC = "), std::string::npos) << out;
}

TEST(DnsPoller, FailingGetWaitsOneSecondAndACheckedPassFive)
{
    ScratchDir dir;
    // A good list lies ready behind the failure, so removing "broken" is enough to make the next
    // get succeed.
    dir.write("broken", "");
    dir.write("current", "10.8.0.1\n");
    const DnsTool tool(fakeScript(dir));
    RecordingSink sink;
    DnsPoller poller(tool, sink, nullptr, "10.8.0.1", false);
    // A type of its own, so that no other exception can satisfy the expectation below.
    struct Stop
    {
    };
    std::vector<std::chrono::milliseconds> pauses;
    // Records the wait instead of sleeping. The first two passes fail; the second pause removes
    // "broken", the third pass succeeds, and its pause throws, which is the way out of run's loop.
    poller.setPause([&](std::chrono::milliseconds pause) {
        pauses.push_back(pause);
        if (pauses.size() == 2)
            std::filesystem::remove(dir.path("broken"));
        if (pauses.size() == 3)
            throw Stop{};
    });
    EXPECT_THROW(poller.run(), Stop);
    using std::chrono::milliseconds;
    // One second after each failed get and five after the pass that worked.
    EXPECT_EQ(pauses,
              (std::vector<milliseconds>{milliseconds(1000), milliseconds(1000), milliseconds(5000)}));
    // The opening event comes once and the two failed passes leave no trace before the OK.
    EXPECT_EQ(sink.events, (std::vector<Event>{{kUnknown, ""}, {kOk, ""}}));
}

TEST(DnsPoller, UnreachableListenerIsAFailure)
{
    // A port that was just free on loopback: nothing listens there.
    boost::asio::io_context io;
    // Port 0 lets the system choose. The number must be read before close, after which the
    // acceptor has no local endpoint.
    boost::asio::ip::tcp::acceptor probe(io, {boost::asio::ip::make_address("127.0.0.1"), 0});
    const int port = probe.local_endpoint().port();
    probe.close();
    ScratchDir dir;
    const DnsTool tool(fakeScript(dir));
    EXPECT_EQ(DnsPoller::PollDnsState(tool, port, "Abcdefgh12345678", "10.8.0.1", false, false),
              std::string("cannot connect to events listener"));
    // The connection comes first: without a listener no server list was set.
    EXPECT_EQ(dir.read("sets"), "");
}
