// The startqarn command: starts openvpn or wgward for the GUI's connection.
#include "qarn-daemon/commands/startqarn.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet::Daemon {

namespace {

constexpr size_t kMaxFileSize = 256 * 1024;
// openvpn reads its configuration in pieces of 256 bytes: a longer line would be cut, and the
// rest read as a directive of its own.
constexpr size_t kMaxLineLength = 200;

std::string errnoText(int err)
{
    return std::strerror(err);
}

bool isDigits(const std::string& s)
{
    return !s.empty() && s.size() <= 9 && std::all_of(s.begin(), s.end(), [](char c) {
        return std::isdigit(static_cast<unsigned char>(c));
    });
}

bool isWord(const std::string& s, const char* extra)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [extra](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || std::strchr(extra, c) != nullptr;
    });
}

bool oneOf(const std::string& s, std::initializer_list<const char*> words)
{
    return std::any_of(words.begin(), words.end(), [&s](const char* w) { return s == w; });
}

std::vector<std::string> splitBlanks(const std::string& line)
{
    std::vector<std::string> words;
    std::string current;
    for (const char c : line) {
        if (c == ' ' || c == '\t') {
            if (!current.empty()) {
                words.push_back(current);
                current.clear();
            }
        } else {
            current += c;
        }
    }
    if (!current.empty()) {
        words.push_back(current);
    }
    return words;
}

std::string trim(const std::string& s)
{
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return {};
    }
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

std::string lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Splits into lines; false when the text holds a byte no template writes.
bool textLines(const std::string& text, std::vector<std::string>& lines, std::string& problem)
{
    if (text.size() > kMaxFileSize) {
        problem = "file too large";
        return false;
    }
    std::string current;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            if (!current.empty() && current.back() == '\r') {
                current.pop_back();
            }
            lines.push_back(current);
            current.clear();
            continue;
        }
        if ((c < 0x20 && c != '\t' && c != '\r') || c > 0x7e) {
            problem = "unexpected character on line " + std::to_string(lines.size() + 1);
            return false;
        }
        current += static_cast<char>(c);
        if (current.size() > kMaxLineLength) {
            problem = "line " + std::to_string(lines.size() + 1) + " too long";
            return false;
        }
    }
    if (!current.empty()) {
        if (current.back() == '\r') {
            current.pop_back();
        }
        lines.push_back(current);
    }
    for (const auto& line : lines) {
        if (line.find('\r') != std::string::npos) {
            problem = "carriage return inside a line";
            return false;
        }
    }
    return true;
}

using ArgumentCheck = std::function<bool(const std::vector<std::string>&)>;

const std::map<std::string, ArgumentCheck>& openVpnDirectives()
{
    using Args = std::vector<std::string>;
    static const auto none = [](const Args& a) { return a.empty(); };
    static const auto number = [](const Args& a) { return a.size() == 1 && isDigits(a[0]); };
    static const auto proto = [](const std::string& p) {
        return oneOf(
            p, {"udp", "tcp", "udp4", "udp6", "tcp4", "tcp6", "tcp-client", "tcp4-client", "tcp6-client"});
    };
    static const std::map<std::string, ArgumentCheck> table = {
        {"client", none},
        {"dev",
         [](const Args& a) {
             return a.size() == 1 && a[0].rfind("tun", 0) == 0 && (a[0] == "tun" || isDigits(a[0].substr(3)));
         }},
        {"proto", [](const Args& a) { return a.size() == 1 && proto(a[0]); }},
        {"remote",
         [](const Args& a) {
             return a.size() >= 1 && a.size() <= 3 && isWord(a[0], ".:-") &&
                    (a.size() < 2 || isDigits(a[1])) && (a.size() < 3 || proto(a[2]));
         }},
        {"remote-random", none},
        {"remote-cert-tls", [](const Args& a) { return a.size() == 1 && a[0] == "server"; }},
        {"data-ciphers", [](const Args& a) { return a.size() == 1 && isWord(a[0], ":-"); }},
        {"tun-mtu", number},
        {"pull", none},
        {"nobind", none},
        {"mute-replay-warnings", none},
        {"replay-window",
         [](const Args& a) {
             return (a.size() == 1 || a.size() == 2) && isDigits(a[0]) && (a.size() == 1 || isDigits(a[1]));
         }},
        // With a file name openvpn would read that file as root and send it to the server.
        {"auth-user-pass", none},
        {"key-direction",
         [](const Args& a) {
             return a.size() == 1 && oneOf(a[0], {"0", "1"});
         }},
        {"reneg-sec",
         [](const Args& a) {
             return (a.size() == 1 || a.size() == 2) && isDigits(a[0]) && (a.size() == 1 || isDigits(a[1]));
         }},
        {"resolv-retry",
         [](const Args& a) { return a.size() == 1 && (a[0] == "infinite" || isDigits(a[0])); }},
        {"compress", none},
        {"verb", number},
        {"mute", number},
        {"fast-io", none},
        {"persist-key", none},
        {"persist-tun", none},
        {"pull-filter",
         [](const Args& a) {
             if (a.size() != 2 || !oneOf(a[0], {"accept", "ignore", "reject"})) {
                 return false;
             }
             std::string text = a[1];
             if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
                 text = text.substr(1, text.size() - 2);
             }
             return isWord(text, "-_.");
         }},
    };
    return table;
}

