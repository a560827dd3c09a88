// The WireGuard state listener on 127.0.0.1:2000: the datagrams wgward sends, from a test socket
// that stays open as wgward's does, turned into manager signals; a port someone else holds; and
// datagrams from a socket that is not root's, or not on 127.0.0.1, dropped.
#include "support/logcapture.h"
#include "vpn/tunnel/parser.h"
#include "vpn/wireguardmanager.h"

#include <QProcess>
#include <QSignalSpy>
#include <QUdpSocket>
#include <QtTest>

#include <memory>
#include <unistd.h>

using Qarnet::Qarn::VpnManagerBase;
using Qarnet::Qarn::WireGuardManager;
using Qarnet::Qarn::Tunnel::Parser;

namespace {

// The manager's signals in the order they came, as short texts.
class Recorder
{
public:
    // The connections have no context object and the lambdas capture this, so a Recorder must stay
    // where it was built for as long as the manager can signal: don't copy or move it.
    explicit Recorder(WireGuardManager& manager)
    {
        // The state goes in as its number, so the expected texts hang on the order of the
        // enumerators: TunnelDown gives "state 0", TunnelUp "state 1", and an ">ERROR:" datagram
        // is expected as "state 3".
        QObject::connect(&manager, &VpnManagerBase::stateChanged, [this](VpnManagerBase::State state) {
            events << QStringLiteral("state %1").arg(int(state));
        });
        QObject::connect(&manager, &VpnManagerBase::bytecount, [this](qlonglong in, qlonglong out) {
            events << QStringLiteral("bytecount %1 %2").arg(in).arg(out);
        });
        QObject::connect(&manager, &VpnManagerBase::assignRouteGateway,
                         [this](const QString& ip) { events << QStringLiteral("gateway ") + ip; });
        QObject::connect(&manager, &VpnManagerBase::dnsIPv6Pushed,
                         [this](bool pushed) { events << QStringLiteral("dns6 %1").arg(pushed); });
        // No datagram in these tests should cause the signals from here on. Each one leaves
        // "unexpected" in the list, which breaks the exact comparison. The loop works because the
        // two signals have the same pointer type, which a braced list needs.
        for (auto signal : {&VpnManagerBase::assignIpError, &VpnManagerBase::assignIpV6Error})
            QObject::connect(&manager, signal, [this] { events << QStringLiteral("unexpected"); });
        QObject::connect(&manager, &VpnManagerBase::lineReaded,
                         [this] { events << QStringLiteral("unexpected"); });
        QObject::connect(&manager, &VpnManagerBase::assignIpV4,
                         [this] { events << QStringLiteral("unexpected"); });
    }
    // Compared as a whole list, so order and repeats count as much as content.
    QStringList events;
};

// The line carries a DNS option and two ifconfig addresses, yet the rows that send it expect a
// single dns6 event, and its value follows the forced IPv6 DNS list, not this text.
const QByteArray kStateLine =
    ">LOG:1,,PUSH: Received control message: 'PUSH_REPLY,dhcp-option DNS 10.66.0.1,"
    "ifconfig-ipv6 fd00:66::12/128 fd00:66::12/128,ifconfig 10.66.0.12/32 10.66.0.12/32";

} // namespace

// Every test starts a manager on the one fixed port, so a manager must be gone before the next can
// listen, and two runs can't share a network namespace.
class TestWireGuardManager : public QObject
{
    Q_OBJECT

private slots:
    // A skip in initTestCase() skips the whole class, not one test.
    void initTestCase()
    {
        // Only root-owned senders are heard, and the test's own socket must be one.
        if (geteuid() != 0)
            QSKIP("needs root");
    }

