// The base of the two tunnel managers: the channel a running tunnel program reports on, seen by
// the engine, the statistics and the kill switch only through this interface.
#pragma once

#include <QObject>
#include <QString>

namespace Qarnet {
namespace Qarn {

class VpnManagerBase : public QObject
{
    Q_OBJECT
    Q_PROPERTY(State state READ state WRITE setState NOTIFY stateChanged)

public:
    enum State
    {
        TunnelDown = 0,
        TunnelUp = 1,
        TunnelReconnecting = 2,
        TunnelError = 3,
        ManagementInterfaceError = 4,
    };

    VpnManagerBase(const char* host, quint16 port, const QString& username, const QString& password,
                   QObject* parent = nullptr);
    ~VpnManagerBase() override;

    // Opens the channel and emits listenStarted() before returning, or listenFailed() when the
    // channel cannot be opened.
    virtual void start() = 0;
    // Sets passwordPath to the password-file argument of the tunnel start.
    virtual void generateAuthFile() = 0;
    // Orderly stop through the manager's channel. done is cleared first and set only when
    // nothing is left to wait for; false means the tunnel program must be killed instead.
    virtual bool shutdownTunnel(bool& done) = 0;
    // Restarts the tunnel inside the running tunnel program; true when the request went out.
    virtual bool softwareReset(bool soft) = 0;

protected:
    virtual void _onCommand(QString command) = 0;
    virtual void _stopListeningServer() = 0;

public:
    State state() const;
    QString username() const;
    QString password() const;
    QString passwordPath() const;

    QString stateString(State state) const;

public slots:
    void onCommand(QString command);
    void setState(State state);
    void stopListeningServer();

protected slots:
    void onReconnect();

signals:
    void assignIpError() const;
    void assignIpV4(QString ip) const;
    void assignIpV6(QString ip) const;
    void assignIpV6Error() const;
    void assignRouteGateway(QString ip) const;
    void bytecount(qlonglong bytesIn, qlonglong bytesOut) const;
    void bytecountActivated() const;
    void deviceOpened(QString device);
    void dnsIPv6Pushed(bool isPushed) const;
    void lineReaded(QString line) const;
    void listenStarted();
    void stateChanged(State state);
    // The channel could not be opened: without it the engine would wait for listenStarted() for
    // ever.
    void listenFailed();

protected:
    QString m_host;
    quint16 m_port = 0;
    QString m_username;
    QString m_password;
    QString m_managementPassword;
    QString m_passwordPath;
    State m_state = TunnelDown;
    // While set, socket errors of the OpenVPN manager change no state.
    bool m_shutdownRequested = false;
    bool m_stopListening = false;
    quint8 m_reconnectAttempts = 0;
};

} // namespace Qarn
} // namespace Qarnet
