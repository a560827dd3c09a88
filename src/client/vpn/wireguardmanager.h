// The WireGuard side of the tunnel managers: listens for the state datagrams wgward sends to
// 127.0.0.1:2000 and turns them into the manager signals the engine follows.
#pragma once

#include "vpn/vpnmanagerbase.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QSharedPointer>

class QUdpSocket;

namespace Qarnet {
namespace Qarn {

class WireGuardManager : public VpnManagerBase
{
    Q_OBJECT

public:
    static constexpr quint16 kListenPort = 2000;
    static constexpr int kDropLogIntervalMs = 10000;
    static const char* const kBytecountPrefix;
    static const char* const kConnected;
    static const char* const kDisconnected;
    static const char* const kError;

    WireGuardManager(const QString& username, const QString& password, QObject* parent = nullptr);
    ~WireGuardManager() override;

    void start() override;
    void generateAuthFile() override;
    bool shutdownTunnel(bool& done) override;
    bool softwareReset(bool soft) override;

protected:
    void _onCommand(QString command) override;
    void _stopListeningServer() override;

private slots:
    void readPendingDatagrams();

private:
    void handleMessage(const QString& message);
    void bytecountHandler(const QString& message);
    void routeGatewayHandler(const QString& message);
    // Only wgward, run by the daemon as root, may speak here.
    bool senderAllowed(const QHostAddress& address, quint16 port, const QByteArray& data);

    QSharedPointer<QUdpSocket> socket;
    // The port of the last sender found to be root's (0: none).
    quint16 m_rootPort = 0;
    QElapsedTimer m_lastDropLog;
    int m_droppedSinceLog = 0;
};

} // namespace Qarn
} // namespace Qarnet
