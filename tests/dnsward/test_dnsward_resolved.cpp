// dnsward's watch and leak check on a real systemd-resolved: run by tests/dnsward/resolved/live.sh
// inside the namespaces where the service runs. A network manager pushing its servers again must
// be seen and undone, and the leak check must come out clean.
#include "eventlistener.h"
#include "events/qarnevents.h"
#include "support/scratchdir.h"

#include <boost/process.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace bp = boost::process;
using namespace std::chrono_literals;
using Qarnet::Dnsward::QarnEvents;

namespace {

const std::string kKey = "Abcdefgh12345678";
constexpr int kEventPort = 63345;

std::string env(const char* name)
{
    const char* value = std::getenv(name);
    return value ? value : "";
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string run(const std::string& program, const std::vector<std::string>& args)
{
    bp::ipstream out;
    bp::child child(program, bp::args = args, (bp::std_out & bp::std_err) > out, bp::std_in < bp::null);
    std::string all, line;
    while (std::getline(out, line))
        all += line + "\n";
    child.wait();
    return all;
}

std::string resolvectl(const std::vector<std::string>& args)
{
    return run(env("QARN_RESOLVECTL"), args);
}

} // namespace

TEST(DnswardOnResolved, WatchUndoesAPushedServerAndLeakCheckIsCleanThenRestoreGivesTheLinkBack)
{
    const std::string oldDns = env("QARN_TEST_OLD_DNS"), newDns = env("QARN_TEST_NEW_DNS");
    ASSERT_FALSE(oldDns.empty() || newDns.empty() || env("QARN_RESOLVECTL").empty())
        << "run it through live.sh";
    resolvectl({"dns", "veth-cli", oldDns});
    resolvectl({"domain", "veth-cli", "lan.test"});
    const std::string linkBefore = resolvectl({"dns", "veth-cli"}) + resolvectl({"domain", "veth-cli"});

    QarnTest::ScratchDir dir;
    DnswardTest::EventListener listener(kEventPort, kKey);
    bp::child watch(env("QARN_DNSWARD"),
                    bp::args = {"--log", dir.path("log"), "set", "--save", "-c", "--key", kKey, "--port",
                                std::to_string(kEventPort), "--dns", newDns},
                    bp::std_out > bp::null, bp::std_err > bp::null, bp::std_in < bp::null);

    auto event = listener.next(5s);
    ASSERT_TRUE(event) << readFile(dir.path("log"));
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsUnknown);
    // The leak check's probes go through the stub to our server, so the first pass is clean.
    event = listener.next(15s);
    ASSERT_TRUE(event) << readFile(dir.path("log"));
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsOk) << event->dump();

    // A DHCP renewal: the network manager sets its own server again.
    resolvectl({"dns", "veth-cli", oldDns});
    event = listener.waitFor(QarnEvents::kDnsErrList, 10s);
    ASSERT_TRUE(event) << readFile(dir.path("log"));
    EXPECT_EQ(event->value("data", ""),
              "Incorrect DNS list [" + oldDns + "]. Required DNS list [" + newDns + "]");
    event = listener.next(10s);
    ASSERT_TRUE(event);
    EXPECT_EQ(event->value("event", ""), QarnEvents::kDnsOk);
    EXPECT_EQ(resolvectl({"dns", "veth-cli"}), "Link 2 (veth-cli): " + newDns + "\n");

    watch.terminate();
    EXPECT_EQ(run(env("QARN_DNSWARD"), {"--log", dir.path("log"), "restore"}), "");
    EXPECT_EQ(resolvectl({"dns", "veth-cli"}) + resolvectl({"domain", "veth-cli"}), linkBefore);
}
