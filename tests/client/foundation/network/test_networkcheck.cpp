// The verdicts and names of the network checks that need no network: isOnline over ping
// results, the random label of the online check, the ping identifiers, and the network
// analyzer's cycles over a scripted interface list.
#include "foundation/network/host.h"
#include "foundation/network/networkanalyzer.h"
#include "foundation/network/networkcontrollerbase.h"
#include "foundation/network/networktest.h"
#include "foundation/network/pingunix2.h"
#include "foundation/network/reachabilitynotifier.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::NetworkTest;

namespace {

// The interface list of each cycle, as the test scripts it.
class ScriptedNetwork : public Qarnet::Utils::NetworkControllerBase
{
public:
    Qarnet::Utils::NetworkInterfaceList next;
    int updates = 0;
    Qarnet::Utils::NetworkInterfaceList update() override
    {
        ++updates;
        return next;
    }
};

// "eth0=10.0.0.2* wlan0=192.168.1.5": name=address entries, the default-route interface marked
// with a star; "lo" is the loopback.
Qarnet::Utils::NetworkInterfaceList interfaces(const QString& text)
{
    Qarnet::Utils::NetworkInterfaceList list;
    for (QString entry : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        Qarnet::Utils::NetworkInterfaceEntry item;
        item.isDefault = entry.endsWith(QLatin1Char('*'));
        if (item.isDefault)
            entry.chop(1);
        item.name = entry.section(QLatin1Char('='), 0, 0);
        item.address = entry.section(QLatin1Char('='), 1);
        item.isLoopback = item.name == QLatin1String("lo");
        list << item;
    }
    return list;
}

} // namespace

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
    void analyzerCycles_data();
    void analyzerCycles();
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

// Scripted cycles of the analyzer without its thread. Steps: "watch" (setVpnIP with the tunnel's
// address), "reset", or one cycle's interface list; reports read "<cycle>:route" or
// "<cycle>:address", cycles counted from 1.
void TestNetworkCheck::analyzerCycles_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("reports");

    const QString both = QStringLiteral("eth0=10.0.0.2* wlan0=192.168.1.5 tun=10.8.0.2");
    const QString moved = QStringLiteral("eth0=10.0.0.2 wlan0=192.168.1.5* tun=10.8.0.2");
    const QString noDefault = QStringLiteral("eth0=10.0.0.2 wlan0=192.168.1.5 tun=10.8.0.2");

    QTest::newRow("no change") << QStringList{"watch", both, both, both} << QStringList{};
    QTest::newRow("route moved") << QStringList{"watch", both, moved} << QStringList{"2:route"};
    QTest::newRow("address gone") << QStringList{"watch", both, "eth0=10.0.0.2* tun=10.8.0.2"}
                                  << QStringList{"2:address"};
    QTest::newRow("route and address in one cycle")
        << QStringList{"watch", both, "wlan0=192.168.1.5* tun=10.8.0.2"}
        << QStringList{"2:route", "2:address"};
    QTest::newRow("addresses in another order")
        << QStringList{"watch", both, "wlan0=192.168.1.5 eth0=10.0.0.2* tun=10.8.0.2"}
        << QStringList{"2:address"};
    // The cycle that first sees the tunnel address changes what is remembered but reports nothing.
    QTest::newRow("tunnel address arms")
        << QStringList{"watch", "eth0=10.0.0.2* wlan0=192.168.1.5", "eth0=10.0.0.2* tun=10.8.0.2", both}
        << QStringList{"3:address"};
    QTest::newRow("tunnel address never seen")
        << QStringList{"watch", "eth0=10.0.0.2* wlan0=192.168.1.5", "eth0=10.0.0.2 wlan0=192.168.1.5*"}
        << QStringList{};
    QTest::newRow("not watching") << QStringList{both, moved, "eth0=10.0.0.2*"} << QStringList{};
    // Link-local and loopback addresses do not count; the addresses are forgotten, the route kept.
    QTest::newRow("network not ready, then back")
        << QStringList{"watch", both, "lo=127.0.0.1 eth0=169.254.7.7* tun=10.8.0.2", both}
        << QStringList{"3:address"};
    QTest::newRow("route lost, then the same again")
        << QStringList{"watch", both, noDefault, both} << QStringList{};
    QTest::newRow("first route, none stored before")
        << QStringList{"watch", noDefault, both} << QStringList{};
    QTest::newRow("reset disarms at the next cycle")
        << QStringList{"watch", both, "reset", both, "watch", moved, both} << QStringList{"4:route"};
    QTest::newRow("reset and watch between two cycles stay armed")
        << QStringList{"watch", both, "reset", "watch", moved} << QStringList{"2:route"};
}

void TestNetworkCheck::analyzerCycles()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, reports);

    auto network = std::make_shared<ScriptedNetwork>();
    NetworkAnalyzer analyzer(network, nullptr);
    QStringList seen;
    int cycle = 0;
    connect(&analyzer, &NetworkAnalyzer::stateChanged, this, [&](bool online, bool isRouteChanged) {
        QVERIFY(online); // the analyzer never reports offline
        seen << QStringLiteral("%1:%2").arg(cycle).arg(isRouteChanged ? "route" : "address");
    });
    for (const QString& step : steps) {
        if (step == QLatin1String("watch")) {
            analyzer.setVpnIP(QStringLiteral("10.8.0.2"));
        } else if (step == QLatin1String("reset")) {
            analyzer.reset();
        } else {
            network->next = interfaces(step);
            ++cycle;
            analyzer.processing();
        }
    }
    QCOMPARE(seen, reports);
    QCOMPARE(network->updates, cycle); // the list is read in every cycle, watching or not
}

QTEST_GUILESS_MAIN(TestNetworkCheck)
#include "test_networkcheck.moc"
