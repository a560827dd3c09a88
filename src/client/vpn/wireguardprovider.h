// The WireGuard side of the client: the key pair registered with the account (made by `wg`,
// renewed at its age limit, registration retried) and the configuration file for one tunnel.
#pragma once

#include "vpn/vpnproviderbase.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class QTemporaryFile;

namespace Qarnet {
namespace Qarn {

class WireGuardProvider : public QObject, public VpnProviderBase
{
    Q_OBJECT

public:
    static constexpr int kPeriodicIntervalMs = 300000;
    static constexpr int kWgWaitMs = 7000;
    static constexpr int kDefaultPort = 9929;
    static constexpr int kRetryLockedMs = 1800000; // 423: key generation refused for a while
    static constexpr int kRetryTooManyMs = 300000; // 10004: the account holds its largest number of keys
    static constexpr int kRetryRegisteredMs = 300000;
    static constexpr int kRetryFirstKeyMs = 10000;
    static constexpr int kErrorLocked = 423;
    static constexpr int kErrorTooManyKeys = 10004;
    static constexpr int kErrorIgnoredWhenReady = 10000;
    static const char* const kTemplate;

    // wgPath: the `wg` program; by default the one in the program folder.
    explicit WireGuardProvider(Settings& settings, const QString& wgPath = defaultWgPath());
    ~WireGuardProvider() override;

    static QString defaultWgPath();

    QString createConfigurationFile(bool ipv6, const QString& ip, const QList<int>& ports, bool tcp,
                                    const QString& username, const QString& password, bool maintenanceMode,
                                    const QString& wireguardKey, const QList<int>& wireguardPorts,
                                    const QStringList& ipv4DNS, const QStringList& ipv6DNS, int mtu);
    // Removes the last written configuration from disk; the daemon keeps its own copy once the
    // tunnel program has started.
    void removeConfigurationFile();
    void processKeys(QStringList availableKeys);
    void setKeyInfo(bool success, int networkErrorCode, QString pubKey, QString ipv4, QString ipv6);
    bool isReady() const;

    QString processLog(const QString& line, bool& inStatistics) override;

    // Seams for tests: the clock (seconds since the epoch), the `wg` wait and the timers.
    void setClock(std::function<qint64()> secondsSinceEpoch);
    void setWgWait(int milliseconds);
    void setPeriodicInterval(int milliseconds);
    // The armed retry delay, or -1 while the retry timer is stopped.
    int retryDelay() const;
    QString pendingPublicKeyForTest() const { return pendingPublicKey; }

signals:
    void setKey(QString prevKey, QString newKey);
    void needReconnection();

protected slots:
    void onPeriodicalCheck();
    void onRetryTimer();

private:
    // One `wg` run; the output without line feeds, or an empty text when it did not give a key.
    QString runWg(const QString& command, const QByteArray& input) const;
    bool makeKeyPair();

    std::unique_ptr<QTemporaryFile> configFile;
    bool ready = false;
    bool rotationPending = false;
    QString pendingPrivateKey;
    QString pendingPublicKey;
    QTimer periodicTimer;
    QTimer retryTimer;

    QString m_wgPath;
    int m_wgWaitMs = kWgWaitMs;
    std::function<qint64()> m_clock;
};

} // namespace Qarn
} // namespace Qarnet
