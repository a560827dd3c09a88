// The GUI side of the daemon link: connect, check that the daemon is root, wait for its version,
// send CMD frames and hand REPLY frames to the proxy.
#include "foundation/ipc/linux/ipclinux.h"

#include "shared/ipc/frame.h"
#include "shared/ipc/framedecoder.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTimer>

#include <atomic>
#include <deque>
#include <optional>
#include <string>
#include <sys/socket.h>

namespace Qarnet {
namespace Utils {

namespace {

using Qarnet::Ipc::FrameType;

// Process-wide, as there is one link per process: the current client and the callbacks.
struct Client
{
    QLocalSocket* socket = nullptr;
    QString socketPath;
    uid_t expectedUid = 0;
    Qarnet::Ipc::FrameDecoder decoder;
    std::deque<std::string> pending; // replies that came before the version answer
    std::optional<std::string> version;
    // Set only while start() blocks: replies are then held in pending and a closed link is not
    // reported through the callback.
    bool starting = false;
};

// Set by start() and cleared by stop(). A failed start() leaves it set too, so a stop() must come
// before the next attempt.
Client* g_client = nullptr;
quint64 g_generation = 0; // one per start, so a late queued delivery never reaches a newer client
std::atomic<quint64> g_commandCount{0};
void* g_context = nullptr;
bool (*g_onMessage)(void*, const char*) = nullptr;
bool (*g_onDisconnect)(void*) = nullptr;

// A listener may stop the link from its callback, directly or from a nested event loop, and may
// start it again there: after each callback the client may be gone or replaced.
bool stillCurrent(const Client* client, quint64 generation)
{
    // The pointer alone is not enough, because a new client may be allocated at the address of a
    // deleted one; the generation tells them apart. Nothing is dereferenced, so a client that is
    // already deleted may be passed.
    return g_client == client && g_generation == generation;
}

// False when a callback ended this client; the caller must not touch it then.
bool deliverPending(Client* client)
{
    // Taken before the first callback, as a restart inside one changes the global.
    const quint64 generation = g_generation;
    while (!client->pending.empty()) {
        // The line is copied and removed before the callback runs: the callback may delete the
        // client, and a nested delivery must go on with the next line instead of repeating this
        // one.
        const std::string line = client->pending.front();
        client->pending.pop_front();
        if (g_onMessage) {
            g_onMessage(g_context, line.c_str());
            if (!stillCurrent(client, generation)) {
                return false;
            }
        }
    }
    return true;
}

// Runs from readyRead and also directly from the wait loop in start(). A call that finds no new
// bytes is harmless, as the decoder then just asks for more.
void handleFrames(Client* client)
{
    const QByteArray bytes = client->socket->readAll();
    client->decoder.feed(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    Qarnet::Ipc::Frame frame;
    while (true) {
        switch (client->decoder.next(frame)) {
        case Qarnet::Ipc::FrameDecoder::Result::NeedMore:
            return;
        case Qarnet::Ipc::FrameDecoder::Result::TooLong:
            qWarning().noquote() << "{IPCLinux} The daemon sent a frame over 64 KiB; closing the link";
            client->socket->abort();
            return;
        case Qarnet::Ipc::FrameDecoder::Result::Malformed:
            qWarning().noquote() << "{IPCLinux} Dropped a frame holding CR or NUL";
            // Continues the while loop, not the switch: one bad frame is skipped and the link
            // stays open, unlike a frame that is too long.
            continue;
        case Qarnet::Ipc::FrameDecoder::Result::Frame:
            break;
        }
        switch (frame.type) {
        case FrameType::Version:
            // A version frame outside start() is ignored, since nothing waits for it.
            if (client->starting) {
                client->version = frame.payload;
            }
            break;
        case FrameType::Ack:
            break;
        case FrameType::Nak:
            qWarning().noquote() << "{IPCLinux} QARN command error:" << QString::fromStdString(frame.payload);
            break;
        case FrameType::Reply:
            // Each reply goes through the queue, even when it is delivered at once, so that older
            // replies still waiting there leave first.
            client->pending.push_back(frame.payload);
            if (!client->starting && !deliverPending(client)) {
                // The client may be deleted by now, and its decoder with it, so the loop must not
                // ask for another frame.
                return;
            }
            break;
        default:
            qWarning().noquote() << "{IPCLinux} Unknown frame type" << QString::fromStdString(frame.word)
                                 << "ignored";
            break;
        }
    }
}

void onDisconnected(Client* client)
{
    if (client->starting) {
        return; // start() reports its own failure
    }
    qInfo().noquote() << "{IPCLinux} connection interrupted";
    if (g_onDisconnect) {
        g_onDisconnect(g_context);
    }
}

// Connects the client's socket and checks that the daemon runs as the expected user.
bool connectSocket(Client* client, int timeoutMs)
{
    // The socket is reused on reconnect, so its signals are wired once; a second wiring would
    // handle each event twice.
    if (!client->socket) {
        client->socket = new QLocalSocket();
        QObject::connect(client->socket, &QLocalSocket::readyRead, client->socket,
                         [client]() { handleFrames(client); });
        QObject::connect(client->socket, &QLocalSocket::disconnected, client->socket,
                         [client]() { onDisconnected(client); });
    }
    // A fresh decoder, so that half a frame left from the previous connection is not joined to the
    // first bytes of this one.
    client->decoder = Qarnet::Ipc::FrameDecoder();
    client->socket->connectToServer(client->socketPath);
    if (!client->socket->waitForConnected(timeoutMs)) {
        qWarning().noquote() << "{IPCLinux} Error: cannot reach the daemon at" << client->socketPath << ":"
                             << client->socket->errorString();
        client->socket->abort();
        return false;
    }
    ucred cred{};
    socklen_t length = sizeof cred;
    const int fd = static_cast<int>(client->socket->socketDescriptor());
    // The call's result is tested first: on failure cred may still hold its initial uid 0, which
    // equals the default expected user.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &length) != 0 || cred.uid != client->expectedUid) {
        qCritical().noquote() << "{IPCLinux} The daemon at" << client->socketPath << "runs as user"
                              << static_cast<qint64>(cred.uid) << "not"
                              << static_cast<qint64>(client->expectedUid) << "; refused";
        client->socket->abort();
        return false;
    }
    return true;
}

// True means that the socket accepted the whole frame, not that the daemon has read it. What the
// flush cannot write at once stays in the socket's buffer, which IPCLinux::flush waits for.
bool sendFrame(Client* client, const std::string& frame)
{
    if (client->socket->write(frame.data(), static_cast<qint64>(frame.size())) !=
        static_cast<qint64>(frame.size())) {
        return false;
    }
    client->socket->flush();
    return true;
}

} // namespace

IPCLinux::IPCLinux(const QString& socketPath, uid_t expectedServerUid)
    : m_socketPath(socketPath), m_expectedServerUid(expectedServerUid)
{
}

IPCLinux::~IPCLinux() = default;

bool IPCLinux::start(void* context, bool (*onMessage)(void*, const char*), bool (*onDisconnect)(void*))
{
    qInfo().noquote() << "{IPCLinux} macOS IPC Start";
    // One link per process, whichever IPCLinux object asks: a second start is refused and leaves
    // the running client and its callbacks untouched.
    if (g_client) {
        return false;
    }
    g_client = new Client();
    ++g_generation;
    g_client->socketPath = m_socketPath;
    g_client->expectedUid = m_expectedServerUid;
    g_context = context;
    g_onMessage = onMessage;
    g_onDisconnect = onDisconnect;

    Client* client = g_client;
    client->starting = true;
    QElapsedTimer clock;
    clock.start();
    if (connectSocket(client, kVersionWaitMs) &&
        sendFrame(client, Qarnet::Ipc::encodeFrame(FrameType::Version))) {
        while (!client->version && client->socket->state() == QLocalSocket::ConnectedState) {
            // Connecting and waiting share one budget: if the connection took 150 of the 200 ms,
            // 50 ms are left for the version answer.
            const qint64 left = kVersionWaitMs - clock.elapsed();
            if (left <= 0) {
                break;
            }
            // The wait can fail although bytes are already buffered, so those are looked at as
            // well before the loop goes round.
            if (client->socket->waitForReadyRead(static_cast<int>(left)) ||
                client->socket->bytesAvailable() > 0) {
                handleFrames(client);
            }
        }
    }
    // From here on replies are delivered as they arrive and a lost link is reported.
    client->starting = false;
    const bool answered = client->version.has_value();
    qInfo().noquote() << "{IPCLinux} XPC version:"
                      << (answered ? QString::fromStdString(*client->version) : QStringLiteral("null"));
    // Written only here, so stop() or a later loss of the link does not change what isReady()
    // returns.
    m_ready = answered;
    // Replies that came with the version answer go out from the event loop, before later ones.
    if (client->socket && !client->pending.empty()) {
        const quint64 generation = g_generation;
        // If a newer reply arrives before this timer fires, handleFrames delivers the whole queue
        // in order and the timer finds it empty. The check is needed because stop() deletes the
        // client at once but the socket, this timer's context, only later.
        QTimer::singleShot(0, client->socket, [client, generation]() {
            if (stillCurrent(client, generation)) {
                deliverPending(client);
            }
        });
    }
    return m_ready;
}

bool IPCLinux::stop()
{
    qInfo().noquote() << "{IPCLinux} macOS IPC Stop";
    if (g_client) {
        Client* client = g_client;
        // Cleared before the teardown, so that stillCurrent already fails for this client. Calling
        // stop() without a client does nothing and still returns true.
        g_client = nullptr;
        if (client->socket) {
            QObject::disconnect(client->socket, nullptr, nullptr, nullptr); // no disconnect callback
            client->socket->abort();
            // Not deleted directly, because stop() may be running inside a callback that one of
            // this socket's own signals started.
            client->socket->deleteLater();
        }
        delete client;
    }
    return true;
}

bool IPCLinux::isReady()
{
    return m_ready;
}

bool IPCLinux::flush(int timeoutMs)
{
    if (!g_client || !g_client->socket)
        return true;
    QLocalSocket* socket = g_client->socket;
    QElapsedTimer clock;
    clock.start();
    // One wait may write only part of the buffer, so it repeats with the time that is left.
    while (socket->state() == QLocalSocket::ConnectedState && socket->bytesToWrite() > 0) {
        const qint64 left = timeoutMs - clock.elapsed();
        if (left <= 0 || !socket->waitForBytesWritten(static_cast<int>(left)))
            break;
    }
    return socket->bytesToWrite() == 0;
}

qint64 IPCLinux::processCommand(const QString& command)
{
    if (!g_client) {
        return 0;
    }
    const std::string line = command.toStdString();
    const std::string frame = Qarnet::Ipc::encodeFrame(FrameType::Cmd, line);
    // An empty result is the encoder's refusal. Nothing is sent and the counter does not move.
    if (frame.empty()) {
        qWarning().noquote() << "{IPCLinux} Refused a command holding CR, LF or NUL, or over 64 KiB";
        return 0;
    }
    Client* client = g_client;
    // After a remote close the next command builds a new connection, without the version wait.
    bool connected = client->socket && client->socket->state() == QLocalSocket::ConnectedState;
    if (!connected) {
        // This can block the caller for up to 200 ms, and it repeats the check of the daemon's
        // user.
        connected = connectSocket(client, kVersionWaitMs);
    }
    if (!connected || !sendFrame(client, frame)) {
        qWarning().noquote() << "{IPCLinux} Error: the command was not sent";
    }
    // Counts from 1 and is not reset by a restart, so 0 stays free for lines that were refused.
    return static_cast<qint64>(++g_commandCount);
}

} // namespace Utils
} // namespace Qarnet
