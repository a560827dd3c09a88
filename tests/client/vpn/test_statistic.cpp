// Traffic statistics: what the statistics and connection pages and the tray's rate would show,
// driven through a scripted manager and a clock of the test's own, and the two statistics files.
#include "fakemanager.h"
#include "filesizelimit.h"
#include "logcapture.h"
#include "tempxdghome.h"
#include "vpn/statistic.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::Statistic;
using Qarnet::Qarn::VpnManagerBase;

namespace {

// 2026-12-27 00:00:00 UTC, a multiple of 60.
constexpr qint64 kStart = 1798329600;

QString appDataFile(const char* name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(name);
}

QList<quint64> numbers(const QVariant& list)
{
    QList<quint64> result;
    for (const QVariant& value : list.toList())
        result << value.toULongLong();
    return result;
}

// One ring as it lies in a statistics file.
struct StoredRing
{
    qint64 counter = 0;
    QVector<Statistic::Data> records;
};

StoredRing readRing(const QString& path, int size)
{
    StoredRing ring;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ring;
    QDataStream in(&file);
    in >> ring.counter;
    for (int i = 0; i < size; ++i) {
        Statistic::Data d;
        qint32 session = 0, stamp = 0;
        qint64 v[9] = {};
        in >> session;
        for (qint64& value : v)
            in >> value;
        in >> stamp;
        d.sessionId = quint32(session);
        d.TunTapReadBytes = quint64(v[0]);
        d.TunTapWriteBytes = quint64(v[1]);
        d.timestamp = quint32(stamp);
        ring.records << d;
    }
    return ring;
}

} // namespace

class TestStatistic : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempXdgHome> m_home;
    qint64 m_now = kStart;
    std::unique_ptr<FakeManager> m_manager;

    std::unique_ptr<Statistic> makeStatistic()
    {
        auto statistic = std::make_unique<Statistic>(nullptr, [this] { return m_now; });
        m_manager = std::make_unique<FakeManager>();
        statistic->onQarnManager(m_manager.get());
        return statistic;
    }
    void tunnelUp() { emit m_manager->bytecountActivated(); }
    void tunnelDown() { m_manager->setState(VpnManagerBase::TunnelReconnecting); }
    void bytes(qint64 in, qint64 out) { emit m_manager->bytecount(in, out); }

