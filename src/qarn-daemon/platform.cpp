// Program-directory paths and the system programs the daemon runs.
#include "qarn-daemon/platform.h"

#include "qarn-daemon/daemonoptions.h"
#include "qarn-daemon/log.h"

#include <climits>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {
const char* const kPkill = "/usr/bin/pkill";

// Linux-only: the running program's path from /proc/self/exe.
std::string readProgramDir()
{
    std::error_code ec;
    // If the executable is replaced while running, Linux adds " (deleted)" to the link's target.
    // That touches only the file name, which parent_path() cuts off.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) {
        return {};
    }
    return exe.parent_path().string();
}
} // namespace

void Platform::initialize() {}

std::string Platform::programLocationDir()
{
    // Read once per process. An empty result after a failure is kept as well, so callers see the
    // same answer throughout.
    static const std::string dir = readProgramDir();
    return dir;
}

std::string Platform::fullPathToExecutable(const std::string& name)
{
    const std::string dir = programLocationDir();
    // Without this check an empty folder would turn the name "openvpn" into "/openvpn" at the file
    // system's root.
    if (dir.empty() || name.empty()) {
        return {};
    }
    const std::string path = dir + "/" + name;
    struct stat st
    {
    };
    // The file type is tested as well because a directory can also pass X_OK. stat() follows
    // links, so a link to an executable file is accepted.
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(path.c_str(), X_OK) != 0) {
        return {};
    }
    return path;
}

std::string Platform::openVpnPath()
{
    return programLocationDir() + "/openvpn";
}

std::string Platform::wireGuardPath()
{
    return programLocationDir() + "/vpn-controller/wgward/wgward";
}

std::string Platform::dnsControllerName()
{
    return "dnsward";
}

std::string Platform::dnsControllerPath()
{
    return programLocationDir() + "/vpn-controller/dnsward/" + dnsControllerName();
}

std::string Platform::dnsLog()
{
    return Log::path() + "/dnsward.log";
}

std::string Platform::killswitchModeFile()
{
    // Lies in the log folder, so it moves with --log-dir.
    return Log::path() + "/killswitch.persistent";
}

ArgumentList Platform::killSwitchArgs()
{
    return {programLocationDir() + "/vpn-controller/killswitch/block-rules.sh"};
}

std::string Platform::guiExecutablePath()
{
    return programLocationDir() + "/Qarn";
}

std::string Platform::signoutScriptName()
{
    return "signout.sh";
}

std::string Platform::updateScriptPath()
{
    return DaemonOptions::current().updateScript;
}

std::string Platform::installerDataPath()
{
    return DaemonOptions::current().installerData;
}

std::string Platform::socketPath()
{
    return DaemonOptions::current().socketPath;
}

std::string Platform::instanceLockPath()
{
    // The lock follows the socket: "/run/a/b.sock" gives "/run/a/qarn-daemon.lock". Daemons whose
    // sockets lie in different folders therefore take different locks.
    return (std::filesystem::path(socketPath()).parent_path() / "qarn-daemon.lock").string();
}

std::vector<std::string> Platform::allowedClients()
{
    return DaemonOptions::current().allowClients;
}

ArgumentList Platform::commandToKillProcessIfRunning(const std::string& processName, bool /*flag*/)
{
    // wgward and the DNS controller lie in subfolders, so their names must be mapped to the same
    // paths they are started from. Any other name is taken to lie directly in the program
    // directory.
    std::string program;
    if (processName == "openvpn") {
        program = openVpnPath();
    } else if (processName == "wgward") {
        program = wireGuardPath();
    } else if (processName == dnsControllerName()) {
        program = dnsControllerPath();
    } else {
        program = programLocationDir() + "/" + processName;
    }
    // With -f pkill compares the whole command line; without it only the process name is compared,
    // and a pattern holding a full path could not match.
    return {kPkill, "-f", anchoredProcessPattern(program)};
}

std::string Platform::anchoredProcessPattern(const std::string& programPath)
{
    std::string pattern = "^";
    for (const char c : programPath) {
        // Characters special in a regular expression get a backslash, so a dot matches only a dot.
        // "/opt/q.x/openvpn" becomes "^/opt/q\.x/openvpn( |$)", which matches "/opt/q.x/openvpn
        // --config a" but not "/opt/q.x/openvpn2".
        if (std::string("\\.[]()*+?{}|^$").find(c) != std::string::npos) {
            pattern += '\\';
        }
        pattern += c;
    }
    pattern += "( |$)";
    return pattern;
}

} // namespace Qarnet::Daemon
