// The Linux platform layer of wgward: paths, children, the working copy and the tunnel script.
#include "linux/qarnplatform.h"

#include "fatal.h"
#include "toollog.h"

#include <boost/process.hpp>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <pthread.h>
#include <signal.h>
#include <sstream>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace bp = boost::process;
namespace fs = std::filesystem;

namespace wgward {

namespace {

// Debian's kill, run by absolute path without a shell.
const char* const killProgram = "/usr/bin/kill";
const std::string deletedSuffix = " (deleted)";

std::string readLink(const std::string& path)
{
    std::string target(4096, '\0');
    const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
    if (length < 0 || static_cast<std::size_t>(length) >= target.size())
        return {};
    target.resize(static_cast<std::size_t>(length));
    // A process whose program file was replaced (an update) still counts as that program.
    if (target.size() > deletedSuffix.size() &&
        target.compare(target.size() - deletedSuffix.size(), deletedSuffix.size(), deletedSuffix) == 0)
        target.resize(target.size() - deletedSuffix.size());
    return target;
}

// What /proc tells of one process: its parent, its state letter and its start time, which tells
// a process from a later one that got the same id.
struct ProcessInfo
{
    unsigned parent = 0;
    char state = '?';
    unsigned long long start = 0;
};

std::optional<ProcessInfo> processInfo(unsigned id)
{
    std::ifstream file("/proc/" + std::to_string(id) + "/stat");
    std::string text;
    if (!file || !std::getline(file, text))
        return std::nullopt;
    // The command name in parentheses may hold blanks and parentheses itself.
    const auto close = text.rfind(')');
    if (close == std::string::npos)
        return std::nullopt;
    std::istringstream fields(text.substr(close + 1));
    ProcessInfo info;
    std::string skipped;
    fields >> info.state >> info.parent;
    for (int field = 5; field < 22 && fields; ++field)
        fields >> skipped;
    fields >> info.start;
    if (!fields)
        return std::nullopt;
    return info;
}

std::vector<unsigned> processIds()
{
    std::unique_ptr<DIR, int (*)(DIR*)> proc(::opendir("/proc"), ::closedir);
    if (!proc)
        throw Fatal::withErrno("failed to enum WG processes");
    std::vector<unsigned> ids;
    while (const dirent* entry = ::readdir(proc.get())) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || id == 0 || id > 0xFFFFFFFFul)
            continue;
        ids.push_back(static_cast<unsigned>(id));
    }
    return ids;
}

// The processes of one tear-down, by id, with their start times.
using ProcessSet = std::map<unsigned, unsigned long long>;

// Whether the process `id` of `set` can still do anything: not gone, not a zombie, not replaced.
bool stillRunning(unsigned id, unsigned long long start)
{
    const auto info = processInfo(id);
    return info && info->start == start && info->state != 'Z' && info->state != 'X';
}

// Waits (bounded) until every process of `set` satisfies `done`.
template <typename Done> bool waitFor(const ProcessSet& set, std::chrono::milliseconds limit, Done done)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        bool all = true;
        for (const auto& [id, start] : set)
            all = all && done(id, start);
        if (all)
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool stoppedOrGone(unsigned id, unsigned long long start)
{
    const auto info = processInfo(id);
    return !info || info->start != start || info->state == 'T' || info->state == 't' || info->state == 'Z' ||
           info->state == 'X';
}

// Stops the roots and every descendant with SIGSTOP, so that none can start another child while
// the tree is collected; a process counts once it really stands still, since a fork it was in
// the middle of only shows in /proc when the fork is done. Each process is added to `frozen` as it
// is stopped, so a caller can still end them all when this fails half-way.
void freezeTrees(const std::vector<unsigned>& roots, ProcessSet& frozen)
{
    const unsigned ownId = static_cast<unsigned>(::getpid());
    auto freeze = [&](unsigned id, const ProcessInfo& info) {
        if (id == ownId || frozen.count(id))
            return false;
        frozen.emplace(id, info.start);
        ::kill(static_cast<pid_t>(id), SIGSTOP);
        return true;
    };
    for (const unsigned id : roots)
        if (const auto info = processInfo(id))
            freeze(id, *info);
    for (bool grown = !frozen.empty(); grown;) {
        waitFor(frozen, std::chrono::milliseconds(2000), stoppedOrGone);
        grown = false;
        for (const unsigned id : processIds()) {
            const auto info = processInfo(id);
            if (!info)
                continue;
            const auto parent = frozen.find(info->parent);
            if (parent != frozen.end() && stillRunning(parent->first, parent->second))
                grown = freeze(id, *info) || grown;
        }
    }
}

