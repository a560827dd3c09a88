// The content checks of the configurations the tunnel programs get as root: what the GUI's
// templates write passes, anything that would run, read or write other files does not.
#include "qarn-daemon/commands/tunnelconfigcheck.h"

#include <gtest/gtest.h>
#include <string>

using Qarnet::Daemon::TunnelConfigCheck;

namespace {

// Hands whole configuration texts to the two checks and looks at the verdict and at the reason
// they give. The builders and kWireGuard supply texts that must pass; the refusal cases add a line
// or a block to such a text, so that the addition is what decides. The checks work on the text
// alone, so no daemon, file or namespace is needed here.
const char* const kKey = "-----BEGIN OpenVPN Static key V1-----\n"
                         "0123456789abcdef0123456789abcdef\n"
                         "fedcba9876543210fedcba9876543210\n"
                         "-----END OpenVPN Static key V1-----\n";
const char* const kCa = "-----BEGIN CERTIFICATE-----\n"
                        "MIIBszCCAVmgAwIBAgIUQarnTestCertificate+/=\n"
                        "-----END CERTIFICATE-----\n";

// What the UDP template gives for ports 443 and 1194, MTU 1300 and maintenance mode.
std::string udpConfig(const std::string& extra = {})
{
    return std::string("client\ndev tun\nproto udp\nremote 172.30.0.1 443\nremote 172.30.0.1 1194\n\n") +
           "remote-random\nremote-cert-tls server\ndata-ciphers CHACHA20-POLY1305\n\ntun-mtu  1300\npull\n" +
           "nobind\nmute-replay-warnings\nreplay-window 256\nauth-user-pass\nkey-direction 1\nreneg-sec 0\n" +
           "resolv-retry infinite\ncompress\nverb 3\nmute 10\nfast-io\npersist-key\npersist-tun\n" +
           "pull-filter ignore \"ifconfig-ipv6\"\npull-filter ignore \"route-ipv6\"\n\n" + extra + "<ca>\n" +
           kCa + "</ca>\n<tls-auth>\n#\n# 2048 bit OpenVPN static key\n#\n" + kKey + "</tls-auth>\n";
}

// The TCP template after the tls-crypt switch: key-direction gone, the block renamed.
std::string tcpCryptConfig()
{
    return std::string(
               "client\r\ndev tun\r\nproto tcp\r\nremote 172.30.0.1 20077\r\nremote-cert-tls server\r\n") +
           "data-ciphers AES-256-GCM\r\n\r\npull\r\nnobind\r\nauth-user-pass\r\n\r\nreneg-sec 0\r\n" +
           "resolv-retry infinite\r\ncompress\r\nverb 3\r\nmute "
           "10\r\npersist-key\r\npersist-tun\r\n\r\n<ca>\r\n" +
           kCa + "</ca>\r\n<tls-crypt>\r\n" + kKey + "</tls-crypt>";
}

// Holds the value forms that have to be accepted: base64 keys, lists with a comma and a blank,
// IPv6 networks, and an address with a port.
const char* const kWireGuard =
    "[Interface]\nPrivateKey = cHEijdJ0XFrqlOCvgBYanFThOEcpjwn8PAPsr1W5sZx=\n"
    "Address = 10.66.0.2/32, fd00::2/128\nDNS = 10.66.0.1, 10.66.0.2\nMTU = 1380\n\n"
    "[Peer]\nPublicKey = cHVibGlja2V5cHVibGlja2V5cHVibGlja2V5cHVibGk=\n"
    "AllowedIPs = 0.0.0.0/0, ::/0\nEndpoint = 172.30.0.1:51820\n";

TEST(TunnelConfigCheck, TemplateOutputPasses)
{
    std::string problem;
    EXPECT_TRUE(TunnelConfigCheck::checkOpenVpnConfiguration(udpConfig(), problem)) << problem;
    EXPECT_TRUE(TunnelConfigCheck::checkOpenVpnConfiguration(tcpCryptConfig(), problem)) << problem;
    EXPECT_TRUE(TunnelConfigCheck::checkWireGuardConfiguration(kWireGuard, problem)) << problem;
}

TEST(TunnelConfigCheck, OpenVpnRefusesWhatReachesBeyondTheTunnel)
{
    // One line in which "up" begins after 257 characters. A reader with a fixed line buffer takes
    // the rest of such a line as a new one, so text in the middle could become a directive.
    const std::string longRemote = "remote " + std::string(250, 'a') + "up /bin/sh\n";
    struct Case
    {
        const char* what;
        // A std::string, so that the NUL case keeps its zero byte. Its length is given as 18,
        // which is 6 for "verb 3", 1 for the NUL and 11 for the rest; without it the text would
        // end at the NUL.
        std::string text;
    } cases[] = {
        {"up script", udpConfig("up /bin/sh\n")},
        {"plugin", udpConfig("plugin /tmp/x.so\n")},
        {"log file", udpConfig("log /etc/passwd\n")},
        {"status file", udpConfig("status /etc/passwd 1\n")},
        {"pid file", udpConfig("writepid /etc/passwd\n")},
        {"script security", udpConfig("script-security 2\n")},
        {"credentials file", udpConfig("auth-user-pass /etc/shadow\n")},
        {"nested config", udpConfig("config /tmp/other.conf\n")},
        {"quoted directive", udpConfig("\"up\" /bin/sh\n")},
        {"option form", udpConfig("--up /bin/sh\n")},
        {"connection block", udpConfig("<connection>\nremote 1.2.3.4\n</connection>\n")},
        {"inline credentials", udpConfig("<auth-user-pass>\nu\np\n</auth-user-pass>\n")},
        {"line cut by openvpn's reader", udpConfig(longRemote)},
        {"directive after a block end", udpConfig() + "<ca>\n</ca>up /bin/sh\n"},
        {"unclosed block", udpConfig() + "<ca>\n"},
        {"NUL byte", udpConfig(std::string("verb 3\0up /bin/sh\n", 18))},
        {"tunnel device name", udpConfig("dev tap0\n")},
    };
    for (const auto& c : cases) {
        // Fresh for each case, so that the reason of an earlier refusal cannot satisfy the check
        // below.
        std::string problem;
        EXPECT_FALSE(TunnelConfigCheck::checkOpenVpnConfiguration(c.text, problem)) << c.what;
        EXPECT_FALSE(problem.empty()) << c.what;
    }
}

TEST(TunnelConfigCheck, WireGuardRefusesHooks)
{
    // Accepted as it stands. It ends inside [Peer], so a line appended to it belongs to that
    // section; the interface settings are therefore put in front, under an [Interface] header of
    // their own.
    const std::string base = kWireGuard;
    struct Case
    {
        const char* what;
        std::string text;
        // Two cases have to pass: a hook behind # is only a comment, and a keepalive is an
        // ordinary peer setting. The lower-case preup has to fail, so the case of a name must not
        // matter.
        bool passes;
    } cases[] = {
        {"PostUp", base + "PostUp = touch /tmp/owned\n", false},
        {"lower-case hook", "[Interface]\npreup=id\n" + base, false},
        {"SaveConfig", "[Interface]\nSaveConfig = true\n" + base, false},
        {"routing table", "[Interface]\nTable = off\n" + base, false},
        {"setting before any section", "PrivateKey = x\n" + base, false},
        {"shell characters in a value", base + "Endpoint = $(id):1\n", false},
        {"commented-out hook", base + "# PostUp = touch /tmp/owned\n", true},
        {"keepalive", base + "PersistentKeepalive = 25\n", true},
    };
    for (const auto& c : cases) {
        std::string problem;
        EXPECT_EQ(TunnelConfigCheck::checkWireGuardConfiguration(c.text, problem), c.passes)
            << c.what << ": " << problem;
    }
}

} // namespace
