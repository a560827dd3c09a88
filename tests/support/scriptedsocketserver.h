// A Unix stream server on a thread of its own that plays a peer from a script: for the n-th line it
// receives (over all connections), it waits the step's delay and sends the step's answer. A line
// with no step gets no answer, so an empty script is a server that stays silent.
#pragma once

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace QarnTest {

// Runs the whole peer on one thread: run() polls the listener and the connected clients, cuts
// their bytes into lines, records each line and plays the next step before it turns to anything
// else. The constructor binds and listens before it starts that thread, so a client can connect as
// soon as ok() is true. A test reads the outcome while the thread runs, through a mutex for the
// lines and an atomic for the closed connections. The destructor joins the thread before it closes
// the listener that the thread polls.
class ScriptedSocketServer
{
public:
    struct Step
    {
        std::string answer;
        int delayMs = 0;
    };

    explicit ScriptedSocketServer(std::vector<Step> steps) : m_steps(std::move(steps))
    {
        // Together with the process id this counter keeps paths apart, both within one test
        // process and between several running side by side.
        static std::atomic<int> serial{0};
        m_path =
            "/tmp/qarn-scripted-" + std::to_string(::getpid()) + "-" + std::to_string(++serial) + ".sock";
        ::unlink(m_path.c_str());
        m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // addr is zeroed and the last byte is never written, so sun_path stays null-terminated.
        m_path.copy(addr.sun_path, sizeof addr.sun_path - 1);
        // On failure ok() stays false and no thread starts, which is why the destructor checks
        // joinable() and the descriptor.
        if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(m_listener, 4) != 0) {
            return;
        }
        m_ok = true;
        m_thread = std::thread([this] { run(); });
    }
    ~ScriptedSocketServer()
    {
        // An idle run() notices the flag within its 20 ms poll timeout; a busy one first finishes
        // the delays and answers for the lines already buffered.
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            ::close(m_listener);
        ::unlink(m_path.c_str());
    }
    ScriptedSocketServer(const ScriptedSocketServer&) = delete;
    ScriptedSocketServer& operator=(const ScriptedSocketServer&) = delete;

    bool ok() const { return m_ok; }
    const std::string& path() const { return m_path; }
    std::vector<std::string> received() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_received;
    }
    // Connections the peer closed (or that the server saw end).
    int closedConnections() const { return m_closed; }

private:
    void run()
    {
        std::vector<int> peers;
        std::vector<std::string> buffers;
        std::size_t next = 0;
        while (!m_stop) {
            // Slot 0 is the listener, and slot i + 1 belongs to peers[i] and buffers[i].
            std::vector<pollfd> fds{{m_listener, POLLIN, 0}};
            for (int peer : peers)
                fds.push_back({peer, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (std::size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char chunk[4096];
                const ssize_t n = ::recv(fds[i].fd, chunk, sizeof chunk, 0);
                // Zero is an orderly close and a negative result an error; both end the
                // connection. The entry is only marked with -1 here, because erasing it now would
                // shift the indices this loop still uses.
                if (n <= 0) {
                    ::close(fds[i].fd);
                    fds[i].fd = -1;
                    ++m_closed;
                    continue;
                }
                std::string& buffer = buffers[i - 1];
                buffer.append(chunk, static_cast<std::size_t>(n));
                std::size_t end;
                // One recv may bring several lines or part of one. After "a\nb\nc" the lines "a"
                // and "b" are handled, and "c" waits in the buffer for its line feed.
                while ((end = buffer.find('\n')) != std::string::npos) {
                    {
                        // The line is recorded before its answer goes out, so a client that has
                        // the answer finds its line in received(). The lock ends before the delay,
                        // so received() does not wait for it.
                        std::lock_guard<std::mutex> lock(m_mutex);
                        m_received.push_back(buffer.substr(0, end));
                    }
                    buffer.erase(0, end + 1);
                    if (next < m_steps.size()) {
                        const Step& step = m_steps[next++];
                        std::this_thread::sleep_for(std::chrono::milliseconds(step.delayMs));
                        std::size_t sent = 0;
                        while (sent < step.answer.size()) {
                            // send may take only part of the answer, hence the loop. MSG_NOSIGNAL
                            // turns a closed peer into an error return instead of a SIGPIPE that
                            // would kill the test process.
                            const ssize_t w = ::send(fds[i].fd, step.answer.data() + sent,
                                                     step.answer.size() - sent, MSG_NOSIGNAL);
                            if (w <= 0)
                                break;
                            sent += static_cast<std::size_t>(w);
                        }
                    }
                }
            }
            // Going backwards keeps the lower indices in step with fds while entries are erased.
            for (std::size_t i = peers.size(); i-- > 0;) {
                if (fds[i + 1].fd < 0) {
                    peers.erase(peers.begin() + static_cast<long>(i));
                    buffers.erase(buffers.begin() + static_cast<long>(i));
                }
            }
            // Accepting comes last because a new peer has no slot in this round's fds; added
            // before the sweep, it would be looked up past the end.
            if (fds[0].revents & POLLIN) {
                const int peer = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
                if (peer >= 0) {
                    peers.push_back(peer);
                    buffers.emplace_back();
                }
            }
        }
        for (int peer : peers)
            ::close(peer);
    }

    std::vector<Step> m_steps;
    std::string m_path;
    int m_listener = -1;
    bool m_ok = false;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_closed{0};
    mutable std::mutex m_mutex;
    std::vector<std::string> m_received;
    std::thread m_thread;
};

} // namespace QarnTest
