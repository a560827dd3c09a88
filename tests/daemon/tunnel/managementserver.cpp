// Plays the GUI's OpenVPN management server for the tunnel tests and the benchmark.
#include "managementserver.h"

#include "support/netnsscope.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace QarnTest {

namespace {
// Listens on the loopback port and answers an openvpn client from a thread of its own. The
// constructor opens the socket, start() launches the thread, and serve() accepts connections and
// hands them one at a time to handle(), which splits the stream into lines, answers the prompts it
// knows and stores the lines. Tests read that list under the mutex or wait on the condition
// variable for a new line. The stop flag ends both loops, and the destructor joins the thread
// before closing the listening socket.
void sendLine(int fd, const std::string& line)
{
    const std::string data = line + "\n";
    (void)::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
}
} // namespace

ManagementServer::ManagementServer(const std::string& netns, const std::string& managementPassword,
                                   const std::string& user, const std::string& password)
    : m_managementPassword(managementPassword), m_user(user), m_password(password)
{
    // A socket belongs to the network namespace it was created in, so the serving thread can
    // accept on it later without entering the namespace. If entering or binding fails, m_listenFd
    // stays -1, listening() is false and start() does nothing.
    NetnsScope scope(netns);
    if (!netns.empty() && !scope.entered()) {
        return;
    }
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Address reuse lets the next server bind the fixed port while old connections are still in
    // their closing wait.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(kPort);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 4) != 0) {
        ::close(fd);
        return;
    }
    m_listenFd = fd;
}

ManagementServer::~ManagementServer()
{
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
    if (m_listenFd >= 0) {
        ::close(m_listenFd);
    }
}

void ManagementServer::start()
{
    // A second call is ignored; assigning over a running thread would end the program.
    if (m_listenFd >= 0 && !m_thread.joinable()) {
        m_thread = std::thread([this]() { serve(); });
    }
}

std::string ManagementServer::quoted(const std::string& value)
{
    std::string out = "\"";
    for (const char c : value) {
        // The value a"b\c comes out as "a\"b\\c", outer quotes included.
        if (c == '\\' || c == '"') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

void ManagementServer::serve()
{
    while (!m_stop) {
        pollfd p{m_listenFd, POLLIN, 0};
        // The 100 ms limit lets the loop look at the stop flag when no one connects; handle()
        // polls the same way.
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        const int fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            handle(fd);
            ::close(fd);
        }
    }
}

void ManagementServer::handle(int fd)
{
    std::string buffer;
    char chunk[4096];
    while (!m_stop) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) {
            continue;
        }
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return;
        }
        buffer.append(chunk, static_cast<size_t>(n));
        // openvpn asks for the management password without a line end.
        if (buffer.rfind("ENTER PASSWORD:", 0) == 0) {
            // The prompt is 15 characters long, and what follows it stays for the line loop. That
            // loop splits at line ends, so the prompt has to be taken out first and never appears
            // in lines().
            buffer.erase(0, 15);
            sendLine(fd, m_managementPassword);
        }
        size_t end;
        while ((end = buffer.find('\n')) != std::string::npos) {
            std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 1);
            // openvpn ends its lines with CR and LF, and the CR must not reach the comparisons or
            // the stored lines.
            if (!line.empty() && line.back() == '\r') {
                line.pop_back();
            }
            if (line.rfind(">HOLD:", 0) == 0) {
                // State reports are switched on before the release, so that the changes after it
                // are reported too.
                sendLine(fd, "state on");
                sendLine(fd, "hold release");
            } else if (line.rfind(">PASSWORD:Need 'Auth'", 0) == 0) {
                sendLine(fd, "username \"Auth\" " + quoted(m_user));
                sendLine(fd, "password \"Auth\" " + quoted(m_password));
            }
            std::lock_guard<std::mutex> lock(m_mutex);
            // A line is stored after its answer was sent, so a test that sees a prompt in the list
            // knows the reply has been attempted.
            m_lines.push_back(line);
            m_changed.notify_all();
        }
    }
}

std::vector<std::string> ManagementServer::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

bool ManagementServer::waitForLine(const std::string& prefix, std::chrono::milliseconds timeout)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Lines from earlier connections count too, so a prefix seen once keeps matching.
    return m_changed.wait_for(lock, timeout, [&]() {
        for (const auto& l : m_lines) {
            if (l.rfind(prefix, 0) == 0) {
                return true;
            }
        }
        return false;
    });
}

} // namespace QarnTest
