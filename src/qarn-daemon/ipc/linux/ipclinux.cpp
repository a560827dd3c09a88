// Listener, peer check and per-connection framing of the daemon's Unix socket.
#include "qarn-daemon/ipc/linux/ipclinux.h"

#include "qarn-daemon/log.h"
#include "shared/ipc/framedecoder.h"

#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>

#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Qarnet::Daemon {

using boost::asio::local::stream_protocol;
using Qarnet::Ipc::FrameType;

namespace {
// A client that reads nothing while replies pile up is dropped past this.
constexpr std::size_t kMaxPendingWrite = 4 * 1024 * 1024;
constexpr std::chrono::milliseconds kAcceptRetry{100};

// Resolves links, because the /proc exe link of a peer names the resolved file. A path that cannot
// be resolved gives an empty string, which checkPeerExecutable skips.
std::string canonical(const std::string& path)
{
    std::error_code ec;
    const auto resolved = std::filesystem::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

// True when something already answers on the socket path.
bool socketAnswers(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed, so copying at most size - 1 bytes leaves a terminating NUL.
    std::strncpy(addr.sun_path, path.c_str(), sizeof(addr.sun_path) - 1);
    // A socket file whose process is gone refuses the connection, while a listening one takes it;
    // this is what tells a leftover from a live daemon.
    const bool answers = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return answers;
}
} // namespace

// One accepted client. Its state has no lock because it is touched only on the listener thread;
// other threads reach it through a task posted to m_ioc. No list owns it: the handlers of pending
// reads and writes hold shared pointers, so it goes away once it is closed and they have run.
class IPCLinux::Connection : public std::enable_shared_from_this<IPCLinux::Connection>
{
public:
    Connection(IPCLinux& owner, stream_protocol::socket socket, IPCPeer peer)
        : m_owner(owner), m_socket(std::move(socket)), m_peer(peer)
    {
    }

    void startReading() { read(); }

    // On the listener thread.
    void send(FrameType type, const std::string& payload)
    {
        if (m_closed) {
            return;
        }
        // An empty result means the payload could not be framed; the connection itself stays
        // usable.
        const std::string frame = Qarnet::Ipc::encodeFrame(type, payload);
        if (frame.empty()) {
            Log::error("Dropped a frame that cannot travel on connection " + id());
            return;
        }
        // The count includes the frame being written. With 4,194,000 bytes pending, a frame of 304
        // bytes just reaches the limit of 4,194,304 and is queued; one of 305 closes the
        // connection.
        m_pendingBytes += frame.size();
        if (m_pendingBytes > kMaxPendingWrite) {
            Log::error("Connection " + id() + " reads nothing; closing it");
            close();
            return;
        }
        m_writes.push_back(frame);
        // Size 1 means that nothing was in flight. Otherwise the running write's handler picks
        // this frame up, so two async_write calls never overlap and mix their bytes.
        if (m_writes.size() == 1) {
            write();
        }
    }

    bool closed() const { return m_closed; }

private:
    std::string id() const { return std::to_string(m_peer.connectionId); }

    void read()
    {
        // Keeps the connection alive until the handler has run; m_current holds only a weak
        // pointer.
        auto self = shared_from_this();
        m_socket.async_read_some(boost::asio::buffer(m_buffer),
                                 [this, self](const boost::system::error_code& error, std::size_t size) {
                                     if (error) {
                                         if (m_decoder.pending() > 0) {
                                             Log::error("Connection " + id() + " ended in the middle of a frame");
                                         }
                                         Log::info("Connection " + id() + " closed");
                                         close();
                                         return;
                                     }
                                     m_decoder.feed(m_buffer.data(), size);
                                     // The next read is armed only after all complete frames of
                                     // this one are handled, and not at all on a closed
                                     // connection, which lets the object be released.
                                     if (handleFrames()) {
                                         read();
                                     }
                                 });
    }