    // A row lists only what its own messages cause. datagrams() sends a closing ">DISCONNECTED:"
    // after them and adds its "state 0" to the expected events itself, so no row may expect "state
    // 0": the wait would end too early.
    void datagrams_data()
    {
        QTest::addColumn<QList<QByteArray>>("messages");
        // Handed to the parser before the manager starts; it decides between "dns6 1" and "dns6
        // 0".
        QTest::addColumn<QStringList>("forcedIPv6DNS");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("log"); // a line that must be logged; empty: no manager line at all

        const QStringList none;
        // The line break at the end doesn't spoil the second number.
        QTest::newRow("byte count") << QList<QByteArray>{">BYTECOUNT:1024,2048\n"} << none
                                    << QStringList{"bytecount 1024 2048"} << "";
        // The first pair is still reported, 1 and 2; the second, 3 and 4, is lost and only the
        // number of prefixes is logged. The tab belongs to the expected line, which must match in
        // full.
        QTest::newRow("byte count twice in one")
            << QList<QByteArray>{">BYTECOUNT:1,2>BYTECOUNT:3,4"} << none << QStringList{"bytecount 1 2"}
            << "\t{WireguardManager} bytecountHandler: Wrong message format: >BYTECOUNT: appeared more than "
               "once: 2";
        // Exactly two fields make a count. The QList(...) part is Qt 6's debug form of a string
        // list, so this text changes if the list is printed in another way.
        QTest::newRow("three fields") << QList<QByteArray>{">BYTECOUNT:1,2,3"} << none << QStringList{}
                                      << "{WireguardManager} Bytecount handler: Unexpected message format: "
                                         "Message body: QList(\"1\", \"2\", \"3\")";
        QTest::newRow("one field")
            << QList<QByteArray>{">BYTECOUNT:12"} << none << QStringList{}
            << "{WireguardManager} Bytecount handler: Unexpected message format: Message body: QList(\"12\")";
        // An empty body takes another path than a wrong number of fields: the log says the prefix
        // was not found and prints no list.
        QTest::newRow("prefix alone")
            << QList<QByteArray>{">BYTECOUNT:"} << none << QStringList{}
            << "\t{WireguardManager} bytecountHandler: Wrong message format: >BYTECOUNT: was not found.";
        // A field that is no number becomes 0 and the other one is still used, without a line in
        // the log.
        QTest::newRow("not a number counts 0")
            << QList<QByteArray>{">BYTECOUNT:x,5"} << none << QStringList{"bytecount 0 5"} << "";
        // A repeated state is signalled again each time; the manager doesn't swallow equal states.
        QTest::newRow("connected twice")
            << QList<QByteArray>{">CONNECTED:", ">CONNECTED:"} << none << QStringList{"state 1", "state 1"}
            << "{WireguardManager} Received CONNECTED state";
        QTest::newRow("error repeated")
            << QList<QByteArray>{">ERROR:", ">ERROR:", ">ERROR:"} << none
            << QStringList{"state 3", "state 3", "state 3"} << "{WireguardManager} Received ERROR state";
        // The prefix decides alone: the push reply behind it is not read for DNS, so no dns6 event
        // comes although an IPv6 DNS server is forced.
        QTest::newRow("connected first")
            << QList<QByteArray>{">CONNECTED: 'PUSH_REPLY,ifconfig 10.66.0.3 10.66.0.3"}
            << QStringList{"fd00::53"} << QStringList{"state 1"}
            << "{WireguardManager} Received CONNECTED state";
        QTest::newRow("device name") << QList<QByteArray>{">DEVNAME:wg-qarn"} << none << QStringList{} << "";
        QTest::newRow("no interface")
            << QList<QByteArray>{">NO WG INTERFACE:"} << none << QStringList{} << "";
        QTest::newRow("state line with IPv6 DNS")
            << QList<QByteArray>{kStateLine} << QStringList{"fd00::53"} << QStringList{"dns6 1"} << "";
        QTest::newRow("state line without IPv6 DNS")
            << QList<QByteArray>{kStateLine} << none << QStringList{"dns6 0"} << "";
        QTest::newRow("route gateway")
            << QList<QByteArray>{"x,ROUTE_GATEWAY 192.168.1.1/255.255.255.0 IFACE=en0"} << none
            << QStringList{"gateway 192.168.1.1"} << "";
        // Each occurrence gives its own signal, in order; the first address ends at the comma, the
        // second at the slash.
        QTest::newRow("two gateways") << QList<QByteArray>{"ROUTE_GATEWAY 10.0.0.1,ROUTE_GATEWAY 10.0.0.2/8"}
                                      << none << QStringList{"gateway 10.0.0.1", "gateway 10.0.0.2"} << "";
        QTest::newRow("gateway without address")
            << QList<QByteArray>{"ROUTE_GATEWAY"} << none << QStringList{}
            << "\"Internal error: can't parse 'ROUTE_GATEWAY' line\"";
        // The length is given as 9, seven characters of prefix and two bytes that can't occur in
        // UTF-8, so the test covers decoding of the rest after a known prefix.
        QTest::newRow("invalid UTF-8") << QList<QByteArray>{QByteArray(">ERROR:\xff\xfe", 9)} << none
                                       << QStringList{"state 3"} << "{WireguardManager} Received ERROR state";
        QTest::newRow("unknown") << QList<QByteArray>{">HOLD:waiting"} << none << QStringList{} << "";
    }
    void datagrams()
    {
        QFETCH(QList<QByteArray>, messages);
        QFETCH(QStringList, forcedIPv6DNS);
        QFETCH(QStringList, events);
        QFETCH(QString, log);
        // The parser is one shared instance, so the lists are set for each row before anything is
        // sent; otherwise the lists of an earlier row would decide this row's dns6 event.
        Parser::Instance()->forceDNS({QStringLiteral("10.66.0.1")}, forcedIPv6DNS);
        WireGuardManager manager(QStringLiteral("user"), QStringLiteral("pass"));
        Recorder recorder(manager);
        QSignalSpy started(&manager, &VpnManagerBase::listenStarted);
        QSignalSpy activated(&manager, &VpnManagerBase::bytecountActivated);
        manager.start();
        // Checked without running the event loop: both signals must come from within start().
        QCOMPARE(started.count(), 1);
        QCOMPARE(activated.count(), 1);

        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
        // Opened only after start(), so what the manager logs while it begins to listen is not
        // held against the row.
        LogCapture capture;
        for (const QByteArray& message : messages)
            QCOMPARE(sender.writeDatagram(message, QHostAddress::LocalHost, WireGuardManager::kListenPort),
                     qint64(message.size()));
        // The last datagram of one socket comes last: once it is heard, all before it were handled.
        sender.writeDatagram(WireGuardManager::kDisconnected, QHostAddress::LocalHost,
                             WireGuardManager::kListenPort);
        QTRY_VERIFY_WITH_TIMEOUT(recorder.events.contains(QStringLiteral("state 0")), 5000);

        QCOMPARE(recorder.events, events + QStringList{QStringLiteral("state 0")});
        QCOMPARE(manager.state(), VpnManagerBase::TunnelDown);
        QStringList lines = capture.texts();
        // The closing datagram logs this line in every row; left in, it would fail the rows that
        // allow no manager line.
        lines.removeAll(QStringLiteral("{WireguardManager} Received DISCONNECTED state"));
        // With no line expected, both manager lines and lines with a lower-case "error" are
        // refused, the second to catch messages such as the "Internal error" of the gateway row,
        // which don't name the manager.
        if (log.isEmpty()) {
            for (const QString& line : lines)
                QVERIFY2(!line.contains(QLatin1String("WireguardManager")) &&
                             !line.contains(QLatin1String("error")),
                         qPrintable(line));
        } else {
            // A whole line must match, tabs and quotes included; other lines beside it are
            // allowed.
            QVERIFY2(lines.contains(log), qPrintable(lines.join(QLatin1Char('\n'))));
        }
        Parser::Instance()->forceDNS({}, {});
    }

