// The tunnel facts wgward reads from the configuration and from the tunnel script's output.
#include "linux/qarnplatform.h"
#include "support/scratchdir.h"
#include "wireguardstate.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using wgward::WireguardState;

namespace {

// Checks how WireguardState picks DNS servers, interface name and addresses out of text, line by
// line, and how collect_info_macos does so from two files. The first two tests are tables: each
// row is fed to a fresh state and the fields are compared with the row's expected values. The last
// two write their input into a scratch directory and go through the file reading as well.
struct DnsCase
{
    const char* name;
    std::vector<std::string> lines;
    std::vector<std::string> dns;
};

TEST(TunnelFacts, DnsServersFromTheConfiguration)
{
    const DnsCase cases[] = {
        {"two servers", {"DNS = 10.8.0.1, 10.8.0.2"}, {"10.8.0.1", "10.8.0.2"}},
        {"no blank after the comma", {"DNS = 10.8.0.1,10.8.0.2"}, {"10.8.0.1,10.8.0.2"}},
        {"commented-out line counts", {"# DNS = 10.9.9.9"}, {"10.9.9.9"}},
        {"several lines add up",
         {"DNS = 10.8.0.1", "[Peer]", "DNS = fd00::1, 10.8.0.3"},
         {"10.8.0.1", "fd00::1", "10.8.0.3"}},
        {"text after the last marker", {"x DNS = 1.1.1.1 DNS = 10.8.0.1"}, {"10.8.0.1"}},
        {"empty pieces kept", {"DNS = 10.8.0.1, "}, {"10.8.0.1", ""}},
        {"no DNS line", {"[Interface]", "Address = 10.8.0.2/32", "DNS=10.8.0.1"}, {}},
    };
    for (const auto& c : cases) {
        // Servers add up over the lines of one state, so each row needs its own.
        WireguardState state;
        for (const auto& line : c.lines)
            state.readConfigLine(line);
        EXPECT_EQ(state.dns, c.dns) << c.name;
    }
}

struct ScriptCase
{
    const char* name;
    std::vector<std::string> lines;
    std::string netif, ipv4, ipv6;
};

TEST(TunnelFacts, InterfaceAndAddressesFromTheScriptOutput)
{
    // Unlike the DNS servers, addresses do not add up: a later ifconfig line replaces the earlier
    // one.
    const ScriptCase cases[] = {
        {"our script's lines",
         {"[#] ip link add wg-qarn type wireguard", "[#] ip -4 address add 10.66.0.2/32 dev wg-qarn",
          "[+] Interface for wg-qarn is wg-qarn", "[#] ifconfig wg-qarn inet 10.66.0.2/32 10.66.0.2 alias",
          "[#] ifconfig wg-qarn inet6 fd00::2/128 alias"},
         "wg-qarn",
         "10.66.0.2/32",
         "fd00::2/128"},
        {"macOS form",
         {"[+] Interface for wg-qarn is utun3", "[#] ifconfig utun3 inet 10.8.0.2/32 10.8.0.2 alias"},
         "utun3",
         "10.8.0.2/32",
         ""},
        {"the last address wins",
         {"[#] ifconfig wg-qarn inet 10.8.0.2/32 10.8.0.2 alias",
          "[#] ifconfig wg-qarn inet 10.8.0.7/32 10.8.0.7 alias"},
         "",
         "10.8.0.7/32",
         ""},
        {"route lines are ignored", {"[#] route -q -n add -inet 0.0.0.0/1 -interface utun3"}, "", "", ""},
        {"word without a blank after it", {"ifconfig-inet6"}, "", "", "ifconfig-inet6"},
        {"nothing printed", {"wg-quick: `wg-qarn' already exists"}, "", "", ""},
    };
    for (const auto& c : cases) {
        WireguardState state;
        for (const auto& line : c.lines)
            state.readScriptLine(line);
        EXPECT_EQ(state.netif_name, c.netif) << c.name;
        EXPECT_EQ(state.ipv4, c.ipv4) << c.name;
        EXPECT_EQ(state.ipv6, c.ipv6) << c.name;
    }
}

void write(const std::string& path, const std::string& text)
{
    // Binary mode keeps the invalid bytes and line ends as given. The temporary stream closes at
    // the end of the statement, so the text is on disk before the test reads it.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(TunnelFacts, CollectsFromBothFilesAndCountsInvalidTextAsEmpty)
{
    QarnTest::ScratchDir dir;
    write(dir.path("wg-qarn.conf"), "[Interface]\nDNS = 10.8.0.1, 10.8.0.2\nDNS = \xff\xfe 9.9.9.9\n");
    write(dir.path("script.log"), "[+] Interface for wg-qarn is wg-qarn\n"
                                  "[#] ifconfig wg-qarn inet 10.8.0.2/32 10.8.0.2 alias\n"
                                  "[#] ifconfig wg-qarn inet 10.9.0.9/32 \xc3\x28 alias\n");
    const auto state =
        wgward::QarnPlatform::collect_info_macos(dir.path("wg-qarn.conf"), dir.path("script.log"));
    EXPECT_EQ(state.netif_name, "wg-qarn");
    EXPECT_EQ(state.dns, (std::vector<std::string>{"10.8.0.1", "10.8.0.2"}));
    EXPECT_EQ(state.ipv4, "10.8.0.2/32");
}

TEST(TunnelFacts, MissingScriptLogIsFatal)
{
    QarnTest::ScratchDir dir;
    // The configuration exists, so the missing log is what makes the call throw.
    write(dir.path("wg-qarn.conf"), "[Interface]\n");
    EXPECT_THROW(wgward::QarnPlatform::collect_info_macos(dir.path("wg-qarn.conf"), dir.path("none.log")),
                 std::exception);
}

} // namespace
