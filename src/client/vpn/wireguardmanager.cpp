// The WireGuard state listener.
#include "vpn/wireguardmanager.h"

#include "vpn/linux/peerowner.h"
#include "vpn/tunnel/dns.h"
#include "vpn/tunnel/parser.h"

#include <QDebug>
#include <QNetworkDatagram>
#include <QStringList>
#include <QUdpSocket>

namespace Qarnet {
namespace Qarn {

const char* const WireGuardManager::kBytecountPrefix = ">BYTECOUNT:";
const char* const WireGuardManager::kConnected = ">CONNECTED:";
const char* const WireGuardManager::kDisconnected = ">DISCONNECTED:";
const char* const WireGuardManager::kError = ">ERROR:";

namespace {

const char* const kPushReply = "PUSH_REPLY";
const char* const kDevName = ">DEVNAME:";
const char* const kRouteGateway = "ROUTE_GATEWAY";

// Closed at once, so the port is free again, and deleted from the event loop, so a handler that
// drops the socket while its datagrams are being read does not pull it from under the reader.
void dropSocket(QUdpSocket* socket)
{
    socket->close();
    socket->deleteLater();
}

} // namespace

WireGuardManager::WireGuardManager(const QString& username, const QString& password, QObject* parent)
    : VpnManagerBase("", 0, username, password, parent)
{
    connect(Tunnel::Parser::Instance(), &Tunnel::Parser::dnsIPv6Pushed, this,
            [this](const Tunnel::DNS& dns) { emit dnsIPv6Pushed(!dns.ipv6List().isEmpty()); });
}

WireGuardManager::~WireGuardManager() = default;

void WireGuardManager::start()
{
    socket.reset(new QUdpSocket, &dropSocket);
    m_rootPort = 0;
    // Not shared: a socket bound beside ours could read the stream.
    if (!socket->bind(QHostAddress(QHostAddress::LocalHost), kListenPort,
                      QAbstractSocket::DontShareAddress)) {
        qWarning().noquote() << "{WireGuardManager} Cannot listen on 127.0.0.1:" +
                                    QString::number(kListenPort) + ":"
                             << socket->errorString();
        socket.reset();
        emit listenFailed();
        return;
    }
    connect(socket.data(), &QUdpSocket::readyRead, this, &WireGuardManager::readPendingDatagrams);
    qInfo() << "{WireGuardManager} Listening server started";
    emit listenStarted();
    emit bytecountActivated();
}

void WireGuardManager::generateAuthFile()
{
    m_passwordPath = QStringLiteral("no-need");
}

bool WireGuardManager::shutdownTunnel(bool& done)
{
    done = false;
    return false;
}

bool WireGuardManager::softwareReset(bool soft)
{
    Q_UNUSED(soft)
    return false;
}

void WireGuardManager::_onCommand(QString command)
{
    Q_UNUSED(command)
}

void WireGuardManager::_stopListeningServer()
{
    socket.reset();
}

void WireGuardManager::readPendingDatagrams()
{
    const QSharedPointer<QUdpSocket> reading = socket;
    while (reading && socket == reading && reading->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = reading->receiveDatagram();
        if (!senderAllowed(datagram.senderAddress(), quint16(datagram.senderPort()), datagram.data()))
            continue;
        handleMessage(QString::fromUtf8(datagram.data()));
    }
}

bool WireGuardManager::senderAllowed(const QHostAddress& address, quint16 port, const QByteArray& data)
{
    const QHostAddress loopback(QHostAddress::LocalHost);
    if (address == loopback) {
        // The kernel lists wgward's socket under 0.0.0.0; every socket on that port must be root's.
        const std::optional<quint32> owner =
            PeerOwner::uid(PeerOwner::Protocol::Udp, address, port, loopback, kListenPort);
        if (owner == std::optional<quint32>(0)) {
            m_rootPort = port;
            return true;
        }
        // wgward ends right after its last message, often before it is read: the disconnection
        // from the port of root's socket that no one holds any more is that socket's, once.
        if (!owner && m_rootPort == port && data == kDisconnected) {
            m_rootPort = 0;
            return true;
        }
    }
    if (!m_lastDropLog.isValid() || m_lastDropLog.elapsed() >= kDropLogIntervalMs) {
        qWarning().noquote() << "{WireguardManager} Dropped a datagram from"
                             << address.toString() + ":" + QString::number(port)
                             << "(only a root-owned socket on 127.0.0.1 may send here);" << m_droppedSinceLog
                             << "more dropped since the last such line";
        m_lastDropLog.start();
        m_droppedSinceLog = 0;
    } else {
        ++m_droppedSinceLog;
    }
    return false;
}

void WireGuardManager::handleMessage(const QString& message)
{
    // The first test that holds decides; the state signals bypass setState, so repeated datagrams
    // are emitted again. The last state is kept: the engine may hear STARTED after ">CONNECTED:".
    if (message.startsWith(QLatin1String(kBytecountPrefix))) {
        bytecountHandler(message);
    } else if (message.startsWith(QLatin1String(kConnected))) {
        qInfo() << "{WireguardManager} Received CONNECTED state";
        m_state = TunnelUp;
        emit stateChanged(TunnelUp);
    } else if (message.startsWith(QLatin1String(kDisconnected))) {
        qInfo() << "{WireguardManager} Received DISCONNECTED state";
        m_state = TunnelDown;
        emit stateChanged(TunnelDown);
    } else if (message.contains(QLatin1String(kPushReply))) {
        Tunnel::Parser::Instance()->setPushLog(message);
    } else if (message.contains(QLatin1String(kError))) {
        qInfo() << "{WireguardManager} Received ERROR state";
        m_state = TunnelError;
        emit stateChanged(TunnelError);
    } else if (message.contains(QLatin1String(kDevName))) {
        // The interface name is not used.
    } else if (message.contains(QLatin1String(kRouteGateway))) {
        routeGatewayHandler(message);
    }
}

void WireGuardManager::bytecountHandler(const QString& message)
{
    const QStringList pieces = message.split(QLatin1String(kBytecountPrefix), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        qDebug() << "\t{WireguardManager} bytecountHandler: Wrong message format:" << kBytecountPrefix
                 << "was not found.";
        return;
    }
    if (pieces.size() > 1)
        qDebug() << "\t{WireguardManager} bytecountHandler: Wrong message format:" << kBytecountPrefix
                 << "appeared more than once:" << pieces.size();

    const QStringList fields = pieces.first().split(QLatin1Char(','));
    if (fields.size() != 2) {
        qDebug() << "{WireguardManager} Bytecount handler: Unexpected message format: Message body:"
                 << fields;
        return;
    }
    // A field that is no number counts as 0.
    const qlonglong bytesIn = fields.at(0).trimmed().toLongLong();
    const qlonglong bytesOut = fields.at(1).trimmed().toLongLong();
    emit bytecount(bytesIn, bytesOut);
}

void WireGuardManager::routeGatewayHandler(const QString& message)
{
    bool found = false;
    for (const QString& piece : message.split(QLatin1Char(','))) {
        if (!piece.contains(QLatin1String(kRouteGateway)))
            continue;
        const QStringList words = piece.split(QLatin1Char(' '));
        if (words.size() < 2)
            continue;
        emit assignRouteGateway(words.at(1).section(QLatin1Char('/'), 0, 0));
        found = true;
    }
    if (!found)
        qWarning()
            << QStringLiteral("Internal error: can't parse '%1' line").arg(QLatin1String(kRouteGateway));
}

} // namespace Qarn
} // namespace Qarnet
