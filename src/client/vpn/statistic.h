// Traffic statistics of the tunnel: a per-second ring of the last ten minutes and a per-minute
// ring of the last day, fed by the active manager's byte counts and kept across runs in two files.
#pragma once

#include "vpn/vpnmanagerbase.h"

#include <QIODevice>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QVector>

#include <functional>

class QFileDevice;

namespace Qarnet {
namespace Qarn {

class Statistic : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantMap oneHourTraffic READ oneHourTraffic CONSTANT)
    Q_PROPERTY(QVariantMap oneDayTraffic READ oneDayTraffic CONSTANT)
    Q_PROPERTY(QVariantMap latest10MinSpeed READ latest10MinSpeed CONSTANT)

public:
    // One sample; the same in memory and in the statistics files.
    struct Data
    {
        quint32 sessionId = 0;
        quint64 TunTapReadBytes = 0;
        quint64 TunTapWriteBytes = 0;
        quint64 TcpUdpReadBytes = 0;
        quint64 TcpUdpWriteBytes = 0;
        quint64 AuthReadBytes = 0;
        quint64 PreCompressBytes = 0;
        quint64 PostCompressBytes = 0;
        quint64 PreDecompressBytes = 0;
        quint64 PostDecompressBytes = 0;
        quint32 timestamp = 0;
    };

    // A fixed number of items and a write counter that only grows.
    struct Ring
    {
        explicit Ring(int size) : items(size) {}
        void append(const Data& data);
        void clear();
        int size() const { return items.size(); }
        int newestIndex() const;
        Data& newest() { return items[newestIndex()]; }
        // k = 0 is the oldest slot, k = size() - 1 the newest.
        const Data& oldest(int k) const;

        QVector<Data> items;
        quint64 counter = 0;
    };

    static constexpr int kDaySlots = 1440;
    static constexpr int kSpeedSlots = 600;

    // Seconds since the Unix epoch in UTC; tests hand in a clock of their own.
    using Clock = std::function<qint64()>;

    explicit Statistic(QObject* parent = nullptr, Clock utcNow = Clock());
    ~Statistic() override;

    void runSpeedPolling(int n);
    void stopSpeedPolling();

    // Writes both files. The program ends without destroying its objects, so the quit path calls
    // this and the destructor saves once more.
    void saveData();

    QVariantMap oneHourTraffic() const;
    QVariantMap oneDayTraffic() const;
    QVariantMap latest10MinSpeed() const;

    Q_INVOKABLE QString toMB(qint64 value) const;
    Q_INVOKABLE QString toMbitPerSec(qint64 value) const;

signals:
    void currentSpeed(uint downSpeed, uint upSpeed);

public slots:
    void onQarnManager(Qarnet::Qarn::VpnManagerBase* qarnManager);
    void onQarnManagerState(Qarnet::Qarn::VpnManagerBase::State state);
    void onLineReaded(const QString& line);

protected slots:
    void onBytesCount(qint64 bytesIn, qint64 bytesOut);

private:
    qint64 now() const;
    void startSession();
    void sendSpeedIfDue();
    void saveTrafficData();
    QVariantMap sumUpTraffic(int n) const;
    QVariantMap calculateSpeed() const;
    QString formatValue(qint64 value, double divisor, const QString& unit) const;

    void loadData();
    bool openStorage(const QString& fileName, QIODevice::OpenMode mode,
                     const std::function<bool(QFileDevice&)>& action);
    bool loadRing(QFileDevice& file, Ring& ring);
    bool saveRing(QFileDevice& file, const Ring& ring);
    void fillGap(Ring& ring, quint32 period, const char* unitWord, const char* ringWord);

    Clock m_utcNow;
    Data m_prevData;
    Data m_curData;
    Ring m_dayData{kDaySlots};
    Ring m_speedData{kSpeedSlots};
    bool m_dayRecordPending = false;
    quint32 m_sessionId = 0;
    quint8 m_speedDivider = 0;
    quint8 m_speedCounter = 0;
};

} // namespace Qarn
} // namespace Qarnet
