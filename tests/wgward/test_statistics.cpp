// Reading the byte counters from `wg show` and the reports the statistics thread sends.
#include "datagram.h"
#include "trafficreporter.h"
#include "wireguardstatistics.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

using wgward::Datagram;
using wgward::stat_bytes;
using wgward::TrafficReporter;
using wgward::WireguardStatistics;

namespace {

// Follows the counters from text to message: stat_bytes converts one size,
// WireguardStatistics::parse finds the sizes in the output of wg, Datagram formats the messages,
// and TrafficReporter decides which of them a read produces. The input is literal text and values,
// so no interface or socket is needed. TrafficReporter remembers earlier reads, so the order of
// the onRead calls matters in its tests; an empty optional stands for a failed read.
TEST(StatBytes, EveryUnitWgPrints)
{
    // Number and unit are joined here, unlike in wg's own output. 1.17 * 1024 = 1198.08 gives
    // 1198. Text that is no valid size gives 0, the same as a true "0B", and a value too large for
    // 64 bits stops at the maximum instead of wrapping.
    const struct
    {
        const char* text;
        std::uint64_t bytes;
    } cases[] = {
        {"0B", 0},
        {"12B", 12},
        {"1.17KiB", 1198}, // cut, not rounded
        {"1.50MiB", 1572864},
        {"1.5GiB", 1610612736},
        {"2.00TiB", 2199023255552ull},
        {"1.25TiB", 1374389534720ull},
        {"3PiB", 0}, // no such unit from wg: not a number once "B" is gone
        {"12", 0},
        {"abcKiB", 0},
        {"-1.0KiB", 0},
        {"", 0},
        {"99999999999TiB", std::numeric_limits<std::uint64_t>::max()},
    };
    for (const auto& c : cases)
        EXPECT_EQ(stat_bytes(c.text), c.bytes) << c.text;
}

const char* const oneHandshake = R"(interface: wg-qarn
  public key: 2eWOMmXSO7VEVxZrRdzxKKwoTFZBGSyHgdv2XeUGsFo=
  private key: (hidden)
  listening port: 43101
  fwmark: 0xca6c

peer: Qp5Nxc9fV7yYWl4fZrEEGytqDyATb0GjVm8Ls9aYuhs=
  endpoint: 172.30.0.1:51820
  allowed ips: 0.0.0.0/0
  latest handshake: 1 second ago
  transfer: 1.17 KiB received, 2.34 KiB sent
)";

// Before a handshake wg prints neither a handshake nor a transfer line, so there is nothing to
// read, which is different from counters of zero.
const char* const beforeHandshake = R"(interface: wg-qarn
  public key: 2eWOMmXSO7VEVxZrRdzxKKwoTFZBGSyHgdv2XeUGsFo=
  private key: (hidden)
  listening port: 43101

peer: Qp5Nxc9fV7yYWl4fZrEEGytqDyATb0GjVm8Ls9aYuhs=
  endpoint: 172.30.0.1:51820
  allowed ips: 0.0.0.0/0
)";

// The first peer has no transfer line and the last two have one. Only the middle peer's counters
// may come back: no sum, and not the last match.
const char* const severalPeers = R"(interface: wg-qarn
  public key: 2eWOMmXSO7VEVxZrRdzxKKwoTFZBGSyHgdv2XeUGsFo=
  listening port: 43101

peer: AAAANxc9fV7yYWl4fZrEEGytqDyATb0GjVm8Ls9aYuhs=
  allowed ips: 10.1.0.0/16

peer: Qp5Nxc9fV7yYWl4fZrEEGytqDyATb0GjVm8Ls9aYuhs=
  endpoint: 172.30.0.1:51820
  allowed ips: 0.0.0.0/0
  latest handshake: 3 minutes, 2 seconds ago
  transfer: 3.21 TiB received, 92 B sent

peer: BBBBNxc9fV7yYWl4fZrEEGytqDyATb0GjVm8Ls9aYuhs=
  allowed ips: 10.2.0.0/16
  latest handshake: 1 hour ago
  transfer: 5 B received, 7 B sent
)";

TEST(WgShow, CountsOfTheFirstPeerWithATransferLine)
{
    // The expected values are cut to whole bytes: 2.34 * 1024 = 2396.16 gives 2396, and 3.21 TiB
    // gives 3529432325160. A transfer line of zero bytes still counts as a successful read.
    const struct
    {
        const char* name;
        std::string output;
        std::optional<WireguardStatistics> statistics;
    } cases[] = {
        {"one peer", oneHandshake, WireguardStatistics{1198, 2396}},
        {"no transfer line before the handshake", beforeHandshake, std::nullopt},
        {"several peers", severalPeers, WireguardStatistics{3529432325160ull, 92}},
        {"bytes only", "  transfer: 0 B received, 92 B sent\n", WireguardStatistics{0, 92}},
        {"a transfer line of another shape is passed over",
         "  transfer: 1 B received, received, 2 B sent\n  transfer: 4 B received, 5 B sent\n",
         WireguardStatistics{4, 5}},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto statistics = WireguardStatistics::parse(c.output);
        // Both sides must agree before the block below dereferences c.statistics.
        ASSERT_EQ(statistics.has_value(), c.statistics.has_value()) << c.name;
        if (statistics) {
            EXPECT_EQ(statistics->received, c.statistics->received) << c.name;
            EXPECT_EQ(statistics->sent, c.statistics->sent) << c.name;
        }
    }
}