// Reads at most kMaxFileSize + 1 bytes.
bool readFd(int fd, std::string& out)
{
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            return true;
        }
        out.append(buffer, static_cast<size_t>(n));
        if (out.size() > kMaxFileSize) {
            return true;
        }
    }
}

bool writeAll(int fd, const std::string& data)
{
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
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

// The file must be reached without a link in its last part, be regular and be the client's own.
bool checkOwned(int fd, uid_t uid, std::string& problem)
{
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0) {
        problem = errnoText(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        problem = "not a regular file";
        return false;
    }
    if (st.st_uid != uid) {
        problem = "not owned by the requesting user";
        return false;
    }
    return true;
}

std::string openProblem(int err)
{
    return err == ELOOP ? std::string("a symbolic link") : errnoText(err);
}

// Opens a file the client names, with flags, only once it is known to be a regular file of uid
// reached without a link in its last part: opening a device or a FIFO has effects of its own (a
// watchdog arms itself, a writer is released), which root must never cause for a client. The
// second open goes through the first descriptor, so it reaches the very file that was checked.
int openOwnedFile(const std::string& path, int flags, uid_t uid, std::string& problem, int& openErrno)
{
    const int pathFd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (pathFd < 0) {
        openErrno = errno;
        problem = openProblem(errno);
        return -1;
    }
    struct stat st
    {
    };
    if (::fstat(pathFd, &st) == 0 && S_ISLNK(st.st_mode)) {
        problem = openProblem(ELOOP);
    } else if (checkOwned(pathFd, uid, problem)) {
        const int fd =
            ::open(("/proc/self/fd/" + std::to_string(pathFd)).c_str(), flags | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            openErrno = errno;
            problem = openProblem(errno);
        }
        ::close(pathFd);
        return fd;
    }
    ::close(pathFd);
    return -1;
}

// The name by which the tunnel program opens a file the daemon holds open.
std::string procPath(int fd)
{
    return "/proc/" + std::to_string(::getpid()) + "/fd/" + std::to_string(fd);
}

} // namespace

StartQarn::StartQarn(std::uint64_t messageId, const std::string& commandLine)
    : Command(messageId, commandLine)
{
    m_name = "startqarn";
    m_replyName = "openvpn";
    m_valid = hasTokens(5);
}

StartQarn::~StartQarn()
{
    for (const int fd : m_fds) {
        ::close(fd);
    }
}

bool StartQarn::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    return token(1) == "openvpn" ? runOpenVPN(session) : runWireGuard(session);
}

