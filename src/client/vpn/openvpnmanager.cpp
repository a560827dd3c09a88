// The management server, the lines written to openvpn and the reading of what openvpn sends.
#include "vpn/openvpnmanager.h"

#include "vpn/linux/peerowner.h"
#include "vpn/tunnel/connection.h"
#include "vpn/tunnel/parser.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QTextStream>
#include <QThread>

namespace Qarnet {
namespace Qarn {

namespace {

// The prompt comes without a line end, so canReadLine() never reports it. onReadyRead matches it
// by its exact length of 15 bytes and by its content.
const QByteArray kPasswordPrompt = QByteArrayLiteral("ENTER PASSWORD:");
// 62 letters and digits, with no blank, quote or backslash, so the generated password needs no
// escaping in the file or in the answer to the prompt.
const QString kAlphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
constexpr int kManagementPasswordLength = 64;
constexpr quint8 kMaxReconnectAttempts = 11;
// How long sendCommand blocks the calling thread when its caller asks it to wait.
constexpr unsigned long kCommandWaitMs = 20;

// The time of the last hold notice, for every manager of the process.
QDateTime lastHoldTime;

// Makes one argument of a management command: openvpn takes a quoted value as one word, with a
// backslash escaping a quote or another backslash. Line breaks and NUL pass through unchanged, so
// credentialsSendable has to reject them beforehand.
QString quoted(const QString& value)
{
    QString escaped = value;
    // Backslashes go first. In the other order, the backslash put before a quote would itself be
    // doubled and the quote would end the value. For example a"b\c becomes "a\"b\\c".
    escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    escaped.replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

// openvpn reads one command per line: a line break would end the value and start a command.
bool breaksLine(const QString& value)
{
    return value.contains(QLatin1Char('\r')) || value.contains(QLatin1Char('\n')) || value.contains(QChar(0));
}

} // namespace

OpenVpnManager::OpenVpnManager(const QString& username, const QString& password, QObject* parent)
    : OpenVpnManager(username, password, Options(), parent)
{
}

OpenVpnManager::OpenVpnManager(const QString& username, const QString& password, const Options& options,
                               QObject* parent)
    : VpnManagerBase(kHost, kPort, username, password, parent), m_options(options),
      server(new QTcpServer(this))
{
    // Single shot: a delayed hold notice leads to one release, and starting the timer again while
    // it runs only moves that release later.
    holdReleaseTimer.setSingleShot(true);
    connect(&holdReleaseTimer, &QTimer::timeout, this, &OpenVpnManager::onReleaseSuccessReply);
    // Connected once: a re-listen must not hand one connection to the handler twice.
    connect(server, &QTcpServer::acceptError, this,
            [](QAbstractSocket::SocketError error) { qDebug() << "{OpenVpnManager} acceptError:" << error; });
    connect(server, &QTcpServer::newConnection, this, &OpenVpnManager::onNewConnection);
}

OpenVpnManager::~OpenVpnManager()
{
    // Covers the run in which openvpn never confirmed the password, so the file is still on disk.
    removePasswordFile();
}

void OpenVpnManager::start()
{
    startListeningServer();
    qDebug() << "{OpenVpnManager} Listening server started";
}

// Opens the port for one openvpn connection. The result is reported only through listenStarted or
// listenFailed. Since onNewConnection closes the server once it has accepted a client, this must
// run again before another client can connect.
void OpenVpnManager::startListeningServer()
{
    server->setMaxPendingConnections(1);
    // listen() fails on a server that is already listening, so a repeated start closes it first.
    if (server->isListening())
        server->close();
    if (server->listen(QHostAddress(m_host), m_port)) {
        qDebug() << "{OpenVpnManager} Listening for incoming connection on" << m_host << m_port;
        emit listenStarted();
        return;
    }
    qCritical() << "{OpenVpnManager} Start: server listen error:" << m_host << m_port << server->serverError()
                << server->errorString();
    emit listenFailed();
}

void OpenVpnManager::onNewConnection()
{
    while (server->hasPendingConnections()) {
        QTcpSocket* peer = server->nextPendingConnection();
        if (!peerIsTrusted(peer)) {
            // Nothing is read from it or written to it; the server goes on waiting for openvpn.
            peer->abort();
            peer->deleteLater();
            continue;
        }
        // Cleared only for an accepted client: from here on, socket errors count again in onError
        // until the next shutdown request.
        m_shutdownRequested = false;
        qDebug() << "{OpenVpnManager} New connection";
        socket = peer;
        // One client at a time: with the server closed, nobody else can connect while openvpn
        // holds the management connection.
        server->close();
        // The socket is deleted later because this runs inside its own signal. The member is
        // cleared only if it still points to this peer, so that a late disconnect of an old
        // connection can't drop a newer one.
        connect(peer, &QTcpSocket::disconnected, this, [this, peer] {
            peer->deleteLater();
            if (socket == peer)
                socket = nullptr;
        });
        connect(peer, &QTcpSocket::readyRead, this, &OpenVpnManager::onReadyRead);
        connect(peer, &QTcpSocket::errorOccurred, this, &OpenVpnManager::onError);
        // Bytes that came with the connection are read as any later ones.
        if (peer->bytesAvailable() > 0)
            QMetaObject::invokeMethod(this, "onReadyRead", Qt::QueuedConnection);
        return;
    }
}

// The management password and the credentials go to whoever connects first: only a client
// whose socket belongs to openvpn's user is served.
bool OpenVpnManager::peerIsTrusted(QTcpSocket* peer) const
{
    // Seen from the client's side: its own socket's row in the kernel table has the client's port
    // as the local one and our port as the remote one. An empty result, from no matching row or
    // from rows of different users, is refused just like a wrong uid.
    const std::optional<quint32> owner =
        PeerOwner::uid(PeerOwner::Protocol::Tcp, peer->peerAddress(), peer->peerPort(), peer->localAddress(),
                       peer->localPort());
    if (owner && *owner == m_options.peerUid)
        return true;
    qWarning() << "{OpenVpnManager} Refused a management client: its socket belongs to"
               << (owner ? QString::number(*owner) : QStringLiteral("an unknown user")) << "instead of"
               << m_options.peerUid;
    return false;
}

// Creates a new management password and writes it to a temporary file for openvpn to read. The
// same value stays in m_managementPassword, from which onReadyRead answers the prompt, so both
// sides match only while the file comes from the latest call.
void OpenVpnManager::generateAuthFile()
{
    QString managementPassword;
    managementPassword.reserve(kManagementPasswordLength);
    // The operating system's random source, not a seeded generator. bounded(62) gives 0 to 61,
    // each a valid index into the alphabet.
    QRandomGenerator* random = QRandomGenerator::system();
    for (int i = 0; i < kManagementPasswordLength; ++i)
        managementPassword += kAlphabet.at(int(random->bounded(quint32(kAlphabet.size()))));
    m_managementPassword = managementPassword;

    // The daemon copies the file at the tunnel start, and openvpn reads it once.
    removePasswordFile();
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/qarn-management-XXXXXX"));
    // The file must outlive this function: with auto-removal on, it would vanish when the local
    // object is destroyed, before it could be copied.
    file.setAutoRemove(false);
    if (!file.open()) {
        qCritical() << "{OpenVpnManager} Cannot open file for writing!";
        return;
    }
    QTextStream out(&file);
    out << m_managementPassword << '\n';
    out.flush();
    m_passwordPath = file.fileName();
    // Marks the file as still to be deleted. removePasswordFile clears this member but leaves
    // m_passwordPath as it is.
    m_unreadPasswordFile = m_passwordPath;
}

// Called before a new file is made, after openvpn accepts the password, and on destruction.
// Clearing the member makes a repeated call do nothing.
void OpenVpnManager::removePasswordFile()
{
    if (m_unreadPasswordFile.isEmpty())
        return;
    QFile::remove(m_unreadPasswordFile);
    m_unreadPasswordFile.clear();
}

// Writes one command and adds the line end itself, so callers pass the text without one. With no
// connection the command is dropped silently; the checks below only log and don't stop the write.
void OpenVpnManager::sendCommand(const QString& command, bool wait)
{
    if (!socket)
        return;
    if (command.isEmpty())
        qDebug() << "{OpenVpnManager} (Management Interface) sendCommand: The command that about "
                    "to send is empty";
    if (!socket->isOpen())
        qWarning() << "{OpenVpnManager} sendCommand: socket is not open" << socket->error()
                   << socket->errorString();
    if (!socket->isValid())
        qWarning() << "{OpenVpnManager} sendCommand: socket is not valid" << socket->error()
                   << socket->errorString();
    if (!socket->isWritable())
        qWarning() << "{OpenVpnManager} sendCommand: socket is not open" << socket->error()
                   << socket->errorString();
    QTextStream stream(socket);
    stream << command << '\n';
    stream.flush();
    if (wait)
        QThread::msleep(kCommandWaitMs);
}

// Runs at once or from holdReleaseTimer. The release comes last because openvpn stays idle until
// it arrives: state, log and traffic notices are then already on when the tunnel starts.
// logHandler depends on "log on" for the pushed addresses and for TunnelUp.
void OpenVpnManager::onReleaseSuccessReply()
{
    sendCommand(QStringLiteral("state on"), false);
    sendCommand(QStringLiteral("state"), false);
    sendCommand(QStringLiteral("log on"), false);
    sendCommand(QStringLiteral("bytecount 1"), false);
    sendCommand(QStringLiteral("hold release"), false);
}

// There are three outcomes. Without a socket there is nobody to stop: it returns true with done
// set. With a connected socket it sends SIGTERM and returns true with done false, as openvpn still
// has to exit. In any other socket state it returns false and leaves the tunnel state alone.
bool OpenVpnManager::shutdownTunnel(bool& done)
{
    done = false;
    // A release still waiting from holdHandler would otherwise be sent to an openvpn that is being
    // stopped.
    holdReleaseTimer.stop();
    if (server->isListening()) {
        server->close();
        qDebug() << "{OpenVpnManager} ShutdownTunnel: listen server closed";
    }
    if (!socket) {
        qDebug() << "{OpenVpnManager} ShutdownTunnel: Management Interface socket is null";
        done = true;
        m_shutdownRequested = true;
        setState(TunnelDown);
        return true;
    }
    const QAbstractSocket::SocketState socketState = socket->state();
    qDebug() << "{OpenVpnManager} Attempting to shutdown tunnel, socket state" << socketState;
    qDebug() << "{OpenVpnManager} [BEGIN]";
    if (socketState != QAbstractSocket::ConnectedState) {
        qDebug() << "{OpenVpnManager} Socket state was not connected";
        qDebug() << "{OpenVpnManager} [END]";
        return false;
    }
    qDebug() << "{OpenVpnManager} Send SIGTERM to openvpn";
    sendCommand(QStringLiteral("signal SIGTERM"), true);
    // Set before the disconnect, so that an error raised while the connection closes is ignored by
    // onError and doesn't replace TunnelDown with ManagementInterfaceError.
    m_shutdownRequested = true;
    // disconnectFromHost sends bytes still in the write buffer before it closes, so the SIGTERM
    // line isn't lost.
    if (socket)
        socket->disconnectFromHost();
    setState(TunnelDown);
    qDebug() << "{OpenVpnManager} [END]";
    return true;
}

// Restarts the tunnel inside the running openvpn process: SIGUSR1 when soft, otherwise SIGHUP,
// which also makes openvpn read its configuration again. The connection stays open and no state is
// set here; stateHandler sets TunnelReconnecting when openvpn reports it. False means that nothing
// was sent.
bool OpenVpnManager::softwareReset(bool soft)
{
    if (!socket) {
        qDebug() << "{OpenVpnManager} ShutdownTunnel: Management Interface socket is null";
        return false;
    }
    const QAbstractSocket::SocketState socketState = socket->state();
    qDebug() << "{OpenVpnManager} Attempting to do software reset, socket state" << socketState;
    if (server->isListening()) {
        server->close();
        qDebug() << "{OpenVpnManager} ShutdownTunnel: listen server closed";
    }
    if (socketState != QAbstractSocket::ConnectedState) {
        qDebug() << "{OpenVpnManager} Socket state was not connected";
        return false;
    }
    qDebug() << "{OpenVpnManager} Send SIGUSR1 to openvpn";
    sendCommand(QStringLiteral("signal %1").arg(soft ? QStringLiteral("SIGUSR1") : QStringLiteral("SIGHUP")),
                true);
    return true;
}

// Passes on a command from outside only while the tunnel is up. A command that comes at another
// time is logged and dropped, not queued for later.
void OpenVpnManager::_onCommand(QString command)
{
    if (!socket) {
        qDebug() << "{OpenVpnManager} onCommand: Skip command" << command
                 << ": Socket or Management Interface is not ready...";
        return;
    }
    if (state() == TunnelUp && socket->isOpen() && socket->isWritable()) {
        sendCommand(command, false);
        return;
    }
    qCritical() << "{OpenVpnManager} onCommand: Unable to send command" << command;
    qCritical() << "\t\tDump socket status: Error/ErrorString/State:" << socket->error()
                << socket->errorString() << socket->state();
}

void OpenVpnManager::_stopListeningServer()
{
    server->close();
}

void OpenVpnManager::onError(QAbstractSocket::SocketError socketError)
{
    qCritical() << "{OpenVpnManager} Can't connect to management interface. Error: " << socketError;
    if (m_shutdownRequested)
        return;
    // Only a refused connection is retried. With the counter at 10 one more retry is scheduled; at
    // 11 the state becomes ManagementInterfaceError. Any other error, such as the remote side
    // closing, gets there at once unless a shutdown was requested.
    if (socketError == QAbstractSocket::ConnectionRefusedError &&
        m_reconnectAttempts < kMaxReconnectAttempts) {
        ++m_reconnectAttempts;
        QTimer::singleShot(m_options.relistenDelayMs, this, [this] { onReconnect(); });
        return;
    }
    setState(ManagementInterfaceError);
}

// Handles two kinds of input: the password prompt, which has no line end, and complete lines,
// which go to lineReaded and then to socketHandler. If only 7 bytes of the prompt have come, they
// stay in the buffer and the next call sees all 15.
void OpenVpnManager::onReadyRead()
{
    QTcpSocket* const peer = socket;
    if (!peer)
        return;
    if (!peer->canReadLine()) {
        if (peer->bytesAvailable() != kPasswordPrompt.size() ||
            peer->peek(kPasswordPrompt.size()) != kPasswordPrompt) {
            // The rest of the line comes with a later read: the bytes stay where they are.
            qDebug() << "{OpenVpnManager} onReadyRead: readyRead was emited, but can't read line:"
                     << peer->error() << peer->errorString();
            return;
        }
        peer->read(kPasswordPrompt.size());
        // openvpn ends its prompt with no line end and reads the answer up to CR LF.
        const qint64 written = peer->write((m_managementPassword + QStringLiteral("\r\n")).toUtf8());
        qDebug() << "{OpenVpnManager} Sent initial data:" << (written != -1);
        return;
    }
    // A handler may drop the connection (failed verification): stop reading then.
    while (socket == peer && peer->canReadLine()) {
        QByteArray bytes = peer->readLine();
        // The line end has to go: logHandler compares the last field of a line as a whole, and a
        // remaining CR LF would make that comparison fail.
        bytes.replace("\r\n", "");
        const QString line = QString::fromUtf8(bytes);
        emit lineReaded(line);
        socketHandler(line);
    }
}

// Chooses the handler by the start of the line; a line that matches no branch is ignored. The
// login is a chain of replies: the request for 'Auth' sends the user name, and only openvpn's
// answer to that sends the password.
void OpenVpnManager::socketHandler(const QString& line)
{
    if (line.startsWith(QLatin1String(">LOG:"))) {
        qDebug() << "{OpenVpnManager} Log   record:" << line;
        logHandler(line);
    } else if (line.startsWith(QLatin1String(">STATE:"))) {
        qDebug() << "{OpenVpnManager} State record:" << line;
        stateHandler(line);
    } else if (line.startsWith(QLatin1String("SUCCESS: bytecount interval changed"))) {
        qDebug() << "{OpenVpnManager} Bytecount interval successfully activated";
        emit bytecountActivated();
    } else if (line.startsWith(QLatin1String(">BYTECOUNT:"))) {
        bytecountHandler(line);
    } else if (line.startsWith(QLatin1String(">INFO:OpenVPN Management Interface"))) {
        qDebug() << "{OpenVpnManager} WELCOME:" << line;
    } else if (line.startsWith(QLatin1String(">HOLD:Waiting for hold release"))) {
        qDebug() << "{OpenVpnManager} HOLD_RELEASE_SUCCESS:" << line;
        holdHandler();
    } else if (line.startsWith(QLatin1String(">PASSWORD:Need 'Auth' username/password"))) {
        qDebug() << "{OpenVpnManager}" << line;
        sendUsername();
    } else if (line.startsWith(QLatin1String("SUCCESS: 'Auth' username entered"))) {
        qDebug() << "{OpenVpnManager}" << line;
        sendPassword();
    } else if (line.startsWith(QLatin1String(">PASSWORD:Verification Failed"))) {
        qDebug() << "{OpenVpnManager}" << line;
        refuseTunnel();
    } else if (line.startsWith(QLatin1String("SUCCESS: real-time log notification set to ON"))) {
        qDebug() << "{OpenVpnManager} LOG_ON_SUCCESS:" << line;
    } else if (line.startsWith(QLatin1String("SUCCESS: password is correct"))) {
        // openvpn has read the management password: its file is of no further use.
        removePasswordFile();
    }
}

// Reads the two counters, received bytes first, then sent. ">BYTECOUNT:1024,2048" leaves
// "1024,2048" after the first split and emits bytecount(1024, 2048). A line with no body or
// without exactly two fields emits nothing.
void OpenVpnManager::bytecountHandler(const QString& line)
{
    const QStringList parts = line.split(QStringLiteral(">BYTECOUNT:"), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        qDebug() << "\t"
                 << "{OpenVpnManager} bytecountHandler: Wrong message format:"
                 << ">BYTECOUNT:"
                 << "was not found.";
        return;
    }
    if (parts.size() > 1)
        qDebug() << "\t"
                 << "{OpenVpnManager} bytecountHandler: Wrong message format:"
                 << ">BYTECOUNT:"
                 << "appeared more than once:" << parts.size();
    const QStringList fields = parts.first().split(QLatin1Char(','));
    if (fields.size() != 2) {
        qDebug() << "{OpenVpnManager} Bytecount handler: Unexpected message format: Message body:" << parts;
        return;
    }
    emit bytecount(fields.at(0).toLongLong(), fields.at(1).toLongLong());
}

// Releases openvpn's hold at once, or after holdReleaseDelayMs if the last notice was close, so
// that an openvpn that keeps restarting doesn't loop at full speed. A gap of 2900 ms is cut to
// 2000 and waits; 3000 ms is released immediately.
void OpenVpnManager::holdHandler()
{
    const QDateTime current = now();
    // Whole seconds, fractions dropped: a notice 2.9 s after the last counts as close. A clock
    // that went back counts as close too.
    if (lastHoldTime.isValid() && lastHoldTime.msecsTo(current) / 1000 * 1000 < 2001)
        holdReleaseTimer.start(m_options.holdReleaseDelayMs);
    else
        onReleaseSuccessReply();
    // Updated on both paths, so the gap is measured from the previous notice and not from the
    // previous release.
    lastHoldTime = current;
}

QDateTime OpenVpnManager::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTimeUtc();
}

// Checks both values together, so a password that can't be sent already stops the exchange before
// the user name goes out.
bool OpenVpnManager::credentialsSendable() const
{
    if (!breaksLine(m_username) && !breaksLine(m_password))
        return true;
    qWarning() << "{OpenVpnManager} The credentials hold a line break or a NUL character and are "
                  "not sent";
    return false;
}

void OpenVpnManager::sendUsername()
{
    if (!credentialsSendable()) {
        refuseTunnel();
        return;
    }
    // Quoted like the password: a blank or quote in the user name must not split the command.
    writeRaw(QStringLiteral("username 'Auth' ") + quoted(m_username) + QLatin1Char('\n'));
    qDebug() << "{OpenVpnManager} Username was entered by user";
}

void OpenVpnManager::sendPassword()
{
    if (!credentialsSendable()) {
        refuseTunnel();
        return;
    }
    // The password is escaped by the same function as the user name, and the line end is added
    // here because writeRaw sends the text exactly as given.
    writeRaw(QStringLiteral("password 'Auth' ") + quoted(m_password) + QLatin1Char('\n'));
    qDebug() << "{OpenVpnManager} Password was entered by user";
}

// Ends the session after a failed login or unsendable credentials. TunnelError is set before the
// connection goes, and disconnectFromHost still delivers the buffered "exit".
void OpenVpnManager::refuseTunnel()
{
    setState(TunnelError);
    sendCommand(QStringLiteral("exit"), false);
    if (socket)
        socket->disconnectFromHost();
}

void OpenVpnManager::writeRaw(const QString& text)
{
    if (socket)
        socket->write(text.toUtf8());
}

void OpenVpnManager::stateHandler(const QString& line)
{
    if (line.contains(QLatin1String(",ASSIGN_IP,"))) {
        const int fieldStart = line.indexOf(QLatin1String(",,"));
        const int fieldEnd = line.indexOf(QLatin1String(",,,,"));
        if (fieldStart < 0 || fieldEnd < 0) {
            qWarning() << "{OpenVpnManager} stateHandler: STATE_ASSIGN_IP error: Can't parse "
                          "OpenVPN process state:"
                       << line;
            return;
        }
        const QString address = fieldEnd == fieldStart ? line.mid(fieldStart + 2)
                                                       : line.mid(fieldStart + 2, fieldEnd - fieldStart - 2);
        QHostAddress parsed;
        if (parsed.setAddress(address) && !parsed.isNull() && parsed != QHostAddress::AnyIPv4 &&
            parsed != QHostAddress::AnyIPv6) {
            emit assignIpV4(address);
        } else {
            qWarning() << "{OpenVpnManager} stateHandler: STATE_ASSIGN_IP error: Can't validate "
                          "IPv4 address:"
                       << address;
        }
    } else if (line.contains(QLatin1String("CONNECTED,SUCCESS"))) {
        // The state is left unchanged here: TunnelUp is set by logHandler, on the "Initialization
        // Sequence Completed" record.
        qWarning() << "{OpenVpnManager} stateHandler: State connected not supported anymore:"
                   << "CONNECTED,SUCCESS";
    } else if (line.contains(QLatin1String(",RECONNECTING,"))) {
        setState(TunnelReconnecting);
    } else if (line.contains(QLatin1String("ERROR:"))) {
        setState(TunnelError);
        qWarning() << "{OpenVpnManager} stateHandler: State error: " << line;
    }
}

// Takes from the log what the state notices don't give: the pushed addresses, a failed local bind,
// the end of the start-up and the route gateway. The first two are looked for in the whole line
// and return early, before it is split into fields.
void OpenVpnManager::logHandler(const QString& line)
{
    if (line.contains(QLatin1String("PUSH:"))) {
        // The parser has to run first: the shared connection record is read right after it.
        Tunnel::Parser::Instance()->setPushLog(line);
        const Tunnel::Connection* record = Tunnel::Connection::instance();
        if (record->valid()) {
            // A valid record may hold just one address family. The other signal is still emitted,
            // with an empty string, so receivers must accept an empty address.
            emit assignIpV4(record->isIPv4Valid() ? record->ipv4() : QString());
            emit assignIpV6(record->isIPv6Valid() ? record->ipv6() : QString());
        } else {
            emit assignIpError();
            emit assignIpV6Error();
        }
        emit dnsIPv6Pushed(record->isDNSIPv6Valid());
        return;
    }
    // "Cannot assign requested address" is errno 49 on macOS and 99 on Linux.
    if (line.contains(QLatin1String("UDPv4:")) &&
        (line.contains(QLatin1String("code=49")) || line.contains(QLatin1String("code=99")))) {
        qDebug() << "{OpenVpnManager} Can't assign requested address";
        emit assignIpError();
        return;
    }
    const QStringList parts = line.split(QStringLiteral(">LOG:"), Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        qDebug() << "\t"
                 << "LogParser: Wrong message format:"
                 << ">LOG:"
                 << "was not found.";
        return;
    }
    if (parts.size() > 1)
        qDebug() << "\t"
                 << "LogParser: Wrong message format:"
                 << ">LOG:"
                 << "appeared more than once:" << parts.size();
    // A record is time, flags, message: ">LOG:1700000000,I,Initialization Sequence Completed"
    // gives three fields. A comma inside the message splits it further, so the third field then
    // holds only the part before that comma.
    const QStringList fields = parts.first().split(QLatin1Char(','));
    if (fields.size() < 3) {
        qWarning() << "\t"
                   << "LogParser: Unexpected log message format: Unsupported number of fields. "
                      "Expected number is 3. Received number:"
                   << fields.size();
        return;
    }
    const QString& message = fields.at(2);
    // Compared as a whole, so a message that merely begins with these words doesn't set TunnelUp.
    if (message == QLatin1String("Initialization Sequence Completed")) {
        qDebug() << "{OpenVpnManager} logHandler:"
                 << "Initialization Sequence Completed";
        setState(TunnelUp);
        return;
    }
    if (!line.contains(QLatin1String("ROUTE_GATEWAY")))
        return;
    bool found = false;
    for (const QString& piece : line.split(QLatin1Char(','))) {
        if (!piece.contains(QLatin1String("ROUTE_GATEWAY")))
            continue;
        const QStringList words = piece.split(QLatin1Char(' '));
        if (words.size() < 2)
            continue;
        QString gateway = words.at(1);
        const int slash = gateway.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            gateway.truncate(slash);
        emit assignRouteGateway(gateway);
        found = true;
    }
    if (!found)
        qDebug() << QObject::tr("Internal error: can't parse '%1' line").arg(QStringLiteral("ROUTE_GATEWAY"));
}

} // namespace Qarn
} // namespace Qarnet
