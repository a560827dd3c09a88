// dnsward end to end in a test bed's client namespace: the resolv.conf script, the commands, the
// watch reporting to a WebSocket listener, and the leak check against the provider emulator
// through the test bed's DNS server. Refuses to run anywhere else.
#include "cloud/dnscloudchecker.h"
#include "eventlistener.h"
#include "events/qarnevents.h"
#include "qarn/buildconfig.h"
#include "support/scratchdir.h"

#include <boost/process.hpp>

#include <chrono>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>

namespace bp = boost::process;
using namespace std::chrono_literals;
using Qarnet::Dnsward::DnsCloudChecker;
using Qarnet::Dnsward::QarnEvents;

namespace {

// Runs the real program and script on /etc/resolv.conf inside a test namespace, which main insists
// on before the first test. The fixture saves that file, ends leftover watches and writes the file
// back; run waits for a command, while start leaves a watch running in the background. Results are
// read from the file, the log, exit codes and the events that EventListener receives, and control
// steers and questions the provider emulator. The tests share one file, one event port and one
// environment, so they have to run one after another.
const std::string kResolvConf = "/etc/resolv.conf";
const std::string kKey = "Abcdefgh12345678";
constexpr int kEventPort = 63345;

// Unset and empty look the same to callers, which saves them a null check.
std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

// A file that can't be opened reads as empty.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// In place, as another writer (a DHCP client, a network manager) would.
void writeFile(const std::string& path, const std::string& content)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::string dnsward()
{
    return env("QARN_BUNDLE_DIR") + "/vpn-controller/dnsward/dnsward";
}
std::string script()
{
    return env("QARN_BUNDLE_DIR") + "/vpn-controller/dnsward/resolvers.sh";
}
std::string savedFile()
{
    return env("QARN_RESOLV_SAVED");
}

// Runs a command to its end with no input, both output streams joined. Reading goes on until the
// pipe closes, so a process left behind with the pipe open would hold up the test.
int run(const std::string& program, const std::vector<std::string>& args, std::string* output = nullptr)
{
    bp::ipstream out;
    bp::child child(program, bp::args = args, (bp::std_out & bp::std_err) > out, bp::std_in < bp::null);
    std::string all, line;
    // Reading comes before wait: a child with more output than the pipe holds would otherwise
    // block, and neither side would go on. Each line gets a line feed, even a last one that had
    // none.
    while (std::getline(out, line))
        all += line + "\n";
    child.wait();
    if (output)
        *output = all;
    return child.exit_code();
}

// Waits (bounded) until the file's servers, as the script reads them, are the given list.
bool waitForServers(const std::string& list, std::chrono::milliseconds limit)
{
    // The loop tests at least once, even for a limit of zero. The list has to be written as the
    // script prints it, with commas and no blanks.
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        std::string out;
        if (run(script(), {"get"}, &out) == 0 && out == list + "\n")
            return true;
        std::this_thread::sleep_for(100ms);
    } while (std::chrono::steady_clock::now() < end);
    return false;
}

// Guards the machine's own resolv.conf: the tests overwrite the file and delete the saved copy, so
// any doubt here must give false.
bool insideTestNamespace()
{
    // The namespace the test bed named must be this process's, and resolv.conf a private mount.
    struct stat named
    {
    }, own{};
    const std::string ns = env("QARN_TEST_NETNS");
    // A named namespace is a file under /run/netns that refers to the namespace itself. Equal
    // device and inode numbers mean that this process is in it; the name alone would prove
    // nothing.
    if (ns.empty() || ::stat(("/run/netns/" + ns).c_str(), &named) != 0 ||
        ::stat("/proc/self/ns/net", &own) != 0 || named.st_ino != own.st_ino || named.st_dev != own.st_dev)
        return false;
    std::ifstream mounts("/proc/self/mountinfo");
    std::string line;
    while (std::getline(mounts, line)) {
        // The blanks around the path match a whole field, so a mount of "/etc/resolv.conf.bak"
        // does not count. The saved copy must also have a path, and one outside /etc, since the
        // fixture deletes it.
        if (line.find(" " + kResolvConf + " ") != std::string::npos)
            return !savedFile().empty() && savedFile().rfind("/etc/", 0) != 0;
    }
    return false;
}

