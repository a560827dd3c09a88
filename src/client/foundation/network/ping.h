// The reconnect ping: pings the VPN server while the tunnel reconnects and keeps the network time-out.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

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

    // Test seam: with a hook, pingServer hands the address to it instead of pinging, and the test
    // answers through deliverResult(); the network time-out can be shortened. Defaults are kept.
    void setPingHook(std::function<void(const QString&)> hook);
    void deliverResult(bool available);
    void setNetworkTimeoutMs(int milliseconds);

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
    int m_networkTimeoutMs = 40000;
    int m_pingTimeoutMs = 3000;
    int m_echoCount = 5;
    // The ping whose result is being delivered; it is deleted only once that delivery is over.
    NativePing* m_delivering = nullptr;
    std::function<void(const QString&)> m_hook;
    bool m_hookActive = false;
    quint64 m_hookGeneration = 0;
};

} // namespace Qarn
} // namespace Qarnet
