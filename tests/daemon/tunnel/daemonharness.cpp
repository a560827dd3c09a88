// Runs a copy of qarn-daemon in a program directory of its own and talks to it over its socket.
#include "daemonharness.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace QarnTest {

namespace {
std::string selfExe()
{
    std::error_code ec;
    return fs::read_symlink("/proc/self/exe", ec).string();
}

std::string readFile(const std::string& path)
{
    // Reads to the end of the stream without asking for a size, because files under /proc report a
    // size of zero. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Ends every process whose command line starts inside the folder: the daemon's children outlive
// it by design.
void killProgramsIn(const std::string& dir)
{
    // The slash keeps a sibling folder whose name merely begins the same from matching. A command
    // line in /proc starts with the program path as it was given, so a blank in the path does no
    // harm.
    const std::string prefix = dir + "/";
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return;
    }
    while (dirent* entry = ::readdir(proc)) {
        // Names that are not numbers become 0 and are skipped, and so is the test process itself.
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        if (pid <= 0 || pid == ::getpid()) {
            continue;
        }
        const std::string cmdline = readFile("/proc/" + std::string(entry->d_name) + "/cmdline");
        if (cmdline.compare(0, prefix.size(), prefix) == 0) {
            ::kill(pid, SIGKILL);
        }
    }
    ::closedir(proc);
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        // send may take just part of the data, so the loop goes on from what was accepted.
        // MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE would end the test.
        const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}
} // namespace

DaemonHarness::DaemonHarness(const Options& options) : m_options(options)
{
    char pattern[] = "/tmp/qarn-tunnel-test-XXXXXX";
    // On failure the work directory stays empty, which start() and the destructor take as nothing
    // to run or remove.
    if (::mkdtemp(pattern) == nullptr) {
        m_error = "mkdtemp failed";
        return;
    }
    ::chmod(pattern, 0755);
    m_workDir = pattern;
    // A blank in the program directory: every path the daemon builds from it must survive that.
    m_programDir = m_workDir + "/program dir";
    m_logDir = m_workDir + "/log";
    m_standInDir = m_workDir + "/calls";
    m_socketPath = m_workDir + "/daemon.sock";
    m_outputPath = m_workDir + "/daemon.out";
    fs::create_directories(m_programDir + "/vpn-controller/wgward");
    fs::create_directories(m_standInDir);
    fs::create_directories(m_logDir);
}

DaemonHarness::~DaemonHarness()
{
    // The reader thread uses the members and must be joined before they go. The daemon ends before
    // its children are killed, so that it cannot start new ones, and the folder goes last.
    disconnect();
    stopDaemon();
    if (!m_programDir.empty()) {
        killProgramsIn(m_programDir);
    }
    if (!m_workDir.empty()) {
        std::error_code ec;
        fs::remove_all(m_workDir, ec);
    }
}

void DaemonHarness::disconnect()
{
    // The shutdown wakes the reader out of its blocking recv, so the join can finish. The
    // descriptor is closed after the join, because its number could otherwise be reused while the
    // reader still reads from it.
    if (m_fd >= 0) {
        ::shutdown(m_fd, SHUT_RDWR);
    }
    if (m_reader.joinable()) {
        m_reader.join();
    }
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

void DaemonHarness::stopDaemon()
{
    // Without this guard a pid of -1 would reach kill, where it means every process the caller may
    // signal.
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    int status = 0;
    bool ended = false;
    // 50 rounds of 100 ms make the 5 s of grace. The waitpid call also reaps the daemon, so no
    // zombie stays behind.
    for (int i = 0; i < 50 && !ended; ++i) {
        ended = ::waitpid(m_pid, &status, WNOHANG) == m_pid;
        if (!ended) {
            ::usleep(100 * 1000);
        }
    }
    if (!ended) {
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, &status, 0);
    }
    m_pid = -1;
}

bool DaemonHarness::restart()
{
    disconnect();
    stopDaemon();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // start() waits until the version is not empty, so an old value would pass for the new
        // daemon's answer.
        m_version.clear();
    }
    return start();
}

std::vector<pid_t> DaemonHarness::processesOf(const std::string& program) const
{
    std::vector<pid_t> pids;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) {
        return pids;
    }
    // Arguments in /proc end with a zero byte. With it in the prefix, a program path ending in
    // "openvpn" does not match one ending in "openvpn2".
    const std::string prefix = program + '\0';
    while (dirent* entry = ::readdir(proc)) {
        const pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
        const std::string cmdline =
            pid > 0 ? readFile("/proc/" + std::string(entry->d_name) + "/cmdline") : "";
        if (cmdline.compare(0, prefix.size(), prefix) == 0) {
            pids.push_back(pid);
        }
    }
    ::closedir(proc);
    return pids;
}