std::string ownExecutable()
{
    return readLink("/proc/self/exe");
}

bp::environment childEnvironment()
{
    bp::environment env = boost::this_process::environment();
    env["PATH"] = QarnPlatform::env_path();
    return env;
}

// Owns one file descriptor.
struct Descriptor
{
    explicit Descriptor(int fd) : fd(fd) {}
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int fd;
};

struct FileCloser
{
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// The script log, created if missing and truncated, for both output streams of the script.
File openScriptLog(const std::string& path)
{
    File file(std::fopen(path.c_str(), "we"));
    if (!file)
        throw Fatal::withErrno("cannot open " + path);
    return file;
}

// Runs bash on the tunnel script with one verb; throws `failure` when bash cannot start.
void runScript(const std::string& verb, const std::string& configPath, const std::string& scriptLog,
               const std::string& failure, const std::string& statusLabel)
{
    int status = 0;
    {
        File log = openScriptLog(scriptLog);
        try {
            bp::child script(bp::exe = QarnPlatform::bash_path(),
                             bp::args = {QarnPlatform::wg_quick_path(), verb, configPath}, childEnvironment(),
                             bp::std_in<bp::null, (bp::std_out & bp::std_err)> log.get());
            script.wait();
            status = script.native_exit_code();
        } catch (const bp::process_error& e) {
            throw Fatal(failure + ": " + e.what());
        }
    }
    ToolLog::say(statusLabel + QarnPlatform::completionStatus(status));
}

std::vector<std::string> readLines(const std::string& path)
{
    std::ifstream file(path);
    if (!file)
        throw Fatal::withErrno("cannot open " + path);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(file, line))
        lines.push_back(isValidUtf8(line) ? line : std::string());
    return lines;
}

} // namespace

std::string QarnPlatform::base_path()
{
    return fs::path(ownExecutable()).parent_path().parent_path().parent_path().string();
}

std::string QarnPlatform::bash_path()
{
    return base_path() + "/" + "bash";
}

std::string QarnPlatform::wg_quick_path()
{
    return base_path() + "/" + "wg-updown";
}

std::string QarnPlatform::wg_path()
{
    return base_path() + "/" + "wg";
}

std::string QarnPlatform::wg_netif_name()
{
    return "wg-qarn";
}

std::string QarnPlatform::internal_config_dir()
{
    return "/run/qarn-wgward";
}

std::string QarnPlatform::internal_config()
{
    return internal_config_dir() + "/" + wg_netif_name() + ".conf";
}

std::string QarnPlatform::env_path()
{
    return env_path(std::getenv("PATH"), base_path());
}

std::string QarnPlatform::env_path(const char* toolPath, const std::string& basePath)
{
    // Without a PATH of its own a root tool searches only absolute system folders.
    if (!toolPath)
        return basePath + ":" + "/usr/local/bin:/usr/bin:/usr/sbin";
    return basePath + ":" + toolPath;
}

void QarnPlatform::copyPrivately(const std::string& source, const std::string& target)
{
    const Descriptor in(::open(source.c_str(), O_RDONLY | O_CLOEXEC));
    if (in.fd < 0)
        throw Fatal::withErrno("cannot read " + source);
    // A new file, never written through an existing file or link of that name.
    Descriptor out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0)
        throw Fatal::withErrno("cannot create " + target);
    char buffer[8192];
    for (;;) {
        const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Fatal::withErrno("cannot read " + source);
        if (got == 0)
            break;
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(out.fd, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put < 0)
                throw Fatal::withErrno("cannot write " + target);
            done += put;
        }
    }
    if (::close(std::exchange(out.fd, -1)) != 0)
        throw Fatal::withErrno("cannot write " + target);
}

namespace {

// The lock file beside the working copy, in the root-only folder, opened without following a link.
int openTerminateLock()
{
    const std::string folder = QarnPlatform::internal_config_dir();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    const std::string path = folder + "/terminate.lock";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        throw Fatal::withErrno("cannot open " + path);
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            const Fatal failure = Fatal::withErrno("cannot lock " + path);
            ::close(fd);
            throw failure;
        }
    }
    return fd;
}

} // namespace

QarnPlatform::TerminateLock::TerminateLock() : fd(openTerminateLock()) {}

QarnPlatform::TerminateLock::~TerminateLock()
{
    ::close(fd);
}

void QarnPlatform::wait_for_terminate()
{
    const TerminateLock lock;
}

