// The GUI's end of openvpn's management interface: openvpn dials this server, proves the
// management password, waits in its hold state until released and asks for the credentials.
#pragma once

#include "vpn/vpnmanagerbase.h"

#include <QAbstractSocket>
#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>

class QTcpServer;
class QTcpSocket;

namespace Qarnet {
namespace Qarn {

class OpenVpnManager : public VpnManagerBase
{
    Q_OBJECT

public:
    static constexpr const char* kHost = "127.0.0.1";
    static constexpr quint16 kPort = 7505;

    struct Options
    {
        // The owner the management client's socket must have: the daemon runs openvpn as root.
        quint32 peerUid = 0;
        int holdReleaseDelayMs = 2000;
        int relistenDelayMs = 1000;
        // The clock of the hold debounce; empty for the system clock.
        std::function<QDateTime()> clock;
    };

    OpenVpnManager(const QString& username, const QString& password, QObject* parent = nullptr);
    OpenVpnManager(const QString& username, const QString& password, const Options& options,
                   QObject* parent = nullptr);
    ~OpenVpnManager() override;

    void start() override;
    void generateAuthFile() override;
    bool shutdownTunnel(bool& done) override;
    bool softwareReset(bool soft) override;

    void startListeningServer();
    void sendCommand(const QString& command, bool wait);

protected:
    void _onCommand(QString command) override;
    void _stopListeningServer() override;

private slots:
    void onError(QAbstractSocket::SocketError socketError);
    void onReadyRead();
    void onReleaseSuccessReply();

private:
    void onNewConnection();
    bool peerIsTrusted(QTcpSocket* peer) const;
    void socketHandler(const QString& line);
    void bytecountHandler(const QString& line);
    void holdHandler();
    void stateHandler(const QString& line);
    void logHandler(const QString& line);
    void sendUsername();
    void sendPassword();
    bool credentialsSendable() const;
    void refuseTunnel();
    void writeRaw(const QString& text);
    void removePasswordFile();
    QDateTime now() const;

    Options m_options;
    QTimer holdReleaseTimer;
    QTcpServer* server = nullptr;
    QTcpSocket* socket = nullptr;
    // The password file openvpn has not yet read; empty once it is removed.
    QString m_unreadPasswordFile;
};

} // namespace Qarn
} // namespace Qarnet
