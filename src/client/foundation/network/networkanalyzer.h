// Watches the machine's IPv4 addresses and default route every 5 seconds on a thread of its own
// and reports the changes that call for a reconnect of the tunnel.
#pragma once

#include <QMap>
#include <QObject>
#include <QPair>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

namespace Qarnet {
namespace Utils {
class NetworkControllerBase;
}
} // namespace Qarnet

class NetworkAnalyzer : public QObject
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kPollingPeriod{5000};

    explicit NetworkAnalyzer(QObject* parent = nullptr);
    // Tests shorten the period; the product always uses kPollingPeriod.
    NetworkAnalyzer(std::chrono::milliseconds period, QObject* parent);
    // For tests: the given back end and no polling thread; a cycle runs, on the caller's thread,
    // each time the test calls processing().
    NetworkAnalyzer(std::shared_ptr<Qarnet::Utils::NetworkControllerBase> platform, QObject* parent);
    // Stops the polling thread and joins it, so no cycle outlives the analyzer.
    ~NetworkAnalyzer() override;

    // Ends the polling thread; a cycle that is running finishes first. Safe to call twice, and
    // called when the application is about to quit, since main keeps the analyzer until exit.
    void stop();

    // One polling cycle; only the polling thread calls it (or a test, when there is none).
    void processing();

signals:
    void stateChanged(bool online, bool isRouteChanged);

public slots:
    void setVpnIP(QString ip);
    void reset();

private:
    void run();

    std::mutex m_mutex; // guards m_watching, m_vpnIP and m_stopping
    bool m_online = true;
    QMap<int, QString> m_addresses;
    QPair<QString, QString> m_defaultRoute;
    bool m_watching = false;
    QString m_vpnIP;
    // The tunnel address has been seen since watching began; polling thread only. One analyzer
    // lives per process, so this stands for the process-wide flag.
    bool m_armed = false;

    // Held for the thread's whole life, so it never reaches a back end torn down at exit.
    std::shared_ptr<Qarnet::Utils::NetworkControllerBase> m_platform;
    std::chrono::milliseconds m_period;
    bool m_stopping = false;
    std::condition_variable m_wake;
    std::thread m_thread;
};

// The one analyzer, created by main before the application object.
extern NetworkAnalyzer* networkAnalyzerPtr;
