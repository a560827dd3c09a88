// Test helper: runs a real qarn-daemon from a private program folder, in a network namespace of its
// own (it must never change the host's firewall or DNS), with its own log folder and socket.
#pragma once

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QarnTest {

inline std::string envOr(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void writeScript(const std::string& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
}

// Polls until the condition holds or the time is up.
template <typename Condition>
bool waitFor(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(5))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return condition();
}

inline std::string selfExecutable()
{
    return std::filesystem::read_symlink("/proc/self/exe").string();
}

class DaemonProcess
{
public:
    // A private program folder (mode 0755) holding a copy of the daemon.
    DaemonProcess()
    {
        char pattern[] = "/tmp/qarn-daemon-test.XXXXXX";
        m_dir = ::mkdtemp(pattern);
        ::chmod(m_dir.c_str(), 0755);
        m_programDir = m_dir + "/program";
        std::filesystem::create_directories(m_programDir);
        std::filesystem::copy_file(envOr("QARN_BUNDLE_DIR", "build/bundle") + "/qarn-daemon", daemonPath());
        std::filesystem::create_directories(logDir());
    }
    ~DaemonProcess()
    {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    DaemonProcess(const DaemonProcess&) = delete;
    DaemonProcess& operator=(const DaemonProcess&) = delete;

    std::string dir() const { return m_dir; }
    std::string programDir() const { return m_programDir; }
    std::string daemonPath() const { return m_programDir + "/qarn-daemon"; }
    std::string logDir() const { return m_dir + "/log"; }
    // The socket the daemon listens on: its own, or the last --socket given to start().
    std::string socketPath() const
    {
        return m_socketOverride.empty() ? m_dir + "/qarn.sock" : m_socketOverride;
    }
    std::string consolePath() const { return m_dir + "/console.txt"; }
    std::string console() const { return readFile(consolePath()); }
    pid_t pid() const { return m_pid; }

    // Starts the daemon with --log-dir and --socket and the extra arguments, and waits until its
    // socket answers. The test program itself is an allowed client unless allowSelf is false.
    bool start(std::vector<std::string> extra = {}, bool allowSelf = true)
    {
        spawn(std::move(extra), allowSelf);
        // The socket listens before the signal handler is set up: a SIGTERM in between would end
        // the daemon by the default action, so wait for the line logged after the handler.
        return waitFor([this]() { return socketAnswers(); }) &&
               waitFor([this]() { return console().find("{QarnServer} Starting I/O") != std::string::npos; });
    }

    void spawn(std::vector<std::string> extra, bool allowSelf)
    {
        for (size_t i = 0; i + 1 < extra.size(); ++i) {
            if (extra[i] == "--socket") {
                m_socketOverride = extra[i + 1];
            }
        }
        std::vector<std::string> args = {"/usr/bin/unshare", "--net",  "--",       daemonPath(),
                                         "--log-dir",        logDir(), "--socket", socketPath()};
        if (allowSelf) {
            args.push_back("--allow-client");
            args.push_back(selfExecutable());
        }
        args.insert(args.end(), extra.begin(), extra.end());
        m_pid = ::fork();
        if (m_pid == 0) {
            const int out = ::open(consolePath().c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            ::dup2(out, 1);
            ::dup2(out, 2);
            std::vector<char*> argv;
            for (auto& a : args) {
                argv.push_back(a.data());
            }
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
    }

    bool socketAnswers() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", socketPath().c_str());
        const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        ::close(fd);
        return ok;
    }

    // Starts the daemon like start() without waiting for it to serve (for a daemon that is to end
    // by itself).
    void launch(std::vector<std::string> extra = {}) { spawn(std::move(extra), true); }

    // The exit status of a daemon that ends by itself (-1 when it did not end in time or normally).
    int waitForExit(std::chrono::milliseconds limit = std::chrono::seconds(5))
    {
        int status = 0;
        if (m_pid <= 0 || !waitFor([&]() { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; }, limit)) {
            return -1;
        }
        m_pid = -1;
        m_lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_lastStatus;
    }

    // SIGTERM, then the exit status (SIGKILL after 5 s; -1 when it did not end normally).
    int stop()
    {
        if (m_pid <= 0) {
            return m_lastStatus;
        }
        ::kill(m_pid, SIGTERM);
        int status = 0;
        const bool ended = waitFor([&]() { return ::waitpid(m_pid, &status, WNOHANG) == m_pid; });
        if (!ended) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
        }
        m_pid = -1;
        m_lastStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return m_lastStatus;
    }

    // All daemon log files, oldest name first, concatenated.
    std::string logText() const
    {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(logDir())) {
            if (e.path().string().find(".qarn-daemon.log") != std::string::npos) {
                names.push_back(e.path().string());
            }
        }
        std::sort(names.begin(), names.end());
        std::string text;
        for (const auto& n : names) {
            text += readFile(n);
        }
        return text;
    }

    int openFdCount() const
    {
        int count = 0;
        std::error_code ec;
        for (auto it = std::filesystem::directory_iterator("/proc/" + std::to_string(m_pid) + "/fd", ec);
             !ec && it != std::filesystem::directory_iterator(); ++it) {
            ++count;
        }
        return count;
    }

private:
    std::string m_dir;
    std::string m_programDir;
    std::string m_socketOverride;
    pid_t m_pid = -1;
    int m_lastStatus = -1;
};

} // namespace QarnTest
