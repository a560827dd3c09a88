// Test helper: a raw client of the daemon link, so tests can send any bytes and read every frame.
#pragma once

#include "shared/ipc/frame.h"
#include "shared/ipc/framedecoder.h"

#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace QarnTest {

// Connects to a Unix stream socket, sends bytes exactly as given and turns what comes back into
// frames. The constructor makes the one connection attempt, and a failed one leaves m_fd at -1,
// which the other methods test. next() is the single reader: it empties the decoder before it
// touches the socket. replies() and closedByPeer() are built on it, so they use up frames that a
// later next() would otherwise have returned.
class LinkClient
{
public:
    explicit LinkClient(const std::string& socketPath)
    {
        m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        // strncpy writes no terminator when the source fills the space, so the last byte is left
        // to the zeroed addr.
        std::strncpy(addr.sun_path, socketPath.c_str(), sizeof(addr.sun_path) - 1);
        if (::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            // Without the reset the destructor would close the same number again, which may by
            // then belong to another descriptor.
            m_fd = -1;
        }
    }
    ~LinkClient() { close(); }
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;

    bool connected() const { return m_fd >= 0; }
    void close()
    {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    bool sendRaw(const std::string& bytes)
    {
        size_t sent = 0;
        while (m_fd >= 0 && sent < bytes.size()) {
            // One send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a
            // closed peer into an error return; a SIGPIPE would end the test program.
            const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) {
                return false;
            }
            sent += static_cast<size_t>(n);
        }
        return sent == bytes.size();
    }
    bool sendCmd(const std::string& line) { return sendRaw("CMD " + line + "\n"); }

    // The next frame, or nothing when none came in time or the daemon closed the connection.
    std::optional<Qarnet::Ipc::Frame> next(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (true) {
            Qarnet::Ipc::Frame frame;
            // One recv can bring several frames, so buffered ones go out first; polling first
            // could wait for bytes that are already here.
            if (m_decoder.next(frame) == Qarnet::Ipc::FrameDecoder::Result::Frame) {
                return frame;
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (m_fd < 0 || left.count() <= 0) {
                return std::nullopt;
            }
            pollfd p{m_fd, POLLIN, 0};
            // A timeout or an interrupted poll goes back to the top, where the fixed end time
            // decides whether to go on.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
            if (n <= 0) {
                m_eof = true;
                return std::nullopt;
            }
            m_decoder.feed(buffer, static_cast<size_t>(n));
        }
    }

    // Reply payloads until count have come or the time is up; other frames are kept aside.
    std::vector<std::string> replies(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::vector<std::string> lines;
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (lines.size() < count) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                break;
            }
            // Passing on the time left keeps the whole call within one deadline, however many
            // frames come.
            auto frame = next(left);
            if (!frame) {
                break;
            }
            if (frame->type == Qarnet::Ipc::FrameType::Reply) {
                lines.push_back(frame->payload);
            } else {
                others.push_back(*frame);
            }
        }
        return lines;
    }

    // True once the daemon has closed its end.
    bool closedByPeer(std::chrono::milliseconds timeout = std::chrono::seconds(5))
    {
        // Frames read here are dropped, and each one starts a new timeout. After a local close()
        // the result stays false unless the end was seen before.
        while (!m_eof && next(timeout)) {
        }
        return m_eof;
    }

    std::vector<Qarnet::Ipc::Frame> others;

private:
    int m_fd = -1;
    bool m_eof = false;
    Qarnet::Ipc::FrameDecoder m_decoder;
};

} // namespace QarnTest