bool DaemonHarness::start()
{
    if (m_workDir.empty()) {
        return false;
    }
    const char* fromEnvironment = std::getenv("QARN_BUNDLE_DIR");
    // A variable that is set but empty counts as not set.
    const char* bundle = fromEnvironment && *fromEnvironment ? fromEnvironment : QARN_TEST_BUNDLE_DIR;
    const std::string daemon = m_programDir + "/qarn-daemon";
    std::error_code ec;
    if (m_options.wholeBundle) {
        fs::copy(bundle, m_programDir,
                 fs::copy_options::recursive | fs::copy_options::copy_symlinks |
                     fs::copy_options::overwrite_existing,
                 ec);
        if (ec) {
            m_error = "cannot copy the bundle: " + ec.message();
            return false;
        }
    }
    // The daemon finds its program directory from its own executable, so it must be a copy.
    fs::copy_file(std::string(bundle) + "/qarn-daemon", daemon, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        m_error = "cannot copy the daemon: " + ec.message();
        return false;
    }
    if (m_options.standIns) {
        fs::copy_file(QARN_TUNNEL_STANDIN, m_programDir + "/openvpn", ec);
        fs::copy_file(QARN_TUNNEL_STANDIN, m_programDir + "/vpn-controller/wgward/wgward", ec);
    }
    if (m_options.realOpenVpn) {
        fs::remove(m_programDir + "/openvpn", ec);
        fs::create_symlink("/usr/sbin/openvpn", m_programDir + "/openvpn", ec);
    }

    if (m_options.realWireGuard) {
        const std::string from = std::string(bundle) + "/";
        const std::string wgward = m_programDir + "/vpn-controller/wgward/wgward";
        fs::remove(wgward, ec);
        for (const char* file : {"vpn-controller/wgward/wgward", "wg-updown", "bash", "wg"}) {
            fs::copy(from + file, m_programDir + "/" + file, fs::copy_options::copy_symlinks, ec);
            if (ec) {
                m_error = std::string("cannot copy ") + file + ": " + ec.message();
                return false;
            }
        }
    }

    std::vector<std::string> args;
    if (!m_options.netns.empty()) {
        // ip replaces itself with the daemon, so m_pid is the daemon's own pid in this case too
        // and signals reach it directly.
        args = {"/usr/sbin/ip", "netns", "exec", m_options.netns};
    }
    // The arguments go to execv as a list with no shell between, so the blank in the program
    // directory needs no quoting. The allowed client is the test's own executable, since it is the
    // test that connects.
    args.insert(args.end(),
                {daemon, "--socket", m_socketPath, "--log-dir", m_logDir, "--allow-client", selfExe()});
    m_pid = ::fork();
    if (m_pid == 0) {
        // Truncating means that after a restart log() shows the new run alone.
        const int out = ::open(m_outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ::dup2(out, 1);
        ::dup2(out, 2);
        const int null = ::open("/dev/null", O_RDONLY);
        ::dup2(null, 0);
        ::setenv("QARN_STANDIN_DIR", m_standInDir.c_str(), 1);
        for (const auto& variable : m_options.environment) {
            ::setenv(variable.first.c_str(), variable.second.c_str(), 1);
        }
        std::vector<char*> argv;
        for (auto& a : args) {
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        // Reached when execv fails. _exit keeps the child from running the test program's exit
        // handlers or writing its buffered output a second time.
        _exit(127);
    }

    // Up to 100 tries, each after 50 ms, give the daemon about 5 s to open its socket. A try that
    // fails drops its socket and the next one takes a new one.
    for (int i = 0; i < 100 && m_fd < 0; ++i) {
        ::usleep(50 * 1000);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // The structure is zeroed and one byte is held back, so the path stays terminated.
        std::strncpy(addr.sun_path, m_socketPath.c_str(), sizeof addr.sun_path - 1);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            m_fd = fd;
        } else {
            ::close(fd);
        }
    }
    if (m_fd < 0) {
        m_error = "cannot connect to the daemon; it wrote: " + log();
        return false;
    }
    // m_fd is set before the thread starts, because the reader uses it without the lock.
    m_reader = std::thread([this]() { readFrames(); });
    writeAll(m_fd, "VERSION\n");
    std::unique_lock<std::mutex> lock(m_mutex);
    // The condition is tested before sleeping, so an answer that came before the wait is not
    // missed.
    if (!m_changed.wait_for(lock, std::chrono::seconds(5), [this]() { return !m_version.empty(); })) {
        m_error = "no VERSION answer";
        return false;
    }
    return true;
}

void DaemonHarness::readFrames()
{
    std::string buffer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::recv(m_fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        size_t end;
        // A read can hold several frames or part of one. From "ACK\nREPLY up\nVER" two frames are
        // taken, and "VER" waits in the buffer for the rest.
        while ((end = buffer.find('\n')) != std::string::npos) {
            const std::string frame = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            std::lock_guard<std::mutex> lock(m_mutex);
            if (frame.rfind("REPLY ", 0) == 0) {
                m_replies.push_back(frame.substr(6));
            } else if (frame == "ACK" || frame.rfind("NAK", 0) == 0) {
                // A refusal is counted like an acceptance, so send() returning true means the
                // daemon answered, not that it agreed.
                ++m_acks;
            } else if (frame.rfind("VERSION ", 0) == 0) {
                m_version = frame.substr(8);
            }
            m_changed.notify_all();
        }
    }
}

bool DaemonHarness::closeLink()
{
    if (m_fd < 0) {
        return false;
    }
    ::shutdown(m_fd, SHUT_RDWR);
    if (m_reader.joinable()) {
        m_reader.join();
    }
    ::close(m_fd);
    m_fd = -1;
    return waitForLog(" closed]", std::chrono::seconds(5));
}

bool DaemonHarness::send(std::uint64_t id, const std::string& line)
{
    size_t before;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The count is taken before writing, as the answer may arrive before the wait begins. With
        // 3 answers so far, the wait ends at the fourth.
        before = m_acks;
    }
    if (m_fd < 0 || !writeAll(m_fd, "CMD " + std::to_string(id) + "," + line + "\n")) {
        return false;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(5), [&]() { return m_acks > before; });
}

