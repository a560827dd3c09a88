// Paths of the programs and files the daemon uses, relative to its own program directory.
#pragma once

#include <string>
#include <vector>

namespace Qarnet::Daemon {

using ArgumentList = std::vector<std::string>;

class Platform
{
public:
    static void initialize();

    // The folder that holds the daemon's own executable (the installed product's folder).
    static std::string programLocationDir();
    // programLocationDir() + "/" + name when that is an executable regular file; else empty.
    static std::string fullPathToExecutable(const std::string& name);

    static std::string openVpnPath();
    static std::string wireGuardPath();
    static std::string dnsControllerName();
    static std::string dnsControllerPath();
    static std::string dnsLog();
    static std::string killswitchModeFile();
    static ArgumentList killSwitchArgs();
    // The GUI executable that passes the peer check of the daemon link.
    static std::string guiExecutablePath();
    static std::string signoutScriptName();
    static std::string updateScriptPath();
    static std::string installerDataPath();
    static std::string socketPath();
    // The one-instance lock, beside the socket.
    static std::string instanceLockPath();
    static std::vector<std::string> allowedClients();

    // "/usr/bin/pkill -f PATTERN" for one of our own programs. The pattern anchors the program's
    // full path in the program directory, so that root never kills another user's process of the
    // same name; the flag has no effect.
    static ArgumentList commandToKillProcessIfRunning(const std::string& processName, bool flag = false);
    // "^<escaped path>( |$)": an extended regular expression matching a command line that starts
    // with exactly this program.
    static std::string anchoredProcessPattern(const std::string& programPath);

    static ArgumentList toWideStringVector(const ArgumentList& args) { return args; }
};

} // namespace Qarnet::Daemon
