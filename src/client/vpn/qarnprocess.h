// The connection engine: turns a connect request into a tunnel configuration, a protocol manager
// and the daemon's tunnel program, and keeps the one connection state the interface shows.
#pragma once

#include "foundation/network/ping.h"
#include "vpn/portlist.h"
#include "vpn/qarnremoteprocess.h"
#include "vpn/vpnmanagerbase.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <memory>

namespace Qarnet {
namespace Utils {
class DaemonProxyBase;
}
namespace Qarn {

class Settings;
class OpenVpnProvider;
class WireGuardProvider;

class QarnProcess : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString ipV6 MEMBER m_ipV6 NOTIFY ipV6Changed)
    Q_PROPERTY(QString state READ getState NOTIFY stateChanged)
    Q_PROPERTY(bool tcp MEMBER m_tcp NOTIFY tcpChanged)
    Q_PROPERTY(bool wireguard MEMBER m_wireguard NOTIFY wireguardChanged)

public:
    enum State
    {
        Started = 0,
        Stopped = 1,
        Connected = 2,
        Reconnecting = 3,
        Disconnecting = 4,
        Error = 5,
        Prepare = 6,
        NetworkError = 7,
        NetworkRestored = 8,
        PingFail = 9,
        CountOfMembers = 10
    };
    Q_ENUM(State)

    // What tests change; the defaults are the product's.
    struct Options
    {
        // Makes the manager of a tunnel start; by default the OpenVPN management server or the
        // WireGuard datagram listener.
        std::function<VpnManagerBase*(bool wireguard, const QString& username, const QString& password)>
            makeManager;
        int killWireguardDelayMs = 500;
        int assignIpCheckMs = 5000;
        // A start line without STARTED for this long ends the attempt.
        int startWatchdogMs = 30000;
        // A ping that failed is tried again after the ping's own time-out, not at once: with no
        // route it fails at once, and re-pinging from its result would spin.
        int repingDelayMs = 3000;
    };

    QarnProcess(Settings& settings, QObject* parent = nullptr);
    QarnProcess(Settings& settings, const Options& options, QObject* parent = nullptr);
    ~QarnProcess() override;

    static QString getStateLongDescription(State state);
    static QString stateWord(State state);

    void connectToDaemonProxy(Utils::DaemonProxyBase* daemonProxy);
    void finalize();
    Q_INVOKABLE bool readyConnect() const;
    QString getState() const;
    State nativeState() const { return m_state; }
    PortList convertToPortList(const QVariant& ports) const;

    OpenVpnProvider& openVpnProvider() const { return *m_openVpnProvider; }
    WireGuardProvider& wireGuardProvider() const { return *m_wireGuardProvider; }
    VpnManagerBase* manager() const { return m_manager.get(); }
    Ping& ping() { return m_ping; }
    QString internalIp() const { return m_internalIp; }

signals:
    void deviceOpened(QString device);
    void disconnectIntended();
    void disconnectNotIntended();
    void dnsIPv6Pushed(bool isPushed);
    void internalIpChanged(QString ip);
    void ipV6Changed(QString ip);
    void managerCreated(Qarnet::Qarn::VpnManagerBase* manager);
    void monitorLogChanged(QString signalName);
    void nativeStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void routeGatewayChanged(QString ip);
    void serverIpChanged(QString ip);
    void stateChanged(QString value);
    void tcpChanged();
    void wireguardChanged();
    void setKey(QString prevKey, QString newKey);
    void needReconnection();
    void showVPNInfo(QString info);

public slots:
    bool start(const QString& ip, const QVariant& ports, const QString& username, const QString& password,
               bool ipv6, bool maintenanceMode, bool useWireguard, const QString& wireguardKey,
               const Qarnet::Qarn::PortList& wireguardPorts, const QStringList& ipv4DNS,
               const QStringList& ipv6DNS, int mtu);
    bool stop();
    void onKillSwitchStopForced();
    void startProcess();
    void stopListeningServer();
    void onPrepareWireguard(QStringList availableKeys);
    void setKeyInfo(bool success, int networkErrorCode, QString pubKey, QString ipv4, QString ipv6,
                    int allowedDevices);
    // The application wires the kill switch's activation here, so it stays reachable.
    void onKillSwitchActiveFlagChanged(bool active);

private slots:
    void disconnectedFromDaemonProxy();
    void onAssignIpCheckTimeout();
    void onAssignIpError();
    void onAssignIpV4(QString ip);
    void onAssignIpV6(QString ip);
    void onAssignRouteGateway(QString ip);
    void onDNSIpV6Pushed(bool isPushed);
    void onDeviceOpened(QString device);
    void onLogReaded(QString line);
    void onManagerStateChanged(Qarnet::Qarn::VpnManagerBase::State managerState);
    void onNetworkTimeout();
    void onPingFinished(bool available);
    void onProcessError(int err);
    void onProcessFinished(int exitCode);
    void onProcessStarted();
    void onTcpChanged();

private:
    void setState(State state);
    void softwareReset();
    void onListenStarted();
    void onListenFailed();
    void onStartWatchdog();
    void connectManagerSignals();
    void setInternalIpNone();

    Settings& m_settings;
    Options m_options;
    QarnRemoteProcess m_process;
    std::shared_ptr<OpenVpnProvider> m_openVpnProvider;
    std::shared_ptr<WireGuardProvider> m_wireGuardProvider;
    Ping m_ping;
    std::unique_ptr<VpnManagerBase> m_manager;
    State m_state = Stopped;
    QString m_ipV6 = QStringLiteral("None");
    QString m_internalIp = QStringLiteral("None");
    QString m_deviceName;
    QString m_routeGateway;
    QString m_configPath;
    QString m_serverIp;
    QString m_username;
    QString m_password;
    QTimer m_assignIpCheckTimer;
    QTimer m_startWatchdog;
    QTimer m_repingTimer;
    QString m_wireguardKey;
    PortList m_wireguardPorts;
    QStringList m_ipv4DNS;
    QStringList m_ipv6DNS;
    bool m_killSwitchActive = false;
    bool m_assignIpError = false;
    bool m_pingFail = false;
    bool m_inStatistics = false;
    bool m_tcp = false;
    bool m_wireguard = false;
    bool m_ipv6 = false;
    bool m_maintenanceMode = false;
    int m_mtu = 0;
    // A start line went out and its STARTED has not come yet.
    bool m_awaitingStarted = false;
    // FINISHED replies of tunnel programs the engine no longer waited for; only logged.
    int m_orphanedPrograms = 0;
};

} // namespace Qarn
} // namespace Qarnet