// The provider emulator's control interface (the build's web host, trusting the development CA).
long control(const std::string& method, const std::string& path, const std::string& body = {},
             std::string* reply = nullptr)
{
    CURL* curl = curl_easy_init();
    std::string received;
    // Method and path are joined to the build's web host, so callers pass paths such as "/reset".
    const std::string url = std::string(QARN_WEB_HOST) + "/control" + path;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_CAINFO, QARN_EXTRA_CA_FILE);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    // curl keeps just the pointer; body outlives the transfer because it belongs to the caller.
    // The method set above still wins over the POST that this option implies.
    if (!body.empty())
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    // The plus turns the lambda into a plain function pointer, which a variadic C function needs.
    // Returning fewer bytes than were offered would make curl abort the transfer.
    curl_easy_setopt(
        curl, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* t) {
            static_cast<std::string*>(t)->append(d, s * n);
            return s * n;
        });
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &received);
    // Stays 0 when the transfer fails, so a comparison with 200 catches a dead emulator as well as
    // a refusal.
    long status = 0;
    if (curl_easy_perform(curl) == CURLE_OK)
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (reply)
        *reply = received;
    return status;
}

nlohmann::json recordedRequests(const std::string& endpoint)
{
    std::string reply;
    control("GET", "/requests?endpoint=" + endpoint, {}, &reply);
    // A reply without "requests" counts as no requests, which the callers' size checks then
    // report.
    return nlohmann::json::parse(reply, nullptr, false).value("requests", nlohmann::json::array());
}

// Header names are lowered before comparing, so the wanted name has to be given in lower case. The
// first match wins, and the marker for a missing header differs from a header sent with an empty
// value.
std::string header(const nlohmann::json& request, const std::string& name)
{
    for (const auto& h : request.at("headers")) {
        std::string key = h.at(0).get<std::string>();
        std::transform(key.begin(), key.end(), key.begin(), ::tolower);
        if (key == name)
            return h.at(1).get<std::string>();
    }
    return "<absent>";
}

// Every test starts from the test bed's resolv.conf with nothing saved, and puts it back.
class DnswardE2E : public testing::Test
{
protected:
    void SetUp() override
    {
        m_original = readFile(kResolvConf);
        // A copy left by an earlier run would change what save and restore do.
        std::remove(savedFile().c_str());
        ::unsetenv("QARN_EVENT_KEY");
    }
    void TearDown() override
    {
        // Watches end before the file is written back; one still running would see a wrong list
        // and set its own servers again.
        for (bp::child& c : m_children) {
            // With an error code, a child that is already gone can't throw out of the clean-up.
            std::error_code ec;
            if (c.running(ec))
                c.terminate(ec);
        }
        writeFile(kResolvConf, m_original);
        std::remove(savedFile().c_str());
    }

    // Starts the program without waiting; TearDown ends it if the test does not. The child takes a
    // copy of the environment at this moment, which is why tests set the event key just before and
    // unset it right after.
    bp::child& start(const std::vector<std::string>& args)
    {
        m_children.emplace_back(dnsward(), bp::args = args, bp::std_out > bp::null, bp::std_err > bp::null,
                                bp::std_in < bp::null);
        return m_children.back();
    }

    // Polls until the child has ended or the limit is over. running() also collects the exit
    // status, so exit_code() can be used once this returns true.
    static bool exitsWithin(bp::child& c, std::chrono::milliseconds limit)
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        std::error_code ec;
        while (c.running(ec) && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(50ms);
        // Asked once more, so that an exit during the last pause still counts.
        return !c.running(ec);
    }

    QarnTest::ScratchDir m_dir;
    std::string m_original;
    // A list keeps references valid while more children are added; with a vector, the reference
    // from start could dangle after the next one.
    std::list<bp::child> m_children;
};

// Holds a comment, a search line and options next to the servers, so a test can see what a set
// keeps and what it replaces.
const std::string kSystemFile = "# from the network\nsearch corp.example\nnameserver 192.0.2.53\n"
                                "nameserver 2001:db8::53\noptions ndots:2 timeout:1\n";

} // namespace