bool StartQarn::runOpenVPN(Session* session)
{
    if (processExists(m_name)) {
        Log::errorMsg(objectName(), "Cannot start OpenVPN because another process is active");
        return false;
    }
    const std::string config = checkedCopy(token(2), &StartQarn::checkOpenVpnConfiguration);
    if (config.empty()) {
        return refused();
    }
    // The management password file needs no check of its content: it is only compared.
    const std::string password = checkedCopy(token(3), nullptr);
    if (password.empty()) {
        return refused();
    }
    const std::string log = checkedLogFile(token(4));
    if (log.empty()) {
        return refused();
    }
    const ArgumentList args = {
        Platform::openVpnPath(), "--config",          config,         "--management",
        kManagementAddress,      kManagementPort,     password,       "--management-query-passwords",
        "--management-client",   "--management-hold", "--log-append", log};
    return runAsync(args, session);
}

bool StartQarn::runWireGuard(Session* session)
{
    Log::infoMsg(objectName(), "Run WireGuard");
    const std::string config = checkedCopy(token(2), &StartQarn::checkWireGuardConfiguration);
    if (config.empty()) {
        return refused();
    }
    const ArgumentList args = {Platform::wireGuardPath(),
                               "--log",
                               Log::path() + "/" + "wg-qarn-controller.log",
                               "run",
                               "-k",
                               kWireGuardKeyPlaceholder,
                               "-c",
                               config,
                               "--wg-log",
                               Platform::programLocationDir() + "/" + "wg-qarn-connection.log"};
    return runAsync(args, session);
}

bool StartQarn::refused()
{
    // The engine waits for this request's FINISHED line: answer it as a failed launch.
    ChildProcess::replyLaunchFailed(*this);
    return false;
}

std::string StartQarn::checkedCopy(const std::string& path, bool (*check)(const std::string&, std::string&))
{
    std::string problem;
    std::string content;
    if (path.empty() || path[0] != '/') {
        problem = "not an absolute path";
    } else {
        int openErrno = 0;
        const int fd = openOwnedFile(path, O_RDONLY, peerUid(), problem, openErrno);
        if (fd >= 0) {
            if (!readFd(fd, content)) {
                problem = errnoText(errno);
            }
            ::close(fd);
        }
    }
    if (problem.empty() && content.size() > kMaxFileSize) {
        problem = "file too large";
    }
    if (problem.empty() && check != nullptr) {
        check(content, problem);
    }
    if (!problem.empty()) {
        Log::errorMsg(objectName(), "Refused file '" + path + "': " + problem);
        return {};
    }
    // A copy without a name: nobody can swap, change or read it, and nothing of it (a private
    // key, say) stays on disk once the command or the daemon ends.
    const int copy = ::open("/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (copy < 0 || !writeAll(copy, content)) {
        Log::errorMsg(objectName(), "Cannot copy '" + path + "': " + errnoText(errno));
        if (copy >= 0) {
            ::close(copy);
        }
        return {};
    }
    m_fds.push_back(copy);
    return procPath(copy);
}

std::string StartQarn::checkedLogFile(const std::string& path)
{
    std::string problem;
    int fd = -1;
    if (path.empty() || path[0] != '/') {
        problem = "not an absolute path";
    } else {
        int openErrno = 0;
        fd = openOwnedFile(path, O_WRONLY | O_APPEND, peerUid(), problem, openErrno);
        if (fd < 0 && openErrno == ENOENT) {
            problem.clear();
            // A missing log is made in the client's own folder, as the client's own file.
            const auto slash = path.find_last_of('/');
            const std::string dir = slash == 0 ? "/" : path.substr(0, slash);
            const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            struct stat st
            {
            };
            if (dirFd < 0 || ::fstat(dirFd, &st) != 0) {
                problem = errnoText(errno);
            } else if (st.st_uid != peerUid()) {
                problem = "its folder is not owned by the requesting user";
            } else {
                fd = ::openat(dirFd, path.c_str() + slash + 1,
                              O_WRONLY | O_APPEND | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC,
                              0600);
                if (fd < 0) {
                    problem = openProblem(errno);
                } else if (::fchown(fd, peerUid(), st.st_gid) != 0) {
                    problem = errnoText(errno);
                    ::unlinkat(dirFd, path.c_str() + slash + 1, 0);
                }
            }
            if (dirFd >= 0) {
                ::close(dirFd);
            }
        }
        if (problem.empty()) {
            checkOwned(fd, peerUid(), problem);
        }
    }
    if (!problem.empty()) {
        if (fd >= 0) {
            ::close(fd);
        }
        Log::errorMsg(objectName(), "Refused file '" + path + "': " + problem);
        return {};
    }
    // openvpn opens the log by name; this name reaches the very file checked here, whatever
    // happens to the client's path afterwards.
    m_fds.push_back(fd);
    return procPath(fd);
}