    // False when the connection was closed.
    bool handleFrames()
    {
        // One read may carry several frames or part of one, so this drains the decoder until it
        // needs more bytes; the partial frame stays in the decoder for the next read. A malformed
        // frame costs only itself, while one that is too long ends the connection.
        Qarnet::Ipc::Frame frame;
        while (true) {
            switch (m_decoder.next(frame)) {
            case Qarnet::Ipc::FrameDecoder::Result::NeedMore:
                return true;
            case Qarnet::Ipc::FrameDecoder::Result::TooLong:
                Log::error("Connection " + id() + " sent a frame over 64 KiB; closing it");
                close();
                return false;
            case Qarnet::Ipc::FrameDecoder::Result::Malformed:
                Log::error("Connection " + id() + " sent a '" + frame.word + "' frame holding CR or NUL; dropped");
                if (frame.type == FrameType::Cmd) {
                    send(FrameType::Nak, Qarnet::Ipc::nakPayload(Qarnet::Ipc::kMalformedCode,
                                                                 Qarnet::Ipc::kMalformedText));
                }
                break;
            case Qarnet::Ipc::FrameDecoder::Result::Frame:
                handle(frame);
                break;
            }
            // Needed after each frame, since send() closes the connection when too much output is
            // pending.
            if (m_closed) {
                return false;
            }
        }
    }

    void handle(const Qarnet::Ipc::Frame& frame)
    {
        switch (frame.type) {
        case FrameType::Version:
            send(FrameType::Version, m_owner.getVersion());
            break;
        case FrameType::Cmd: {
            int code = 0;
            std::string text;
            // The callback runs here, on the listener thread, so a slow one holds up all
            // connections. Ack means only that the line was handed over. A reply it causes is
            // posted to this same thread and runs after this handler, so on this connection the
            // Ack is queued before it.
            if (m_owner.dispatch(frame.payload, m_peer, code, text)) {
                send(FrameType::Ack, std::string());
            } else {
                send(FrameType::Nak, Qarnet::Ipc::nakPayload(code, text));
            }
            break;
        }
        default:
            Log::error("Connection " + id() + " sent an unknown frame type '" + frame.word + "'; ignored");
            break;
        }
    }

    void write()
    {
        // The front string is the buffer of the running write and must stay in place until the
        // handler pops it. Appending to a deque does not move its elements, so send() may queue
        // more meanwhile.
        auto self = shared_from_this();
        boost::asio::async_write(m_socket, boost::asio::buffer(m_writes.front()),
                                 [this, self](const boost::system::error_code& error, std::size_t) {
                                     // close() empties the queue and send() adds nothing
                                     // afterwards, so there is no front frame left to account for.
                                     if (m_writes.empty()) {
                                         return; // closed meanwhile
                                     }
                                     m_pendingBytes -= m_writes.front().size();
                                     m_writes.pop_front();
                                     if (error) {
                                         Log::info("ERROR: cannot to do sendReply");
                                         close();
                                         return;
                                     }
                                     if (!m_writes.empty()) {
                                         write();
                                     }
                                 });
    }

    // Can be called repeatedly, for instance by send() and then by the aborted read's handler.
    // Closing the socket completes pending operations with an error, and their handlers then drop
    // the last references.
    void close()
    {
        if (m_closed) {
            return;
        }
        m_closed = true;
        m_writes.clear();
        m_pendingBytes = 0;
        // Shutdown fails when the peer has already gone; the socket is closed either way.
        boost::system::error_code ignored;
        m_socket.shutdown(stream_protocol::socket::shutdown_both, ignored);
        m_socket.close(ignored);
    }

