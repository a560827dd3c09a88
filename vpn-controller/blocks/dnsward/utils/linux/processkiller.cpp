// Finds the other instances of this tool through /proc and kills them.
#include "utils/linux/processkiller.h"

#include "utils/logger.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <sys/types.h>
#include <unistd.h>

namespace Qarnet::Dnsward {

std::string ProcessKiller::executableOf(const std::string& pid)
{
    const std::string link = "/proc/" + pid + "/exe";
    char buffer[4096];
    const ssize_t n = ::readlink(link.c_str(), buffer, sizeof buffer - 1);
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<size_t>(n));
    // A program replaced on disk while running (a rebuild, an update) is still the same tool.
    static const std::string deleted = " (deleted)";
    if (path.size() > deleted.size() &&
        path.compare(path.size() - deleted.size(), deleted.size(), deleted) == 0)
        path.resize(path.size() - deleted.size());
    return path;
}

void ProcessKiller::StopDnsControllers()
{
    const std::string own = executableOf("self");
    DIR* proc = ::opendir("/proc");
    if (!proc || own.empty()) {
        if (proc)
            ::closedir(proc);
        logLine("ps.Processes() Failed, are you using windows?");
        return;
    }
    const pid_t self = ::getpid();
    std::string name = own.substr(own.rfind('/') + 1);
    while (dirent* entry = ::readdir(proc)) {
        const char* id = entry->d_name;
        if (*id < '1' || *id > '9' || std::strspn(id, "0123456789") != std::strlen(id))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(id));
        // Only this program: a bare name would also hit someone else's "dnsward".
        if (pid == self || executableOf(id) != own)
            continue;
        logLine(std::to_string(pid) + "\t" + name);
        if (::kill(pid, SIGKILL) != 0)
            logLine(std::string("os: ") + std::strerror(errno));
    }
    ::closedir(proc);
}

} // namespace Qarnet::Dnsward