    // The port is ours alone: taken, it gives listenFailed(); held, nobody can bind beside us.
    // The engine may connect to the manager's signals after ">CONNECTED:" was heard; it reads the
    // state the manager kept.
    void lastStateIsKept()
    {
        WireGuardManager manager(QStringLiteral("user"), QStringLiteral("pass"));
        Recorder recorder(manager);
        manager.start();
        QUdpSocket sender;
        QVERIFY(sender.bind(QHostAddress::LocalHost, 0));
        sender.writeDatagram(WireGuardManager::kConnected, QHostAddress::LocalHost,
                             WireGuardManager::kListenPort);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty(), 5000);
        QCOMPARE(manager.state(), VpnManagerBase::TunnelUp);
    }

    void portTaken()
    {
        {
            QUdpSocket other;
            // This socket agrees to share the port. Sharing needs both sides to agree, so the
            // failure below comes from the manager asking for the port alone.
            QVERIFY(other.bind(QHostAddress::LocalHost, WireGuardManager::kListenPort,
                               QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
            // The braces matter: with round brackets this line would declare a function that
            // returns a manager.
            WireGuardManager manager{QString(), QString()};
            QSignalSpy started(&manager, &VpnManagerBase::listenStarted);
            QSignalSpy failed(&manager, &VpnManagerBase::listenFailed);
            QSignalSpy activated(&manager, &VpnManagerBase::bytecountActivated);
            manager.start();
            QCOMPARE(failed.count(), 1);
            QCOMPARE(started.count(), 0);
            QCOMPARE(activated.count(), 0);
        }
        // The block above has closed the other socket, so this manager gets the port.
        WireGuardManager manager{QString(), QString()};
        QSignalSpy started(&manager, &VpnManagerBase::listenStarted);
        manager.start();
        QCOMPARE(started.count(), 1);
        QUdpSocket beside;
        QVERIFY(!beside.bind(QHostAddress::LocalHost, WireGuardManager::kListenPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));
        QVERIFY(!beside.bind(QHostAddress::AnyIPv4, WireGuardManager::kListenPort,
                             QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint));

        // Dropped, the socket lets the port go at once.
        manager.stopListeningServer();
        // No event loop runs between the stop and this bind, so a socket merely left to
        // deleteLater() would still hold the port here.
        QUdpSocket after;
        QVERIFY(after.bind(QHostAddress::LocalHost, WireGuardManager::kListenPort));
    }

    // wgward closes its socket right after ">DISCONNECTED:": heard once from the port that was
    // root's, never from a closed socket that was not checked before.
    void senderGoneAfterLastMessage()
    {
        WireGuardManager manager{QString(), QString()};
        Recorder recorder(manager);
        manager.start();

        // Sent and closed before the event loop runs, so the manager reads this datagram when its
        // socket has already gone and the port was never checked.
        auto unchecked = std::make_unique<QUdpSocket>();
        QVERIFY(unchecked->bind(QHostAddress::LocalHost, 0));
        unchecked->writeDatagram(WireGuardManager::kDisconnected, QHostAddress::LocalHost,
                                 WireGuardManager::kListenPort);
        unchecked.reset();

        auto wgward = std::make_unique<QUdpSocket>();
        QVERIFY(wgward->bind(QHostAddress::AnyIPv4, 0));
        wgward->writeDatagram(WireGuardManager::kConnected, QHostAddress::LocalHost,
                              WireGuardManager::kListenPort);
        // This wait lets the manager check the port while the socket is open. The exact list also
        // shows that the earlier ">DISCONNECTED:" from the unchecked socket was dropped.
        QTRY_COMPARE_WITH_TIMEOUT(recorder.events, QStringList{QStringLiteral("state 1")}, 5000);
        // All three are read after the close. From a port that was root's, only the first
        // ">DISCONNECTED:" counts: the error before it and the repeat after it give no event.
        for (const char* message :
             {WireGuardManager::kError, WireGuardManager::kDisconnected, WireGuardManager::kDisconnected})
            wgward->writeDatagram(message, QHostAddress::LocalHost, WireGuardManager::kListenPort);
        wgward.reset();

        QTRY_COMPARE_WITH_TIMEOUT(recorder.events,
                                  (QStringList{QStringLiteral("state 1"), QStringLiteral("state 0")}), 5000);
        // Gives the repeated ">DISCONNECTED:" time to show up, if it were heard.
        QTest::qWait(100);
        QCOMPARE(recorder.events.size(), 2);
    }

    // Only a root-owned socket on 127.0.0.1 is heard; the drops are logged, but not each one.
    void foreignSenders()
    {
        WireGuardManager manager{QString(), QString()};
        Recorder recorder(manager);
        manager.start();
        LogCapture capture;

        // A user's socket that stays open while its datagrams are read, as wgward's does.
        QProcess nobody;
        // Descriptor 3 keeps one socket open, and the sleep keeps its process alive, so the owner
        // can be looked up: the datagrams are dropped for user 65534, not for a missing socket.
        // The port is written out here and must stay equal to kListenPort.
        nobody.start(
            QStringLiteral("setpriv"),
            {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
             QStringLiteral("--clear-groups"), QStringLiteral("bash"), QStringLiteral("-c"),
             QStringLiteral("exec 3>/dev/udp/127.0.0.1/2000 && for i in 1 2 3; do printf '>CONNECTED:' >&3; "
                            "done && echo sent && sleep 10")});
        nobody.setProcessChannelMode(QProcess::MergedChannels);
        QVERIFY(nobody.waitForStarted());
        QByteArray output;
        QTRY_VERIFY_WITH_TIMEOUT((output += nobody.readAllStandardOutput()).contains("sent"), 5000);

        QUdpSocket otherAddress;
        // Root owns this socket, so the address is the only reason to drop its datagram.
        QVERIFY(otherAddress.bind(QHostAddress(QStringLiteral("127.0.0.2")), 0));
        otherAddress.writeDatagram(WireGuardManager::kError, QHostAddress::LocalHost,
                                   WireGuardManager::kListenPort);

        // Sent last from an accepted socket: once it is heard, the datagrams before it have been
        // read and dropped.
        QUdpSocket root;
        QVERIFY(root.bind(QHostAddress::LocalHost, 0));
        root.writeDatagram(WireGuardManager::kDisconnected, QHostAddress::LocalHost,
                           WireGuardManager::kListenPort);
        QTRY_VERIFY_WITH_TIMEOUT(!recorder.events.isEmpty(), 5000);
        QTest::qWait(100);
        nobody.kill();
        nobody.waitForFinished();

        QCOMPARE(recorder.events, QStringList{QStringLiteral("state 0")});
        int dropLines = 0;
        for (const QString& line : capture.texts())
            dropLines += line.contains(QLatin1String("Dropped a datagram"));
        QCOMPARE(dropLines, 1);
    }
};

QTEST_GUILESS_MAIN(TestWireGuardManager)
#include "test_wireguardmanager.moc"