    IPCLinux& m_owner;
    stream_protocol::socket m_socket;
    IPCPeer m_peer;
    std::array<char, 4096> m_buffer{};
    Qarnet::Ipc::FrameDecoder m_decoder;
    std::deque<std::string> m_writes;
    std::size_t m_pendingBytes = 0;
    bool m_closed = false;
};

IPCLinux::IPCLinux(std::string socketPath, std::string guiExecutable, std::vector<std::string> extraClients)
    : m_socketPath(std::move(socketPath)), m_guiExecutable(std::move(guiExecutable)),
      m_extraClients(std::move(extraClients))
{
}

IPCLinux::~IPCLinux()
{
    // The thread uses members of this object, so it must have ended before they are destroyed.
    if (m_thread.joinable()) {
        m_ioc.stop();
        m_thread.join();
    }
}

bool IPCLinux::start(void* context, MessageCallback callback)
{
    Log::info("macOS IPC Start");
    if (m_started) {
        return false;
    }
    // A failed open leaves m_started false, so start() may be called again; after a success a
    // second call is refused.
    if (!openSocket()) {
        return false;
    }
    m_started = true;
    m_context = context;
    m_callback = callback;
    // Queued before the thread starts: run() returns at once when it has no work, which would end
    // the listener.
    accept();
    m_thread = std::thread([this]() {
        Log::info("Start QARNService");
        while (true) {
            try {
                // After an exception from a handler, run() may be called again without restart()
                // and goes on with the remaining handlers. A normal return ends the loop.
                m_ioc.run();
                break;
            } catch (const std::exception& e) {
                // One connection's failure must not end the listener.
                Log::error(std::string("Socket listener: ") + e.what());
            }
        }
    });
    return true;
}

bool IPCLinux::openSocket()
{
    Log::info("Initialize QARNService");
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path dir = fs::path(m_socketPath).parent_path();
    // A folder that already exists keeps its mode; only one made here is set to 0755.
    if (!dir.empty() && !fs::exists(dir, ec)) {
        fs::create_directories(dir, ec);
        if (ec) {
            Log::error("Cannot create the socket folder '" + dir.string() + "': " + ec.message());
            return false;
        }
        ::chmod(dir.c_str(), 0755);
    }
    struct stat st{};
    // lstat does not follow a link, so a link at the path counts as something else and is refused.
    // Only a socket that nobody answers on is removed, which is needed because bind fails on an
    // existing path.
    if (::lstat(m_socketPath.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) {
            Log::error("Cannot listen on '" + m_socketPath + "': something else is there");
            return false;
        }
        if (socketAnswers(m_socketPath)) {
            Log::error("Cannot listen on '" + m_socketPath + "': another daemon serves it");
            return false;
        }
        ::unlink(m_socketPath.c_str()); // left by an earlier run
    }
    try {
        m_acceptor = std::make_unique<stream_protocol::acceptor>(m_ioc);
        m_acceptor->open(stream_protocol());
        m_acceptor->bind(stream_protocol::endpoint(m_socketPath));
        // The peer check, not the file mode, decides who is served.
        ::chmod(m_socketPath.c_str(), 0666);
        // Clients can connect only from here on, when the file mode is already set.
        m_acceptor->listen();
    } catch (const std::exception& e) {
        Log::error("Cannot listen on '" + m_socketPath + "': " + e.what());
        m_acceptor.reset();
        return false;
    }
    return true;
}

bool IPCLinux::stop()
{
    Log::info("macOS IPC Stop");
    return false;
}

// May be called from any thread: it only looks up the connection under the lock and posts the
// rest. True means the line was queued, not delivered; it is dropped if the connection closes
// first.
bool IPCLinux::sendReply(const char* text)
{
    if (!text || !*text) {
        Log::error("macOS IPC Empty reply !");
        return false;
    }
    std::shared_ptr<Connection> connection;
    {
        std::lock_guard<std::mutex> lock(m_currentMutex);
        // Lines go to the newest connection with no fallback: if connection 2 ends while 1 is
        // still open, this gives null.
        connection = m_current.lock();
    }
    if (!connection) {
        return false; // no connection: the reply is lost
    }
    // Copied because the posted task runs later, when the caller's text may be gone.
    const std::string line = text;
    boost::asio::post(m_ioc, [connection, line]() { connection->send(FrameType::Reply, line); });
    return true;
}

void IPCLinux::accept()
{
    // Each accept arms the next one, so exactly one is pending at a time. An aborted accept ends
    // the chain, and other failures continue it through the retry timer.
    m_acceptor->async_accept([this](const boost::system::error_code& error, stream_protocol::socket socket) {
        if (!error) {
            onAccepted(std::move(socket));
        } else if (error == boost::asio::error::operation_aborted) {
            return;
        } else {
            Log::error("Socket accept failed: " + error.message());
            m_acceptRetry.expires_after(kAcceptRetry);
            m_acceptRetry.async_wait([this](const boost::system::error_code& waitError) {
                if (!waitError) {
                    accept();
                }
            });
            // The timer arms the next accept; falling through would start one at once as well.
            return;
        }
        accept();
    });
}

void IPCLinux::onAccepted(stream_protocol::socket socket)
{
    ucred cred{};
    socklen_t length = sizeof cred;
    // The kernel recorded these credentials when the client connected, so they do not rest on
    // anything the client sends.
    if (::getsockopt(socket.native_handle(), SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0) {
        Log::error(std::string("Refused a client: no peer credentials: ") + std::strerror(errno));
        return; // the socket closes as it goes out of scope
    }
    std::error_code ec;
    // If the program file was deleted or replaced while it ran, the kernel adds " (deleted)" to
    // this name, and it then matches no allowed path.
    const auto exe = std::filesystem::read_symlink("/proc/" + std::to_string(cred.pid) + "/exe", ec);
    const std::string executable = ec ? std::string() : exe.string();
    const std::string reason = ec ? "its executable cannot be read" : checkPeerExecutable(executable, allowedExecutables());
    if (!reason.empty()) {
        Log::error("Refused client pid " + std::to_string(cred.pid) + ", uid " + std::to_string(cred.uid) +
                   ", executable '" + executable + "': " + reason);
        return;
    }
    // Numbers are used up only by accepted clients and start at 1, so 0 never names one of the
    // first connections or a refused client.
    const IPCPeer peer{static_cast<std::uint32_t>(cred.uid), m_nextConnectionId++};
    Log::info("Accepted connection " + std::to_string(peer.connectionId) + " from pid " + std::to_string(cred.pid) +
              ", uid " + std::to_string(cred.uid));
    auto connection = std::make_shared<Connection>(*this, std::move(socket), peer);
    {
        // Set before reading starts, so that a reply to the client's first command already finds
        // this connection.
        std::lock_guard<std::mutex> lock(m_currentMutex);
        m_current = connection;
    }
    connection->startReading();
}

// Resolved anew for each client, so a program installed or relinked while the daemon runs is
// recognised without a restart.
std::vector<std::string> IPCLinux::allowedExecutables() const
{
    std::vector<std::string> allowed;
    for (const auto& path : m_extraClients) {
        allowed.push_back(canonical(path));
    }
    allowed.push_back(canonical(m_guiExecutable));
    return allowed;
}

std::string IPCLinux::checkPeerExecutable(const std::string& executable, const std::vector<std::string>& allowed)
{
    if (executable.empty()) {
        return "no executable";
    }
    bool listed = false;
    for (const auto& path : allowed) {
        // The test for an empty path skips entries that canonical() could not resolve.
        listed = listed || (!path.empty() && path == executable);
    }
    if (!listed) {
        return "not an authorised client";
    }
    struct stat st{};
    if (::stat(executable.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return "not a regular file";
    }
    if (st.st_uid != 0) {
        return "not owned by root";
    }
    // For a root-owned file, mode 0755 passes and 0757 fails. Mode 0775 passes with group 0 but
    // fails with group 1000, whose members could change the program.
    if ((st.st_mode & S_IWOTH) || ((st.st_mode & S_IWGRP) && st.st_gid != 0)) {
        return "writable by others";
    }
    return {};
}

std::string IPCLinux::getVersion()
{
    return Qarnet::Ipc::kDaemonVersion;
}

bool IPCLinux::processQarnCommand(const std::string& requestLine, int& errorCode, std::string& errorText)
{
    // This entry has no connection behind it, so the callback gets a default peer with connection
    // id 0.
    return dispatch(requestLine, IPCPeer{}, errorCode, errorText);
}

// False only when no callback is set, with the code and text for the Nak; otherwise both stay
// untouched.
bool IPCLinux::dispatch(const std::string& requestLine, const IPCPeer& peer, int& errorCode, std::string& errorText)
{
    if (!m_callback) {
        errorCode = Qarnet::Ipc::kNoCallbackCode;
        errorText = Qarnet::Ipc::kNoCallbackText;
        return false;
    }
    // The pointer belongs to requestLine, so the callback must copy whatever it keeps beyond the
    // call.
    m_callback(m_context, requestLine.c_str(), peer);
    return true;
}

} // namespace Qarnet::Daemon