// Follows the file through save, set, a second save and set, and restore. The last comparison
// covers the whole text, so even a changed comment or line order would fail.
TEST_F(DnswardE2E, ScriptSetsInPlaceKeepsOtherLinesAndNeverSavesItsOwnServers)
{
    writeFile(kResolvConf, kSystemFile);
    struct stat before
    {
    }, after{};
    ::stat(kResolvConf.c_str(), &before);

    ASSERT_EQ(run(script(), {"save"}), 0);
    ASSERT_EQ(run(script(), {"set", "10.8.0.1,10.8.0.2"}), 0);
    const std::string ours = readFile(kResolvConf);
    EXPECT_NE(ours.find("search corp.example\n"), std::string::npos) << ours;
    EXPECT_NE(ours.find("options ndots:2 timeout:1\n"), std::string::npos) << ours;
    EXPECT_NE(ours.find("# from the network\n"), std::string::npos) << ours;
    EXPECT_EQ(ours.find("192.0.2.53"), std::string::npos) << ours;
    std::string servers;
    run(script(), {"get"}, &servers);
    EXPECT_EQ(servers, "10.8.0.1,10.8.0.2\n");
    ::stat(kResolvConf.c_str(), &after);
    // The same inode means the file was rewritten and not swapped for a new one.
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A reconnect or the persistent kill switch saves again while our servers are in place.
    ASSERT_EQ(run(script(), {"save"}), 0);
    ASSERT_EQ(run(script(), {"set", "10.9.0.1"}), 0);
    EXPECT_EQ(readFile(savedFile()), kSystemFile);

    ASSERT_EQ(run(script(), {"restore"}), 0);
    EXPECT_EQ(readFile(kResolvConf), kSystemFile);
}

TEST_F(DnswardE2E, ScriptRefusesWhatIsNotAnAddressListAndRestoreWithNothingSaved)
{
    writeFile(kResolvConf, kSystemFile);
    for (const char* list : {"10.8.0.1\nnameserver 6.6.6.6", "10.8.0.1 10.8.0.2", "10.8.0.1,", "",
                             "dns.example", "300.1.1.1", "10.8.0.1,-x"}) {
        EXPECT_NE(run(script(), {"set", list}), 0) << list;
        EXPECT_EQ(readFile(kResolvConf), kSystemFile) << list;
    }
    // A missing argument is a different case from the empty one in the list above.
    EXPECT_NE(run(script(), {"set"}), 0);
    EXPECT_NE(run(script(), {"frobnicate"}), 0);

    // Nothing saved: nothing to do for the system's own file, a failure while ours is in place.
    EXPECT_EQ(run(script(), {"restore"}), 0);
    EXPECT_EQ(readFile(kResolvConf), kSystemFile);
    // No save precedes this set, so restore has nothing to go back to and must say so through its
    // status.
    ASSERT_EQ(run(script(), {"set", "10.8.0.1"}), 0);
    EXPECT_EQ(run(script(), {"restore"}), 1);
}

