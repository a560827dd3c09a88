// Network monitoring against a private network namespace: ICMP ping (raw, datagram, program), the
// reconnect ping and the network test, the default route and address watch, the online check.
#include "foundation/network/abstractping.h"
#include "foundation/network/host.h"
#include "foundation/network/linux/networkcontrollerlinux.h"
#include "foundation/network/nativeping.h"
#include "foundation/network/networkanalyzer.h"
#include "foundation/network/networktest.h"
#include "foundation/network/ping.h"
#include "foundation/network/reachabilitynotifier.h"
#include "privatenetwork.h"
#include "qarn/buildconfig.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qarnet::Qarn;
using Qarnet::Utils::NetworkControllerLinux;

namespace {

// Drives the ping, route and lookup code against a kernel network of its own, and judges it by the
// signals it emits and the time it takes. main enters the network namespace first; initTestCase
// then gives it interfaces, addresses, a default route and a firewall rule, which the tests share.
// A test that changes routes or addresses therefore puts them back, because the ones after it
// start from that layout.
const QString kReachable = QStringLiteral("127.0.0.1");
const QString kSilent =
    QStringLiteral("127.0.0.2"); // echo requests dropped on arrival by the namespace's firewall
const QString kTunnelAddress = QStringLiteral("10.8.0.2");

bool ip(const QString& arguments)
{
    return PrivateNetwork::run(QStringLiteral("ip"), arguments.split(QLatin1Char(' ')));
}

} // namespace

// Qt Test calls the private slots in the order declared here, and a slot ending in _data supplies
// the QFETCH values of its namesake. The last two depend on that order: the first stops its DNS
// server before the second runs.
class TestNetwork : public QObject
{
    Q_OBJECT
public:
    explicit TestNetwork(QString isolationError) : m_isolationError(std::move(isolationError)) {}

private slots:
    void initTestCase();

    void ping_data();
    void ping();
    void otherProgramsRepliesAreIgnored();
    void cancelReturnsAtOnce();
    void pingAsOrdinaryUser_data();
    void pingAsOrdinaryUser();

    void reconnectPingReplacesRunningPing();
    void reconnectPingKeepsPingStartedByReceiver();
    void networkTestBatch();
    void networkTestDestroyedWithPingsOutstanding();

    void defaultRouteOfMainTable();
    void analyzerReportsRouteAndAddressChanges();

    void onlineCheckAgainstDnsServer();
    void onlineCheckWithoutDnsServer();

private:
    QString m_isolationError;
};

void TestNetwork::initTestCase()
{
    if (!m_isolationError.isEmpty())
        QSKIP(qPrintable(m_isolationError));
    QVERIFY(ip(QStringLiteral("link set lo up")));
    const QStringList nft[] = {
        {"add", "table", "ip", "qarntest"},
        // On input: a drop on output would fail the send at once instead of leaving it unanswered.
        {"add", "chain", "ip", "qarntest", "in", "{ type filter hook input priority 0; }"},
        {"add", "rule", "ip", "qarntest", "in", "ip", "daddr", kSilent, "icmp", "type", "echo-request",
         "drop"},
    };
    for (const auto& arguments : nft)
        QVERIFY2(PrivateNetwork::run(QStringLiteral("nft"), arguments), qPrintable(arguments.join(' ')));

    // Two uplinks and a tunnel interface, as a machine with Wi-Fi, a cable and a VPN has them.
    const char* setup[] = {
        "link add qa1 type veth peer name qb1",
        "link add qa2 type veth peer name qb2",
        "link add qtun type veth peer name qtunp",
        "link set qa1 up",
        "link set qb1 up",
        "link set qa2 up",
        "link set qb2 up",
        "link set qtun up",
        "link set qtunp up",
        "addr add 10.200.0.2/24 dev qa1",
        "addr add 10.202.0.2/24 dev qa1",
        "addr add 10.201.0.2/24 dev qa2",
        "addr add 10.8.0.2/32 dev qtun",
        "route add default via 10.200.0.1 dev qa1",
    };
    for (const char* command : setup)
        QVERIFY2(ip(QString::fromLatin1(command)), command);
}

// waitsTimeout asks that the failure not come before the time-out. The host name and IPv6 rows
// leave it false, so they fix only the outcome and not how soon it comes.
void TestNetwork::ping_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<bool>("success");
    QTest::addColumn<bool>("waitsTimeout");

    QTest::newRow("reachable") << kReachable << 2000 << true << false;
    QTest::newRow("silent") << kSilent << 300 << false << true;
    QTest::newRow("host name") << QStringLiteral("localhost") << 5000 << false << false;
    QTest::newRow("IPv6") << QStringLiteral("::1") << 5000 << false << false;
}