std::string QarnPlatform::prepare_config(const std::string& configPath)
{
    const std::string copy = internal_config();
    const fs::path folder = fs::path(copy).parent_path();
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    ::chmod(folder.c_str(), 0700);
    ::unlink(copy.c_str());
    copyPrivately(configPath, copy);
    return copy;
}

void QarnPlatform::stop_wireguard(const std::string& configPath, const std::string& scriptLog)
{
    ToolLog::say("WireGuard Stop command : " + wg_quick_path() + " down " + configPath);
    runScript("down", configPath, scriptLog, "failed to stop WireGuard process", "WireGuard Stop status : ");
}

WireguardState QarnPlatform::start_wireguard(const std::string& configPath, const std::string& scriptLog)
{
    stop_wireguard(configPath, scriptLog);
    ToolLog::say("WireGuard Start command : " + bash_path() + " " + wg_quick_path() + " up " + configPath);
    runScript("up", configPath, scriptLog, "failed to start WireGuard process", "WireGuard Start status : ");
    return collect_info_macos(configPath, scriptLog);
}

WireguardState QarnPlatform::collect_info_macos(const std::string& configPath, const std::string& scriptLog)
{
    WireguardState state;
    for (const auto& line : readLines(configPath))
        state.readConfigLine(line);
    for (const auto& line : readLines(scriptLog))
        state.readScriptLine(line);
    return state;
}

std::vector<unsigned> QarnPlatform::processesOf(const std::string& executable)
{
    std::vector<unsigned> ids;
    for (const unsigned id : processIds())
        if (readLink("/proc/" + std::to_string(id) + "/exe") == executable)
            ids.push_back(id);
    return ids;
}

bool QarnPlatform::killProcessTrees(const std::vector<unsigned>& roots,
                                    const std::function<void(unsigned)>& killRoot)
{
    ProcessSet frozen;
    std::exception_ptr failure;
    try {
        freezeTrees(roots, frozen);
        for (const unsigned id : roots)
            if (frozen.count(id))
                killRoot(id);
    } catch (...) {
        failure = std::current_exception();
    }
    // Also the roots again: a failure above must not leave a frozen process behind.
    for (const auto& [id, start] : frozen)
        if (stillRunning(id, start))
            ::kill(static_cast<pid_t>(id), SIGKILL);
    const bool gone = waitFor(frozen, std::chrono::milliseconds(10000),
                              [](unsigned id, unsigned long long start) { return !stillRunning(id, start); });
    if (failure)
        std::rethrow_exception(failure);
    return gone;
}

void QarnPlatform::stop_all_controllers()
{
    // Only processes running this very program are ours to end; a name match would also hit
    // editors, log viewers or other users' programs.
    const std::string self = ownExecutable();
    if (self.empty())
        throw Fatal::withErrno("failed to enum WG processes");
    const auto ids = processesOf(self);
    ToolLog::say("Enumerate WireGuard controllers status is done");
    const unsigned ownId = static_cast<unsigned>(::getpid());
    std::vector<unsigned> others;
    for (const unsigned id : ids) {
        ToolLog::say("WireGuard PID : " + std::to_string(id));
        if (id != ownId)
            others.push_back(id);
    }
    // The instances go with everything they started: a tunnel script left behind would finish
    // bringing its tunnel up after the tear-down.
    const bool gone = killProcessTrees(others, [](unsigned id) {
        ToolLog::say("WireGuard kill command : kill -9 " + std::to_string(id));
        int status = 0;
        try {
            bp::child kill(bp::exe = killProgram, bp::args = {"-9", std::to_string(id)}, childEnvironment(),
                           bp::std_in < bp::null);
            kill.wait();
            status = kill.native_exit_code();
        } catch (const bp::process_error& e) {
            throw Fatal(std::string("failed to kill WireGuard controller: ") + e.what());
        }
        ToolLog::say("Kill WireGuard controller status : " + completionStatus(status));
    });
    if (!gone)
        ToolLog::say("Warning: a WireGuard controller or one of its children is still running");
}

void QarnPlatform::set_thread_name(const std::string& name)
{
    ::pthread_setname_np(::pthread_self(), name.substr(0, 15).c_str());
}

std::string QarnPlatform::completionStatus(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return "exit status: " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) {
        const int signal = WTERMSIG(waitStatus);
        const char* name = ::sigabbrev_np(signal);
        std::string text = "signal: " + std::to_string(signal);
        if (name)
            text += std::string(" (SIG") + name + ")";
        if (WCOREDUMP(waitStatus))
            text += " (core dumped)";
        return text;
    }
    return "status: " + std::to_string(waitStatus);
}

} // namespace wgward