TEST(Datagrams, StateLine)
{
    // Each DNS server becomes its own dhcp-option, each address is written twice, and IPv6 comes
    // before IPv4. The interface name is set but does not appear in this message.
    wgward::WireguardState full;
    full.netif_name = "wg-qarn";
    full.dns = {"10.8.0.1", "10.8.0.2"};
    full.ipv4 = "10.8.0.2/32";
    full.ipv6 = "fd00::2/128";
    EXPECT_EQ(Datagram::stateMessage(full),
              ">LOG:1,,PUSH: Received control message: 'PUSH_REPLY,dhcp-option DNS 10.8.0.1,dhcp-option DNS "
              "10.8.0.2,ifconfig-ipv6 fd00::2/128 fd00::2/128,ifconfig 10.8.0.2/32 10.8.0.2/32");

    // Missing values leave their places empty instead of being dropped: two commas in a row where
    // the DNS options would be, and two spaces after ifconfig-ipv6.
    wgward::WireguardState bare;
    bare.ipv4 = "10.8.0.2/32";
    EXPECT_EQ(Datagram::stateMessage(bare), ">LOG:1,,PUSH: Received control message: "
                                            "'PUSH_REPLY,,ifconfig-ipv6  ,ifconfig 10.8.0.2/32 10.8.0.2/32");
}

TEST(Datagrams, ByteCountAndDeviceName)
{
    // The byte count ends in a line feed, while the state and device name messages do not. The
    // largest value has to print as unsigned, not as -1.
    EXPECT_EQ(Datagram::bytecountMessage({0, 92}), ">BYTECOUNT:0,92\n");
    EXPECT_EQ(Datagram::bytecountMessage({std::numeric_limits<std::uint64_t>::max(), 1}),
              ">BYTECOUNT:18446744073709551615,1\n");
    EXPECT_EQ(Datagram::deviceNameMessage(), ">DEVNAME:wg-qarn");
}

TEST(TrafficReports, FirstSuccessAnnouncesTheTunnelThenOnlyCounts)
{
    wgward::WireguardState state;
    state.ipv4 = "10.8.0.2/32";
    TrafficReporter reporter(state);
    EXPECT_TRUE(reporter.onRead(std::nullopt).empty()) << "nothing before the first success";
    // The first successful read returns the announcements and its own count together, in this
    // order; later successes return the count alone.
    EXPECT_EQ(reporter.onRead(WireguardStatistics{1, 2}),
              (std::vector<std::string>{">CONNECTED:", ">DEVNAME:wg-qarn", Datagram::stateMessage(state),
                                        ">BYTECOUNT:1,2\n"}));
    EXPECT_EQ(reporter.onRead(WireguardStatistics{3, 4}), (std::vector<std::string>{">BYTECOUNT:3,4\n"}));
}

TEST(TrafficReports, TenMissingInterfacesThenErrorsForTheWholeRun)
{
    TrafficReporter reporter({});
    // This first success uses up the announcement, so each read in the loop returns exactly one
    // message.
    reporter.onRead(WireguardStatistics{});
    std::vector<std::string> failures;
    // Reads 1 to 30 after the first success; 5 to 9 and 20 to 30 fail.
    for (int read = 1; read <= 30; ++read) {
        // Reads 5 to 9 are 5 failures and 20 to 30 are 11, which makes 16. The tenth failure is
        // read 24, so reads 25 to 30 report errors. The successes in between do not reset the
        // count; if they did, only read 30 would.
        const bool fails = (read >= 5 && read <= 9) || read >= 20;
        const auto messages = reporter.onRead(fails ? std::nullopt : std::optional(WireguardStatistics{}));
        ASSERT_EQ(messages.size(), 1u);
        if (fails)
            failures.push_back(messages.front());
        else
            EXPECT_EQ(messages.front(), ">BYTECOUNT:0,0\n");
    }
    ASSERT_EQ(failures.size(), 16u);
    for (std::size_t i = 0; i < failures.size(); ++i)
        EXPECT_EQ(failures[i], i < 10 ? ">NO WG INTERFACE:" : ">ERROR:") << "failure " << i + 1;
}

} // namespace
