// Runs a copy of qarn-daemon in a program directory of its own (stand-in tunnel programs, or a link
// to the real openvpn), optionally inside a network namespace, and talks to it over its socket as
// the GUI does.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <utility>
#include <vector>

namespace QarnTest {

class DaemonHarness
{
public:
    struct Options
    {
        bool standIns = true;       // openvpn and wgward are the recording stand-in
        bool realOpenVpn = false;   // openvpn is a link to Debian's openvpn
        bool realWireGuard = false; // the bundle's wgward, wg-updown, bash and wg
        std::string netns;          // run the daemon there ("" for the test's own)
        // The whole bundle as the program folder (kill-switch script, dnsward and its script,
        // wgward); leave standIns off with it.
        bool wholeBundle = false;
        // Set in the daemon's environment, which its children inherit.
        std::vector<std::pair<std::string, std::string>> environment;
    };

    explicit DaemonHarness(const Options& options);
    ~DaemonHarness();
    DaemonHarness(const DaemonHarness&) = delete;
    DaemonHarness& operator=(const DaemonHarness&) = delete;

    // Starts the daemon and connects; false (with the reason in error()) if either fails.
    bool start();
    // Ends the daemon with SIGTERM (its children run on, as under the service manager) and starts
    // it again in the same folders; the replies so far are kept.
    bool restart();
    // The pids of the processes whose command line starts with this program path.
    std::vector<pid_t> processesOf(const std::string& program) const;

    // Ends the harness's own connection, so that a GUI-side link the test opens next is the
    // daemon's only client and gets every reply.
    bool closeLink();
    const std::string& socketPath() const { return m_socketPath; }
    // Sends "CMD <id>,<line>" and waits for its ACK.
    bool send(std::uint64_t id, const std::string& line);
    // The payloads of the REPLY frames so far.
    std::vector<std::string> replies() const;
    bool waitForReply(const std::string& payload, std::chrono::milliseconds timeout);
    // Everything the daemon logged so far (its console output).
    std::string log() const;
    bool waitForLog(const std::string& text, std::chrono::milliseconds timeout) const;
    // The argument lists the stand-in named so was started with, oldest first.
    std::vector<std::vector<std::string>> calls(const std::string& name) const;
    bool waitForCalls(const std::string& name, size_t count, std::chrono::milliseconds timeout) const;
    // The file a stand-in copied from its --config or -c argument, and that argument's "uid mode".
    std::string calledConfig(const std::string& name, size_t index) const;
    std::string calledConfigStat(const std::string& name, size_t index) const;

    // Where the stand-ins record their calls (and look for "hold-terminate").
    const std::string& standInDir() const { return m_standInDir; }
    const std::string& programDir() const { return m_programDir; }
    const std::string& workDir() const { return m_workDir; }
    const std::string& logDir() const { return m_logDir; }
    const std::string& error() const { return m_error; }
    pid_t daemonPid() const { return m_pid; }

private:
    void readFrames();
    void disconnect();
    // SIGTERM, then SIGKILL after 5 s.
    void stopDaemon();
    std::vector<std::string> recordFiles(const std::string& name) const;

    Options m_options;
    std::string m_workDir;
    std::string m_programDir;
    std::string m_logDir;
    std::string m_standInDir;
    std::string m_socketPath;
    std::string m_outputPath;
    std::string m_error;
    pid_t m_pid = -1;
    int m_fd = -1;
    std::thread m_reader;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_replies;
    size_t m_acks = 0;
    std::string m_version;
};

} // namespace QarnTest