TEST_F(DnswardE2E, CommandsLogAppendAndFailWithStatusOne)
{
    writeFile(kResolvConf, kSystemFile);
    // The line written beforehand shows whether the program appends or starts the log afresh.
    const std::string log = m_dir.write("dnsward.log", "earlier line\n");

    EXPECT_EQ(run(dnsward(), {"--log", log, "set", "--dns", "10.8.0.1,10.8.0.2"}), 0);
    EXPECT_EQ(run(dnsward(), {"--log", log, "get"}), 0);
    // A blank in the list is refused before anything changes.
    EXPECT_EQ(run(dnsward(), {"--log", log, "set", "--dns", "10.8.0.1, 10.8.0.2"}), 1);
    // The script's failure: restore with our servers in place and nothing saved.
    EXPECT_EQ(run(dnsward(), {"--log", log, "restore"}), 1);
    EXPECT_EQ(run(dnsward(), {"--log", log, "set", "--unknown"}), 1);

    const std::string text = readFile(log);
    // Searching backwards from position 0 can match just at the start, so this tests a prefix.
    EXPECT_EQ(text.rfind("earlier line\n", 0), 0u) << text;
    // Each piece is looked for on its own, so neither their order nor what precedes the bracket on
    // a line is checked.
    for (const char* expected :
         {"[{main} COMMAND: set]\n", "[{main} DNS:  10.8.0.1,10.8.0.2]\n", "[{main} COMMAND: get]\n",
          "[{main} 10.8.0.1,10.8.0.2]\n", "[{main} COMMAND: restore]\n", "[{main} exit status 1]\n",
          "not an IP address in the DNS list"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;

    // A log in a folder that does not exist goes to standard output; the command still runs.
    std::string out;
    EXPECT_EQ(run(dnsward(), {"--log", m_dir.path("no/such/dir/log"), "get"}, &out), 0);
    EXPECT_NE(out.find("[{main} 10.8.0.1,10.8.0.2]"), std::string::npos) << out;
}

TEST_F(DnswardE2E, WatchPutsDriftedServersBackAndReportsThenRestoreGivesTheFileBack)
{
    writeFile(kResolvConf, kSystemFile);
    // The listener has to be up before the watch starts, because a watch that can't connect gives
    // up with status 1.
    DnswardTest::EventListener listener(kEventPort, kKey);
    // As the GUI does it: a one-shot set with save, then the poller with the key in the environment.
    ASSERT_EQ(run(dnsward(), {"--log", m_dir.path("log"), "set", "--save", "--dns", "10.8.0.1,10.8.0.2"}), 0);
    ::setenv("QARN_EVENT_KEY", kKey.c_str(), 1);
    bp::child& poller = start({"--log", m_dir.path("log"), "set", "-c", "-n", "--port",
                               std::to_string(kEventPort), "--dns", "10.8.0.1,10.8.0.2"});
    ::unsetenv("QARN_EVENT_KEY");

    auto unknown = listener.next(5s);
    // The watch's own output is discarded, so its log is the best explanation when no event comes.
    ASSERT_TRUE(unknown) << readFile(m_dir.path("log"));
    EXPECT_EQ(unknown->value("event", ""), QarnEvents::kDnsUnknown);
    auto ok = listener.next(5s);
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->value("event", ""), QarnEvents::kDnsOk);
    // An OK event leaves the data member out instead of sending it empty.
    EXPECT_FALSE(ok->contains("data"));
    EXPECT_EQ(ok->value("salt", "").size(), 32u);
    // Ten seconds either way allow for a slow machine and still catch a wrong unit such as
    // milliseconds.
    EXPECT_LE(std::abs(ok->value("date_time", 0LL) - static_cast<long long>(std::time(nullptr))), 10);

    // get reads but never stops the watch.
    EXPECT_EQ(run(dnsward(), {"get"}), 0);
    std::error_code ec;
    EXPECT_TRUE(poller.running(ec));

    // Plays another program that takes over the file while the watch runs.
    writeFile(kResolvConf, "nameserver 192.168.1.1\n");
    // A watch waits five seconds between passes, so seven leave two for the pass itself.
    auto fixing = listener.next(7s);
    ASSERT_TRUE(fixing);
    EXPECT_EQ(fixing->value("event", ""), QarnEvents::kDnsErrList);
    EXPECT_EQ(fixing->value("data", ""),
              "Incorrect DNS list [192.168.1.1]. Required DNS list [10.8.0.1 10.8.0.2]");
    // The event does not say that the set is finished, hence the short wait for the file.
    EXPECT_TRUE(waitForServers("10.8.0.1,10.8.0.2", 1s));
    auto okAgain = listener.next(7s);
    ASSERT_TRUE(okAgain);
    EXPECT_EQ(okAgain->value("event", ""), QarnEvents::kDnsOk);
    // Each frame could be read with kKey, so the key did reach the watch through the environment,
    // and all events came over one connection.
    EXPECT_EQ(listener.undecodable(), 0);
    EXPECT_EQ(listener.connections(), 1);

    // restore ends the watch and gives back the saved file byte for byte.
    EXPECT_EQ(run(dnsward(), {"--log", m_dir.path("log"), "restore"}), 0);
    // The watch must be gone before the file is compared; a live one could set its servers again.
    EXPECT_TRUE(exitsWithin(poller, 2s));
    EXPECT_EQ(readFile(kResolvConf), kSystemFile);
}

TEST_F(DnswardE2E, EmptyListReportsDisabledUnderTheCommandLineKeyAndNoListenerFails)
{
    ::setenv("QARN_EVENT_KEY", "Zzzzzzzzzzzzzzzz", 1); // --key wins over the environment
    {
        // The listener lives just for this block. Once it is gone the port is free of listeners,
        // which the second half of the test relies on.
        DnswardTest::EventListener listener(kEventPort, kKey);
        // No --dns means an empty list: the program reports that state once and then ends by
        // itself with status 0, without touching the file.
        bp::child& disabled = start({"set", "-c", "--key", kKey, "--port", std::to_string(kEventPort)});
        auto event = listener.next(5s);
        ASSERT_TRUE(event);
        // The listener was given the command line's key, so a readable event shows which of the
        // two keys was used.
        EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsDisabled);
        ASSERT_TRUE(exitsWithin(disabled, 4s));
        EXPECT_EQ(disabled.exit_code(), 0);
        EXPECT_EQ(readFile(kResolvConf), m_original);
    }
    ::unsetenv("QARN_EVENT_KEY");
    const std::string log = m_dir.path("log");
    EXPECT_EQ(run(dnsward(), {"--log", log, "set", "-c", "-n", "--port", std::to_string(kEventPort), "--dns",
                              "10.8.0.1"}),
              1);
    // Status 1 has many causes; the log line pins this one.
    EXPECT_NE(readFile(log).find("[{main} cannot connect to events listener]"), std::string::npos);
}