bool StartQarn::checkOpenVpnConfiguration(const std::string& text, std::string& problem)
{
    std::vector<std::string> lines;
    if (!textLines(text, lines, problem)) {
        return false;
    }
    static const std::set<std::string> kBlocks = {"ca", "tls-auth", "tls-crypt"};
    std::string block;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        const std::string line = trim(lines[i]);
        if (!block.empty()) {
            if (line == "</" + block + ">") {
                block.clear();
            } else if (!line.empty() && line[0] != '#' && !isWord(line, "+/=- ")) {
                // Certificates and keys only: PEM lines and hexadecimal digits.
                problem = where + "unexpected text inside <" + block + ">";
                return false;
            }
            continue;
        }
        if (line.empty() || line[0] == '#' || line[0] == ';') {
            continue;
        }
        if (line[0] == '<') {
            const std::string name =
                line.size() > 2 && line.back() == '>' ? line.substr(1, line.size() - 2) : "";
            if (kBlocks.count(name) == 0) {
                problem = where + "block " + line + " is not allowed";
                return false;
            }
            block = name;
            continue;
        }
        if (line.find_first_of("'\\") != std::string::npos) {
            problem = where + "quoting is not allowed";
            return false;
        }
        const auto words = splitBlanks(line);
        const auto directive = openVpnDirectives().find(words[0]);
        if (directive == openVpnDirectives().end()) {
            problem = where + "directive '" + words[0] + "' is not allowed";
            return false;
        }
        const std::vector<std::string> args(words.begin() + 1, words.end());
        if (!directive->second(args)) {
            problem = where + "arguments of '" + words[0] + "' are not allowed";
            return false;
        }
    }
    if (!block.empty()) {
        problem = "block <" + block + "> is not closed";
        return false;
    }
    return true;
}

bool StartQarn::checkWireGuardConfiguration(const std::string& text, std::string& problem)
{
    std::vector<std::string> lines;
    if (!textLines(text, lines, problem)) {
        return false;
    }
    // Everything but the hook settings (PreUp, PostUp, ... which wg-quick runs as root) and the
    // settings that would write or reroute beyond the tunnel.
    static const std::set<std::string> kInterface = {"privatekey", "address", "dns", "mtu", "listenport"};
    static const std::set<std::string> kPeer = {"publickey", "presharedkey", "allowedips", "endpoint",
                                                "persistentkeepalive"};
    const std::set<std::string>* section = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string where = "line " + std::to_string(i + 1) + ": ";
        // wg-quick drops everything from a '#' on.
        const std::string line = trim(lines[i].substr(0, lines[i].find('#')));
        if (line.empty()) {
            continue;
        }
        const std::string lowered = lower(line);
        if (lowered == "[interface]") {
            section = &kInterface;
            continue;
        }
        if (lowered == "[peer]") {
            section = &kPeer;
            continue;
        }
        const auto equals = line.find('=');
        const std::string key = lower(trim(line.substr(0, equals)));
        if (section == nullptr || equals == std::string::npos || section->count(key) == 0) {
            problem = where + "setting '" + trim(line.substr(0, equals)) + "' is not allowed";
            return false;
        }
        if (line.find_first_of("$`;|&<>\\\"'") != std::string::npos) {
            problem = where + "unexpected character";
            return false;
        }
    }
    return true;
}

} // namespace Qarnet::Daemon
