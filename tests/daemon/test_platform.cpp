// The pkill patterns name our own programs by their full path, anchored, never a bare word.
#include "qarn-daemon/platform.h"

#include <gtest/gtest.h>

#include <regex.h>

using namespace Qarnet::Daemon;

namespace {

// Checks the command lines and paths that the platform code builds, without starting or killing a
// process. The kill patterns are compiled here as POSIX extended expressions and searched for in a
// whole command line, which is how pkill -f uses them. Since that search may match at any
// position, the anchoring has to come from the pattern itself.
bool matches(const std::string& pattern, const std::string& commandLine)
{
    regex_t re;
    EXPECT_EQ(regcomp(&re, pattern.c_str(), REG_EXTENDED | REG_NOSUB), 0) << pattern;
    const bool m = regexec(&re, commandLine.c_str(), 0, nullptr, 0) == 0;
    regfree(&re);
    return m;
}

TEST(Platform, KillPatternsMatchOnlyOurOwnProgram)
{
    const auto args = Platform::commandToKillProcessIfRunning("openvpn", true);
    ASSERT_EQ(args.size(), 3u);
    EXPECT_EQ(args[0], "/usr/bin/pkill");
    EXPECT_EQ(args[1], "-f");
    const std::string ours = Platform::openVpnPath();
    EXPECT_TRUE(matches(args[2], ours + " --config /tmp/c.ovpn"));
    EXPECT_TRUE(matches(args[2], ours));
    EXPECT_FALSE(matches(args[2], "/usr/sbin/openvpn --config /etc/openvpn/work.conf"));
    // A longer name that merely begins with our path must not match, nor, in the next check, our
    // path as an argument of another program.
    EXPECT_FALSE(matches(args[2], ours + "x --config a"));
    EXPECT_FALSE(matches(args[2], "/bin/sh -c " + ours));

    EXPECT_TRUE(matches(Platform::commandToKillProcessIfRunning("dnsward")[2], Platform::dnsControllerPath() + " --log x"));
    EXPECT_TRUE(matches(Platform::commandToKillProcessIfRunning("wgward")[2], Platform::wireGuardPath() + " terminate"));
}

TEST(Platform, PatternEscapesRegexCharactersOfThePath)
{
    const std::string path = "/opt/q.a+r(n)/x[1]$/openvpn";
    const auto pattern = Platform::anchoredProcessPattern(path);
    EXPECT_TRUE(matches(pattern, path + " --config a"));
    // An unescaped dot would accept the X. In the next line "qaar" and "x1" are what the dot, a+
    // and [1] would accept if read as operators.
    EXPECT_FALSE(matches(pattern, "/opt/qXa+r(n)/x[1]$/openvpn"));
    EXPECT_FALSE(matches(pattern, "/opt/qaar(n)/x1/openvpn"));
}

TEST(Platform, PathsLieInTheProgramDirectory)
{
    const std::string dir = Platform::programLocationDir();
    ASSERT_FALSE(dir.empty());
    EXPECT_EQ(Platform::wireGuardPath(), dir + "/vpn-controller/wgward/wgward");
    EXPECT_EQ(Platform::dnsControllerPath(), dir + "/vpn-controller/dnsward/dnsward");
    EXPECT_EQ(Platform::killSwitchArgs(), ArgumentList{dir + "/vpn-controller/killswitch/block-rules.sh"});
    EXPECT_EQ(Platform::fullPathToExecutable("no-such-file"), "");
}

} // namespace