TEST_F(DnswardE2E, SaveEndsRunningWatchesOfThisProgramOnly)
{
    DnswardTest::EventListener listener(kEventPort, kKey);
    bp::child& poller =
        start({"set", "-c", "-n", "--key", kKey, "--port", std::to_string(kEventPort), "--dns", "10.8.0.1"});
    // The first event proves that the watch is up, so save has something to find.
    ASSERT_TRUE(listener.next(5s));
    // Someone else's program that happens to be called dnsward.
    const std::string other = m_dir.path("dnsward");
    // Copying sleep under this name gives a process with the same name but another executable,
    // which a search by name alone would end too.
    std::filesystem::copy_file("/bin/sleep", other);
    ::chmod(other.c_str(), 0755);
    // Thirty seconds outlast the test; TearDown ends the process early.
    m_children.emplace_back(other, "30");
    bp::child& stranger = m_children.back();

    std::string out;
    EXPECT_EQ(run(dnsward(), {"save"}, &out), 0);
    EXPECT_TRUE(exitsWithin(poller, 2s));
    // save prints the process number and name of the watch it ended, with a tab between them.
    EXPECT_NE(out.find(std::to_string(poller.id()) + "\tdnsward\n"), std::string::npos) << out;
    std::error_code ec;
    // Checked after the watch has gone, when save has done its work.
    EXPECT_TRUE(stranger.running(ec));
}

// The leak check's tests need the provider emulator, which the test script starts in this namespace.
class LeakCheckE2E : public DnswardE2E
{
protected:
    void SetUp() override
    {
        // Has to come first: it reads the original file, which the nameserver line below
        // overwrites.
        DnswardE2E::SetUp();
        // A failed assertion in SetUp keeps the test body from running, so a missing emulator
        // gives one clear message.
        ASSERT_EQ(control("POST", "/reset"), 200) << "the provider emulator does not answer";
        // Probe names resolve through the test bed's DNS server, as they would through the VPN's.
        writeFile(kResolvConf, "nameserver " + env("QARN_TEST_DNS_ADDR") + "\n");
    }
};

TEST_F(LeakCheckE2E, CleanCheckSendsFiveProbesWithTheFourHeaders)
{
    DnsCloudChecker checker;
    const auto result = checker.Check();
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_FALSE(result.leak) << result.body;

    const auto probes = recordedRequests("leak-probe");
    const auto verdicts = recordedRequests("leak-result");
    // Five probes, then a single question for the verdict on all of them.
    ASSERT_EQ(probes.size(), 5u);
    ASSERT_EQ(verdicts.size(), 1u);
    std::string identifiers;
    for (const auto& probe : probes) {
        const std::string host = probe.value("host", "");
        const std::string id = host.substr(0, host.find('.'));
        // The macro is a string literal and joins the dot before it. The identifier is the first
        // label of the host, and the rest must be exactly the leak test domain.
        EXPECT_EQ(host, id + "." QARN_LEAKTEST_DOMAIN);
        EXPECT_EQ(id.size(), 32u);
        // Rebuilt in the order the emulator recorded the probes, so the query must name them in
        // that same order.
        identifiers += (identifiers.empty() ? "" : ",") + id;
    }
    EXPECT_EQ(verdicts[0].value("path", ""), "/v2/api/dnsleak");
    EXPECT_EQ(verdicts[0].value("query", ""), "identifiers=" + identifiers);
    // The first probe speaks for the five, which keeps the output short on a failure.
    for (const auto& request : {probes[0], verdicts[0]}) {
        EXPECT_EQ(header(request, "qarn-app-locale"), "en");
        EXPECT_EQ(header(request, "qarn-app-platform"), "dns-checker");
        EXPECT_EQ(header(request, "qarn-software"), "dns-checker-0.1.0");
        EXPECT_EQ(header(request, "accept"), "application/json");
    }
}

