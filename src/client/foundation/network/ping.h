// The reconnect ping: pings the VPN server while the tunnel reconnects and keeps the network time-out.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

namespace Qarnet {
namespace Qarn {

class NativePing;

class Ping : public QObject
{
    Q_OBJECT
public:
    explicit Ping(QObject* parent = nullptr);
    ~Ping() override;

    bool isActive() const;
    void startTimeoutTimer();
    void stopTimeoutTimer();

public slots:
    void pingServer(QString ip);
    void stopPing();

signals:
    void pingFinished(bool available);
    void networkTimeout();

private slots:
    void onPingFinished(bool success, uint rtt);
    void onTimerEvent();

private:
    void dropPing();

    QTimer m_timeoutTimer;
    NativePing* m_nativePing = nullptr; // owned
    int m_networkTimeoutSec = 40;
    int m_pingTimeoutMs = 3000;
    int m_echoCount = 5;
    // The ping whose result is being delivered; it is deleted only once that delivery is over.
    NativePing* m_delivering = nullptr;
};

} // namespace Qarn
} // namespace Qarnet