void TestNetwork::ping()
{
    QFETCH(QString, address);
    QFETCH(int, timeoutMs);
    QFETCH(bool, success);

    QFETCH(bool, waitsTimeout);

    NativePing ping;
    QSignalSpy finished(&ping, &NativePing::finished);
    QElapsedTimer clock;
    clock.start();
    ping.start(address, timeoutMs, 5);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, timeoutMs + 2000);
    QCOMPARE(finished.at(0).at(0).toBool(), success);
    const uint rtt = finished.at(0).at(1).toUInt();
    // invalidRoundTripTime() stands for no answer, so a successful ping has to stay below it and a
    // failed one has to report exactly that value.
    if (success)
        QVERIFY(rtt < AbstractPing::invalidRoundTripTime());
    else
        QCOMPARE(rtt, AbstractPing::invalidRoundTripTime());
    // An earlier failure would mean that the request was refused, not that it went unanswered.
    if (waitsTimeout)
        QVERIFY(clock.elapsed() >= timeoutMs);
    QTest::qWait(50);
    QCOMPARE(finished.count(), 1); // reported once
}

void TestNetwork::otherProgramsRepliesAreIgnored()
{
    // The raw socket sees every echo reply of the machine; only its own identifier counts.
    QProcess other;
    // 100 requests 10 ms apart keep replies coming for about a second, longer than the 500 ms the
    // silent ping waits.
    other.start(QStringLiteral("ping"), {"-c", "100", "-i", "0.01", "-q", kReachable});
    QVERIFY(other.waitForStarted(5000));
    NativePing ping;
    QSignalSpy finished(&ping, &NativePing::finished);
    ping.start(kSilent, 500, 1);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QVERIFY(other.waitForFinished(10000));
    QCOMPARE(other.exitCode(), 0); // its replies did flow meanwhile
}

void TestNetwork::cancelReturnsAtOnce()
{
    auto ping = std::make_unique<NativePing>();
    QSignalSpy finished(ping.get(), &NativePing::finished);
    ping->start(kSilent, 20000, 1);
    QTest::qWait(100); // the worker is now blocked inside the ping

    QElapsedTimer clock;
    clock.start();
    ping->kill();
    ping.reset(); // waits for the ping thread
    // The limit lies far below the 20000 ms time-out, so a destructor that waited the ping out
    // would fail here, while a slow machine still has room.
    QVERIFY2(clock.elapsed() < 5000, "cancel waited for the ping's time-out");
    QCOMPARE(finished.count(), 0);
}

void TestNetwork::pingAsOrdinaryUser_data()
{
    QTest::addColumn<QByteArray>("groupRange");
    QTest::addColumn<QString>("address");
    // The start of the probe's result line: the way the ping was sent, the outcome and the time.
    // Rows that succeed leave the time out since it varies; rows that fail include it as 999999.
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<QString>("logged");

    const QByteArray everyone("0 2147483647");
    const QByteArray kernelDefault("1 0"); // no group may open a datagram ICMP socket
    const QString refused = QStringLiteral("ICMP sockets refused");
    QTest::newRow("datagram, reachable")
        << everyone << kReachable << QByteArray("datagram true") << QString();
    QTest::newRow("datagram, silent")
        << everyone << kSilent << QByteArray("datagram false 999999") << QString();
    QTest::newRow("program, reachable")
        << kernelDefault << kReachable << QByteArray("program true") << refused;
    QTest::newRow("program, silent") << kernelDefault << kSilent << QByteArray("program false 999999")
                                     << refused;
    // Only a dotted IPv4 literal ever reaches the program's command line.
    QTest::newRow("program, host name")
        << kernelDefault << QStringLiteral("localhost") << QByteArray("program false 999999")
        << QStringLiteral("Address conversion error");
    QTest::newRow("program, option") << kernelDefault << QStringLiteral("-f")
                                     << QByteArray("program false 999999")
                                     << QStringLiteral("Address conversion error");
}