TEST_F(LeakCheckE2E, OnlyTheLiteralTrueIsClean)
{
    struct Case
    {
        std::string body;
        // ok says that the reply could be judged, and leak has a meaning just then. The text
        // "true" and an empty object count as leaks; an array or broken JSON is a failed check.
        bool ok, leak;
    } cases[] = {
        {R"({"success":true})", true, false}, {R"({"success":"true"})", true, true},
        {R"({"success":false})", true, true}, {R"({})", true, true},
        {R"([true])", false, false},          {R"(not json)", false, false},
    };
    // One checker serves all the cases, so a verdict that lingered from the case before would be
    // noticed.
    DnsCloudChecker checker;
    for (const Case& c : cases) {
        ASSERT_EQ(control("PUT", "/endpoints/leak-result",
                          nlohmann::json({{"status", 200}, {"body", c.body}}).dump()),
                  200);
        const auto result = checker.Check();
        EXPECT_EQ(result.ok, c.ok) << c.body << " " << result.error;
        if (c.ok) {
            EXPECT_EQ(result.leak, c.leak) << c.body;
            EXPECT_EQ(result.body, c.body);
        }
    }
}

TEST_F(LeakCheckE2E, FailingProbeOrHungServerFailsTheCheck)
{
    // Probes now fail although their names still resolve.
    ASSERT_EQ(control("PUT", "/endpoints/leak-probe", R"({"status":404})"), 200);
    DnsCloudChecker checker;
    auto result = checker.Check();
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, "empty list of DNS requests");
    // The first failed probe ends the round: no second one is sent, and without a full set no
    // verdict is asked for.
    EXPECT_EQ(recordedRequests("leak-probe").size(), 1u);
    EXPECT_EQ(recordedRequests("leak-result").size(), 0u);
    // Takes the 404 away again, so the second half gets past the probes and hangs on the verdict.
    ASSERT_EQ(control("DELETE", "/endpoints/leak-probe"), 200);

    // A server that never answers must not hold the watch, which also guards the servers.
    auto config = DnsCloudChecker::Config::fromBuild();
    config.requestLimit = 1s;
    DnsCloudChecker impatient(config);
    ASSERT_EQ(control("PUT", "/endpoints/leak-result", R"({"delay_ms":4000})"), 200);
    const auto start = std::chrono::steady_clock::now();
    result = impatient.Check();
    EXPECT_FALSE(result.ok);
    // The reply is held back for four seconds. Staying under 3.5 shows that the one-second limit
    // cut the request off, with time to spare for the probes.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3500ms);
}

TEST_F(LeakCheckE2E, WatchReportsALeakUntilACleanCheck)
{
    // The same address that SetUp put into resolv.conf, so the list is right from the start and
    // the events depend on the leak check alone.
    const std::string dns = env("QARN_TEST_DNS_ADDR");
    // The leak reply is given once; the next request gets the emulator's normal, clean answer.
    ASSERT_EQ(control("PUT", "/endpoints/leak-result", R"({"body":"{\"success\":false}","times":1})"), 200);
    DnswardTest::EventListener listener(kEventPort, kKey);
    // -n is left out here, which keeps the leak check on.
    start({"--log", m_dir.path("log"), "set", "-c", "--key", kKey, "--port", std::to_string(kEventPort),
           "--dns", dns});

    auto event = listener.next(5s);
    ASSERT_TRUE(event) << readFile(m_dir.path("log"));
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsUnknown);
    // Longer waits than in the tests above, since a pass now includes the probes and the verdict.
    event = listener.next(10s);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsErrLeak);
    EXPECT_EQ(event->value("data", ""), R"({"success":false})");
    event = listener.next(10s);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsOk);
    // One request for the leak and one for the clean answer that let the OK through.
    EXPECT_EQ(recordedRequests("leak-result").size(), 2u);
}

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    // This has to stand before the first test, because the fixture's SetUp already deletes the
    // saved copy. The run counts as failed rather than skipped, so a wrong start does not pass
    // unnoticed.
    if (!insideTestNamespace()) {
        std::fprintf(stderr, "test_dnsward_e2e: refusing to run outside a test namespace with a private "
                             "/etc/resolv.conf (run it through tests/dnsward/e2e.sh)\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
