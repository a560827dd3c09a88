// The verdicts and names of the network checks that need no network: isOnline over ping
// results, the random label of the online check, the ping identifiers.
#include "foundation/host.h"
#include "foundation/networkanalyzer.h"
#include "foundation/networktest.h"
#include "foundation/pingunix2.h"
#include "foundation/reachabilitynotifier.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using Qarnet::Qarn::NetworkTest;

class TestNetworkCheck : public QObject
{
    Q_OBJECT
private slots:
    void isOnline_data();
    void isOnline();
    void randomLabel();
    void pingIdentifiersFollowEachOther();
    void emptyBatchEmitsNothing();
    void notifierNeverReachesADestroyedAnalyzer();
};

void TestNetworkCheck::isOnline_data()
{
    QTest::addColumn<QStringList>("results");
    QTest::addColumn<bool>("online");

    QTest::newRow("empty") << QStringList{} << false;
    QTest::newRow("only a failure") << QStringList{"10.0.0.1:999999"} << false;
    QTest::newRow("a failure and an answer") << QStringList{"10.0.0.1:999999", "10.0.0.2:35"} << true;
    QTest::newRow("time missing reads as 0") << QStringList{"10.0.0.1:"} << true;
    QTest::newRow("time not a number reads as 0") << QStringList{"10.0.0.1:abc"} << true;
    QTest::newRow("IPv6 has more than one colon") << QStringList{"::1:35"} << false;
    QTest::newRow("no colon") << QStringList{"10.0.0.1"} << false;
    QTest::newRow("just below the failure value") << QStringList{"10.0.0.1:999998"} << true;
}

void TestNetworkCheck::isOnline()
{
    QFETCH(QStringList, results);
    QFETCH(bool, online);
    QCOMPARE(NetworkTest::isOnline(results), online);
}

void TestNetworkCheck::randomLabel()
{
    const QRegularExpression shape(QStringLiteral("^[a-zA-Z0-9]{15}$"));
    QSet<QString> seen;
    for (int i = 0; i < 50; ++i) {
        const QString label = Qarnet::Utils::Host::randomLabel();
        QVERIFY2(shape.match(label).hasMatch(), qPrintable(label));
        seen.insert(label);
    }
    QCOMPARE(seen.size(), 50);
}

void TestNetworkCheck::pingIdentifiersFollowEachOther()
{
    const quint16 first = Qarnet::Qarn::PingUnix2::pingIdent();
    QCOMPARE(Qarnet::Qarn::PingUnix2::pingIdent(), quint16(first + 1));
}

void TestNetworkCheck::emptyBatchEmitsNothing()
{
    NetworkTest test;
    QSignalSpy last(&test, &NetworkTest::lastPingFinished);
    test.getCountOfHops(QStringList{});
    QTest::qWait(50);
    QCOMPARE(last.count(), 0);
}

void TestNetworkCheck::notifierNeverReachesADestroyedAnalyzer()
{
    // A period long enough that no cycle runs while the test does.
    const std::chrono::hours period(1);
    auto first = std::make_unique<NetworkAnalyzer>(period, nullptr);
    networkAnalyzerPtr = first.get();
    ReachabilityNotifier::instance();
    first.reset();
    QVERIFY(!networkAnalyzerPtr); // not left pointing at freed memory
    ReachabilityNotifier::instance()->setVpnIP(QStringLiteral("10.0.0.2"));

    // The next analyzer is bound and relayed instead.
    NetworkAnalyzer second(period, nullptr);
    networkAnalyzerPtr = &second;
    QSignalSpy reports(ReachabilityNotifier::instance(), &ReachabilityNotifier::stateChanged);
    emit second.stateChanged(true, false);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.at(0), (QVariantList{true, false}));
}

QTEST_GUILESS_MAIN(TestNetworkCheck)
#include "test_networkcheck.moc"