void TestNetwork::pingAsOrdinaryUser()
{
    QFETCH(QByteArray, groupRange);
    QFETCH(QString, address);
    QFETCH(QByteArray, expected);
    QFETCH(QString, logged);

    QVERIFY(PrivateNetwork::setSysctl(QStringLiteral("ipv4/ping_group_range"), groupRange));
    // The build folder may not be open to other users; the probe goes to a folder that is.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // QTemporaryDir opens its folder to the owner alone, and user 65534 has to enter it to run the
    // probe. Writing stays with the owner.
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    const QString probe = folder.filePath(QStringLiteral("qarn_ping_probe"));
    QVERIFY(QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/qarn_ping_probe"), probe));

    QByteArray output;
    // The supplementary groups are dropped as well, because the kernel compares those with
    // ping_group_range too; this way group 65534 alone decides whether the datagram socket opens.
    // The -- ends setpriv's own options.
    const bool ran = PrivateNetwork::run(
        QStringLiteral("setpriv"),
        {"--reuid=65534", "--regid=65534", "--clear-groups", "--", probe, address, "500"}, &output);
    // Back to the kernel's default before the checks on the outcome, since a failing QVERIFY2
    // leaves the function at once and the wide range would stay for later tests.
    PrivateNetwork::setSysctl(QStringLiteral("ipv4/ping_group_range"), "1 0");
    QVERIFY2(ran, output.constData());
    // The probe's messages come first (standard error), its result line last.
    const QList<QByteArray> lines = output.trimmed().split('\n');
    QVERIFY2(lines.last().startsWith(expected), output.constData());
    if (expected.endsWith("true"))
        QVERIFY2(lines.last().split(' ').value(2).toUInt() < AbstractPing::invalidRoundTripTime(),
                 output.constData());
    if (!logged.isEmpty())
        QVERIFY2(output.contains(logged.toUtf8()), output.constData());
}

void TestNetwork::reconnectPingReplacesRunningPing()
{
    Ping ping;
    QSignalSpy finished(&ping, &Ping::pingFinished);
    ping.pingServer(kSilent);
    // Called with no event loop in between, so the first ping is still waiting when this one takes
    // its place.
    ping.pingServer(kReachable);
    QVERIFY(ping.isActive());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, 3000);
    QCOMPARE(finished.at(0).at(0).toBool(), true); // only the second ping's outcome
    QVERIFY(!ping.isActive());
    QTest::qWait(3500); // the dropped silent ping would have ended by now
    QCOMPARE(finished.count(), 1);
}

void TestNetwork::reconnectPingKeepsPingStartedByReceiver()
{
    // The engine pings again from its pingFinished handler while it reconnects.
    Ping ping;
    int outcomes = 0;
    // The second ping starts while the outcome of the first is still being delivered, so whatever
    // Ping tidies up after a ping must not take the new one with it. Only outcome 1 starts
    // another, which ends the chain at 2.
    connect(&ping, &Ping::pingFinished, this, [&](bool) {
        if (++outcomes == 1)
            ping.pingServer(kReachable);
    });
    ping.pingServer(kReachable);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes, 2, 5000);
    QVERIFY(!ping.isActive());
}

void TestNetwork::networkTestBatch()
{
    NetworkTest test;
    QSignalSpy hops(&test, &NetworkTest::countOfHops);
    QSignalSpy last(&test, &NetworkTest::lastPingFinished);
    const QStringList addresses{QStringLiteral("127.0.0.3"), kSilent, kReachable};
    test.getCountOfHops(addresses);

    QTRY_COMPARE_WITH_TIMEOUT(last.count(), 1, 4000);
    const QStringList results = last.at(0).at(0).toStringList();
    QCOMPARE(results.size(), 3);
    // The results stand in the order in which the pings ended, not in the order given: kSilent is
    // second in the request.
    QCOMPARE(results.last(), kSilent + QStringLiteral(":999999")); // the silent one ends last
    QVERIFY(NetworkTest::isOnline(results));

    QCOMPARE(hops.count(), 3);
    QCOMPARE(hops.at(2).at(0).toString(), kSilent);
    // The signal carries a ushort: 999999 minus 15 times 65536 leaves 16959, while the result text
    // keeps the full number.
    QCOMPARE(hops.at(2).at(1).value<ushort>(), ushort(16959)); // 999999 cut to 16 bits
    QVERIFY(hops.at(0).at(1).value<ushort>() <= hops.at(1).at(1).value<ushort>());

    QTest::qWait(100);
    QCOMPARE(last.count(), 1);
}

void TestNetwork::networkTestDestroyedWithPingsOutstanding()
{
    // As at quit: the pings end with the test, at once and without a report.
    auto test = std::make_unique<NetworkTest>();
    QSignalSpy last(test.get(), &NetworkTest::lastPingFinished);
    test->getCountOfHops(QStringList{kSilent, kSilent, kSilent});
    QTest::qWait(100);
    QElapsedTimer clock;
    clock.start();
    test.reset();
    // 600 ms has to stay below the reply time-out, or this would also pass for a destructor that
    // waits it out.
    QVERIFY2(clock.elapsed() < 600, "destruction waited for the reply time-outs");
    QTest::qWait(1200);
    QCOMPARE(last.count(), 0);
}