std::vector<std::string> DaemonHarness::replies() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_replies;
}

bool DaemonHarness::waitForReply(const std::string& payload, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The whole list is searched, so a reply that came before the call, even before a restart,
    // satisfies it at once.
    return m_changed.wait_for(lock, timeout, [&]() {
        for (const auto& r : m_replies) {
            if (r == payload) {
                return true;
            }
        }
        return false;
    });
}

std::string DaemonHarness::log() const
{
    return readFile(m_outputPath);
}

bool DaemonHarness::waitForLog(const std::string& text, std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The text is looked for before the clock, so even a zero timeout gets one look.
    while (log().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}

std::vector<std::string> DaemonHarness::recordFiles(const std::string& name) const
{
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(m_standInDir, ec)) {
        const std::string file = entry.path().filename().string();
        // For the name "openvpn", the file "openvpn.812" leaves "812" and is kept.
        // "openvpn.812.config" and "openvpn.812.tmp" leave more than digits and are passed over,
        // so a record still being written is not seen.
        const std::string rest = file.rfind(name + ".", 0) == 0 ? file.substr(name.size() + 1) : "";
        if (!rest.empty() && rest.find_first_not_of("0123456789") == std::string::npos) {
            found.emplace_back(entry.last_write_time(ec), entry.path().string());
        }
    }
    // Process ids do not show the order of calls, so the time of writing decides and the path
    // breaks ties.
    std::sort(found.begin(), found.end());
    std::vector<std::string> files;
    for (const auto& f : found) {
        files.push_back(f.second);
    }
    return files;
}

std::vector<std::vector<std::string>> DaemonHarness::calls(const std::string& name) const
{
    std::vector<std::vector<std::string>> result;
    for (const auto& file : recordFiles(name)) {
        std::ifstream in(file);
        std::vector<std::string> args;
        std::string line;
        // One line is one argument, and the first is the program path itself.
        while (std::getline(in, line)) {
            args.push_back(line);
        }
        result.push_back(args);
    }
    return result;
}

bool DaemonHarness::waitForCalls(const std::string& name, size_t count,
                                 std::chrono::milliseconds timeout) const
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // The records are read afresh in each round, and calls made before a restart count as well.
    while (calls(name).size() < count) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        ::usleep(20 * 1000);
    }
    return true;
}

std::string DaemonHarness::calledConfig(const std::string& name, size_t index) const
{
    const auto files = recordFiles(name);
    // The index follows the age order of calls(). An index past the end gives an empty string, as
    // does a call that had no config file.
    return index < files.size() ? readFile(files[index] + ".config") : std::string();
}

std::string DaemonHarness::calledConfigStat(const std::string& name, size_t index) const
{
    const auto files = recordFiles(name);
    return index < files.size() ? readFile(files[index] + ".config-stat") : std::string();
}

} // namespace QarnTest