private slots:
    void init()
    {
        m_home = std::make_unique<TempXdgHome>();
        QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
        m_now = kStart;
    }
    void cleanup()
    {
        m_manager.reset();
        m_home.reset();
    }

    // A day and a bit of minute samples wrap the ring; the sums still read the newest minutes.
    void sumsAfterTheRingWrapped()
    {
        auto statistic = makeStatistic();
        tunnelUp();
        quint64 in = 0;
        for (qint64 minute = 1; minute <= 1500; ++minute) {
            m_now = kStart + 60 * minute;
            in += quint64(minute);
            bytes(qint64(in), qint64(2 * in));
        }
        const QVariantMap hour = statistic->oneHourTraffic();
        QList<quint64> expected;
        quint64 total = 0;
        for (quint64 minute = 1442; minute <= 1500; ++minute) {
            expected << minute;
            total += minute;
        }
        QCOMPARE(numbers(hour["history"].toMap()["input"]), expected);
        QCOMPARE(hour["input"].toULongLong(), total);
        QCOMPARE(hour["output"].toULongLong(), 2 * total);

        const QVariantMap day = statistic->oneDayTraffic();
        const QList<quint64> dayInputs = numbers(day["history"].toMap()["input"]);
        QCOMPARE(dayInputs.size(), 1439);
        QCOMPARE(dayInputs.first(), quint64(62));
        QCOMPARE(dayInputs.last(), quint64(1500));
    }

    void emptyRingsSumToZero()
    {
        auto statistic = makeStatistic();
        for (const auto& [map, count] :
             {std::pair{statistic->oneHourTraffic(), 59}, std::pair{statistic->oneDayTraffic(), 1439}}) {
            QCOMPARE(map["input"].toULongLong(), quint64(0));
            QCOMPARE(map["output"].toULongLong(), quint64(0));
            const QList<quint64> history = numbers(map["history"].toMap()["input"]);
            QCOMPARE(history.size(), count);
            QCOMPARE(history.count(0), count);
        }
        QCOMPARE(numbers(statistic->latest10MinSpeed()["input"]).size(), 599);
    }

    // A minute sample is only taken at second 0, and only a session's samples carry counters;
    // a new session's first minute counts whole.
    void minuteSamplesAndSessions()
    {
        auto statistic = makeStatistic();
        LogCapture log;
        bytes(10, 10); // second 0 without a session: an empty minute sample
        QVERIFY(log.contains("Statistical data received before starting of new session"));

        tunnelUp();
        m_now = kStart + 30;
        bytes(500, 50); // not at second 0: no minute sample
        m_now = kStart + 60;
        bytes(1000, 100);
        m_now = kStart + 120;
        bytes(3000, 300);
        tunnelDown();

        // The second session's counters start from zero again.
        m_now = kStart + 150;
        tunnelUp();
        m_now = kStart + 180;
        bytes(700, 70);

        const QList<quint64> inputs = numbers(statistic->oneHourTraffic()["history"].toMap()["input"]);
        // Oldest first: 0 (session 0), 1000 (first sample of session 1, whole), 2000, 700 whole.
        QCOMPARE(inputs.mid(inputs.size() - 3), (QList<quint64>{1000, 2000, 700}));
        QCOMPARE(statistic->oneHourTraffic()["input"].toULongLong(), quint64(3700));
    }

    // Divider 2 with a byte count a second: every third block, with the last second's traffic.
    void speedSignal()
    {
        auto statistic = makeStatistic();
        QSignalSpy speed(statistic.get(), &Statistic::currentSpeed);
        tunnelUp();
        statistic->runSpeedPolling(2);
        statistic->runSpeedPolling(5); // keeps the divider that runs
        for (int second = 1; second <= 6; ++second) {
            m_now = kStart + second;
            bytes(100 * second, 10 * second);
        }
        QCOMPARE(speed.count(), 2);
        QCOMPARE(speed.at(0).at(0).toUInt(), 100u);
        QCOMPARE(speed.at(1).at(1).toUInt(), 10u);

        statistic->stopSpeedPolling();
        m_now = kStart + 7;
        bytes(800, 80);
        QCOMPARE(speed.count(), 2);
    }

    // wgward's interface made again within a session resets its counters: no wrapped figure.
    void counterFallingBack()
    {
        auto statistic = makeStatistic();
        QSignalSpy speed(statistic.get(), &Statistic::currentSpeed);
        tunnelUp();
        statistic->runSpeedPolling(1);
        m_now = kStart + 1;
        bytes(5000, 5000);
        m_now = kStart + 2;
        bytes(1000, 1000);
        QCOMPARE(speed.count(), 1);
        QCOMPARE(speed.at(0).at(0).toUInt(), 0u);
        QCOMPARE(speed.at(0).at(1).toUInt(), 0u);
        const QList<quint64> inputs = numbers(statistic->latest10MinSpeed()["input"]);
        QCOMPARE(inputs.last(), quint64(0));
        QCOMPARE(inputs.at(inputs.size() - 2), quint64(5000));
    }

    void formatting_data()
    {
        QTest::addColumn<qint64>("value");
        QTest::addColumn<QString>("mb");
        QTest::addColumn<QString>("mbit");
        QTest::newRow("zero") << qint64(0) << "0 MB"
                              << "0 Mbit/s";
        QTest::newRow("negative") << qint64(-5) << "0 MB"
                                  << "0 Mbit/s";
        QTest::newRow("one") << qint64(1) << "0 MB"
                             << "0 Mbit/s";
        QTest::newRow("rounds to zero") << qint64(52428) << "0 MB"
                                        << "0.4Mbit/s";
        QTest::newRow("one MiB") << qint64(1048576) << "1.0MB"
                                 << "8.4Mbit/s";
        QTest::newRow("2.5 Mbit") << qint64(312500) << "0.3MB"
                                  << "2.5Mbit/s";
    }
    void formatting()
    {
        QFETCH(qint64, value);
        auto statistic = makeStatistic();
        QTEST(statistic->toMB(value), "mb");
        QTEST(statistic->toMbitPerSec(value), "mbit");
    }

    // The files' layout is fixed: big-endian, the write counter, then 80-byte records by slot.
    void filesLayoutAndReadBack()
    {
        {
            auto statistic = makeStatistic();
            tunnelUp();
            m_now = kStart + 60;
            bytes(0x0102030405060708, 0x1112131415161718);
            statistic->saveData();
        }
        QFile day(appDataFile("statistics.day"));
        QVERIFY(day.open(QIODevice::ReadOnly));
        QCOMPARE(day.size(), qint64(115208));
        QCOMPARE(QFileInfo(appDataFile("statistics.speed")).size(), qint64(48008));
        const QByteArray head = day.read(8 + 80);
        const quint32 session = quint32(kStart);
        const quint32 stamp = quint32(kStart + 60);
        QByteArray expected = QByteArray::fromHex("0000000000000001");
        expected += QByteArray::fromHex(QByteArray::number(session, 16).rightJustified(8, '0'));
        expected += QByteArray::fromHex("0102030405060708");
        expected += QByteArray::fromHex("1112131415161718");
        expected += QByteArray(7 * 8, '\0');
        expected += QByteArray::fromHex(QByteArray::number(stamp, 16).rightJustified(8, '0'));
        QCOMPARE(head.toHex(), expected.toHex());

        // Read back in the same minute: nothing is added, and the next sample goes to slot 1.
        m_now = kStart + 90;
        auto statistic = makeStatistic();
        tunnelUp();
        m_now = kStart + 120;
        bytes(100, 100);
        statistic->saveData();
        const StoredRing ring = readRing(appDataFile("statistics.day"), 1440);
        QCOMPARE(ring.counter, qint64(2));
        QCOMPARE(ring.records[0].TunTapReadBytes, quint64(0x0102030405060708));
        QCOMPARE(ring.records[1].TunTapReadBytes, quint64(100));
    }

    void missingAndShortFiles()
    {
        {
            LogCapture log;
            auto statistic = makeStatistic();
            QVERIFY(log.contains("{Statistics} Can't open file"));
            QCOMPARE(statistic->oneDayTraffic()["input"].toULongLong(), quint64(0));
        }
        // A cut-off file: the counter and the first record's session, nothing else.
        QFile day(appDataFile("statistics.day"));
        QVERIFY(day.open(QIODevice::WriteOnly));
        day.write(QByteArray::fromHex("00000000000005a1"
                                      "00000007"));
        day.close();
        auto statistic = makeStatistic();
        QCOMPARE(statistic->oneDayTraffic()["input"].toULongLong(), quint64(0));
        statistic->saveData();
        const StoredRing ring = readRing(appDataFile("statistics.day"), 1440);
        QCOMPARE(ring.counter, qint64(0x5a1));
        QCOMPARE(ring.records[0].sessionId, 7u);
        QCOMPARE(ring.records[0].TunTapReadBytes, quint64(0));
    }

    // The time the program was not running shows as empty samples, not as a jump.
    void gapFilling()
    {
        {
            auto statistic = makeStatistic();
            tunnelUp();
            m_now = kStart + 60;
            bytes(1000, 1000);
        } // the destructor saves

        m_now = kStart + 60 + 30 * 60 + 20;
        {
            auto statistic = makeStatistic();
            statistic->saveData();
        }
        StoredRing day = readRing(appDataFile("statistics.day"), 1440);
        QCOMPARE(day.counter, qint64(31));
        for (int k = 1; k <= 30; ++k) {
            QCOMPARE(day.records[k].timestamp, quint32(kStart + 60 + 60 * k));
            QCOMPARE(day.records[k].sessionId, 0u);
            QCOMPARE(day.records[k].TunTapReadBytes, quint64(0));
        }
        // More than ten minutes: every speed slot is emptied, the counter kept.
        const StoredRing speed = readRing(appDataFile("statistics.speed"), 600);
        QCOMPARE(speed.counter, qint64(1));
        for (const Statistic::Data& record : speed.records)
            QCOMPARE(record.timestamp, 0u);

        // A clock set back keeps the history as it is.
        m_now = kStart;
        {
            auto statistic = makeStatistic();
            statistic->saveData();
        }
        day = readRing(appDataFile("statistics.day"), 1440);
        QCOMPARE(day.counter, qint64(31));
        QCOMPARE(day.records[0].TunTapReadBytes, quint64(1000));
    }

    // A save that fails halfway (a full disk) leaves the old files whole.
    void failedSaveKeepsOldFiles()
    {
        {
            auto statistic = makeStatistic();
            tunnelUp();
            m_now = kStart + 60;
            bytes(4242, 4242);
        }
        QFile dayFile(appDataFile("statistics.day"));
        QVERIFY(dayFile.open(QIODevice::ReadOnly));
        const QByteArray before = dayFile.readAll();
        dayFile.close();

        auto statistic = makeStatistic();
        tunnelUp();
        m_now = kStart + 120;
        bytes(9999, 9999);

        {
            FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            LogCapture log;
            statistic->saveData();
            QVERIFY(log.contains("{Statistics} Can't write file"));
        }

        QVERIFY(dayFile.open(QIODevice::ReadOnly));
        QCOMPARE(dayFile.readAll(), before);
        QCOMPARE(QFileInfo(appDataFile("statistics.speed")).size(), qint64(48008));
        statistic.reset();
    }
};

QTEST_GUILESS_MAIN(TestStatistic)
#include "test_statistic.moc"