void TestNetwork::defaultRouteOfMainTable()
{
    NetworkControllerLinux controller;
    QString gateway;
    QString name;
    QVERIFY(controller.getDefaultRoute(gateway, name));
    QCOMPARE(gateway, QStringLiteral("10.200.0.1"));
    QCOMPARE(name, QStringLiteral("qa1"));

    // A tunnel's routes that override the default, and a second default of a higher metric,
    // leave the machine's default route where it is.
    QVERIFY(ip(QStringLiteral("route add 0.0.0.0/1 dev qtun")));
    QVERIFY(ip(QStringLiteral("route add default dev qtun table 51820")));
    // The route from the set-up was added without a metric, which for IPv4 means 0, so 500 loses
    // to it.
    QVERIFY(ip(QStringLiteral("route add default via 10.201.0.1 dev qa2 metric 500")));
    QVERIFY(controller.getDefaultRoute(gateway, name));
    QCOMPARE(name, QStringLiteral("qa1"));

    auto entries = controller.update();
    QStringList defaults;
    bool loopbackSeen = false;
    for (const auto& entry : entries) {
        // update() lists addresses, not interfaces: qa1 holds two of them and so appears twice,
        // each time marked as default. The qa2 address stays unmarked although a default route of
        // metric 500 leads through it.
        if (entry.isDefault)
            defaults << entry.name + QLatin1Char(' ') + entry.address;
        loopbackSeen |= entry.isLoopback && entry.name == QLatin1String("lo");
        QVERIFY(!entry.address.contains(QLatin1Char(':'))); // IPv4 only
    }
    QCOMPARE(defaults, (QStringList{"qa1 10.200.0.2", "qa1 10.202.0.2"}));
    QVERIFY(loopbackSeen);

    // The added routes are named in full, with table and metric where they have one, so that none
    // of these commands can hit the default route through qa1.
    QVERIFY(ip(QStringLiteral("route del 0.0.0.0/1 dev qtun")));
    QVERIFY(ip(QStringLiteral("route del default dev qtun table 51820")));
    QVERIFY(ip(QStringLiteral("route del default via 10.201.0.1 dev qa2 metric 500")));

    // Without a default route nothing is marked and the texts stay as they were.
    QVERIFY(ip(QStringLiteral("route del default via 10.200.0.1 dev qa1")));
    QVERIFY(!controller.getDefaultRoute(gateway, name));
    QCOMPARE(name, QStringLiteral("qa1"));
    for (const auto& entry : controller.update())
        QVERIFY(!entry.isDefault);
    QVERIFY(ip(QStringLiteral("route add default via 10.200.0.1 dev qa1")));
}

void TestNetwork::analyzerReportsRouteAndAddressChanges()
{
    const int period = 500;
    auto analyzer = std::make_unique<NetworkAnalyzer>(std::chrono::milliseconds(period), nullptr);
    // The notifier relays the signals of the analyzer this points to, so it is set before the
    // notifier is fetched.
    networkAnalyzerPtr = analyzer.get();
    auto* notifier = ReachabilityNotifier::instance();
    QSignalSpy reports(notifier, &ReachabilityNotifier::stateChanged);

    // Armed as the shell arms it; the cycle that first sees the tunnel address and the quiet
    // cycles after it report nothing.
    notifier->setVpnIP(kTunnelAddress);
    QTest::qWait(4 * period);
    QCOMPARE(reports.count(), 0);

    // replace swaps the default route in one step, so no cycle can meet a moment without one.
    QVERIFY(ip(QStringLiteral("route replace default via 10.201.0.1 dev qa2")));
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 1, 4 * period);
    QCOMPARE(reports.at(0), (QVariantList{true, true}));

    QVERIFY(ip(QStringLiteral("addr del 10.202.0.2/24 dev qa1")));
    QTRY_COMPARE_WITH_TIMEOUT(reports.count(), 2, 4 * period);
    QCOMPARE(reports.at(1), (QVariantList{true, false}));

    QTest::qWait(3 * period);
    QCOMPARE(reports.count(), 2);

    // After reset the watch is off: changes go unreported.
    notifier->reset();
    // The analyzer takes up the reset at its next cycle; a change made before that could still be
    // reported.
    QTest::qWait(2 * period);
    QVERIFY(ip(QStringLiteral("addr add 10.202.0.2/24 dev qa1")));
    QVERIFY(ip(QStringLiteral("route replace default via 10.200.0.1 dev qa1")));
    QTest::qWait(3 * period);
    QCOMPARE(reports.count(), 2);

    analyzer.reset(); // joins the polling thread
    networkAnalyzerPtr = nullptr;
}

void TestNetwork::onlineCheckAgainstDnsServer()
{
    QProcess dnsmasq;
    // With --log-facility=- dnsmasq logs to standard error, while readAll() reads standard output
    // unless told otherwise; merging puts the log where it is read.
    dnsmasq.setProcessChannelMode(QProcess::MergedChannels);
    // Answers for the two configured names and everything below them. With --no-resolv it has no
    // server to ask about others, which makes unknown.invalid fail, and /dev/null keeps the
    // machine's own configuration out.
    dnsmasq.start(QStringLiteral("dnsmasq"),
                  {"--keep-in-foreground", "--conf-file=/dev/null", "--no-resolv", "--no-hosts",
                   "--listen-address=127.0.0.1", "--bind-interfaces", "--pid-file", "--log-facility=-",
                   QStringLiteral("--address=/%1/10.9.9.9").arg(QLatin1String(QARN_LEAKTEST_DOMAIN)),
                   QStringLiteral("--address=/%1/10.9.9.8").arg(QLatin1String(QARN_STATUS_HOST))});
    QVERIFY(dnsmasq.waitForStarted(5000));
    QByteArray log;
    // readAll() empties the channel, so the text is collected until "started" appears in it. The
    // loop also ends when dnsmasq exits, and the check after it then shows the log without waiting
    // out the 5 s.
    QTRY_VERIFY_WITH_TIMEOUT(
        (log += dnsmasq.readAll()).contains("started") || dnsmasq.state() != QProcess::Running, 5000);
    QVERIFY2(dnsmasq.state() == QProcess::Running, log.constData());

    Qarnet::Utils::Host host;
    QSignalSpy lookedUp(&host, &Qarnet::Utils::Host::lookedUp);

    // An empty host name asks for one made up below QARN_LEAKTEST_DOMAIN, and hostName() gives it
    // before the lookup ends.
    host.checkInternetConnection(QString());
    const QString first = host.hostName();
    QVERIFY(first.endsWith(QStringLiteral(".") + QLatin1String(QARN_LEAKTEST_DOMAIN)));
    QTRY_COMPARE_WITH_TIMEOUT(lookedUp.count(), 1, 5000);
    QCOMPARE(lookedUp.at(0).at(0).toBool(), true);

    host.checkInternetConnection(QString());
    QVERIFY(host.hostName() != first);
    QTRY_COMPARE_WITH_TIMEOUT(lookedUp.count(), 2, 5000);
    QCOMPARE(lookedUp.at(1).at(0).toBool(), true);

    host.checkInternetConnection(QStringLiteral(QARN_STATUS_HOST));
    QCOMPARE(host.hostName(), QStringLiteral(QARN_STATUS_HOST));
    QTRY_COMPARE_WITH_TIMEOUT(lookedUp.count(), 3, 5000);
    QCOMPARE(lookedUp.at(2).at(0).toBool(), true);

    host.checkInternetConnection(QStringLiteral("unknown.invalid"));
    QTRY_COMPARE_WITH_TIMEOUT(lookedUp.count(), 4, 5000);
    QCOMPARE(lookedUp.at(3).at(0).toBool(), false);

    dnsmasq.terminate();
    // The server has to be gone before onlineCheckWithoutDnsServer, which would otherwise get
    // answers from it.
    QVERIFY(dnsmasq.waitForFinished(5000));
}

void TestNetwork::onlineCheckWithoutDnsServer()
{
    Qarnet::Utils::Host host;
    QSignalSpy lookedUp(&host, &Qarnet::Utils::Host::lookedUp);
    host.checkInternetConnection(QString());
    QTRY_COMPARE_WITH_TIMEOUT(lookedUp.count(), 1, 10000);
    QCOMPARE(lookedUp.at(0).at(0).toBool(), false);
    QTest::qWait(100);
    QCOMPARE(lookedUp.count(), 1);
}

int main(int argc, char** argv)
{
    QString isolationError;
    // Entering a namespace moves only the calling thread and the threads it starts later; one
    // already running would stay in the machine's network.
    PrivateNetwork::enter(&isolationError); // before Qt starts any thread
    QCoreApplication app(argc, argv);
    TestNetwork test(isolationError);
    return QTest::qExec(&test, argc, argv);
}

#include "test_network.moc"
