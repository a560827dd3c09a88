// The tunnel record, the pushed-options parser and the manager base.
#include "datagram.h"
#include "foundation/utils.h"
#include "support/fakemanager.h"
#include "support/logcapture.h"
#include "vpn/tunnel/connection.h"
#include "vpn/tunnel/parser.h"
#include "wireguardstate.h"

#include <QSignalSpy>
#include <QtTest>

using namespace Qarnet::Qarn;
using Tunnel::Connection;
using Tunnel::Parser;

namespace {

// The PUSH_REPLY of the test bed's openvpn 2.6 server, as the management interface logs it.
const QString openVpnPush =
    QStringLiteral(">LOG:1798326203,,PUSH: Received control message: 'PUSH_REPLY,redirect-gateway def1,"
                   "dhcp-option DNS 10.8.0.1,dhcp-option DNS 198.18.0.53,tun-ipv6,route-gateway 10.8.0.1,"
                   "topology subnet,ping 10,ping-restart 60,ifconfig-ipv6 fd00:8::1000/64 fd00:8::1,"
                   "ifconfig 10.8.0.2 255.255.255.0,peer-id 0,cipher CHACHA20-POLY1305,"
                   "protocol-flags cc-exit tls-ekm dyn-tls-crypt,tun-mtu 1500'");

// A line that resets the record and sets nothing.
const QString emptyPush = QStringLiteral("PUSH_REPLY,ping 10");

// The state line wgward sends, from what its tunnel script prints.
QString wgwardPush(bool withIPv6)
{
    // The state is fed the same two kinds of line wgward reads, a config line for DNS and script
    // lines for addresses, so the tests see its real message format rather than a copy of it.
    wgward::WireguardState state;
    state.readConfigLine("DNS = 10.128.0.1");
    state.readScriptLine("[#] ifconfig wg0 inet 10.128.0.2/32 10.128.0.2 alias");
    // Without this line the state holds no IPv6 address, and the message carries an ifconfig-ipv6
    // option with blanks where the values would stand.
    if (withIPv6)
        state.readScriptLine("[#] ifconfig wg0 inet6 fd00::2/128 alias");
    return QString::fromStdString(wgward::Datagram::stateMessage(state));
}

// The DNS lists return IPv6 addresses in full form, fd00::53 as
// fd00:0000:0000:0000:0000:0000:0000:0053, so expected values have to be expanded before they are
// compared.
QString full(const char* ipv6)
{
    return Qarnet::Utils::ExpandIPv6Address(QString::fromLatin1(ipv6));
}

QString dnsLine(const char* family, const QStringList& list)
{
    // QDebug itself formats the list, so quotes and brackets match what the parser logs. The
    // temporary QDebug is gone at the end of its statement, and trimmed() drops the blank it
    // leaves after the last item.
    QString text;
    QDebug(&text) << "{Parser}" << family << "DNS list:" << list;
    return text.trimmed();
}

// Heads the log of a successful parse. The failing rows expect their error line alone, without
// this one.
const QString dumpHead = QStringLiteral("{Parser} Dump PUSH-message data");
const QString assigned4 = QStringLiteral("{Parser} Assigned IPv4");
const QString assigned6 = QStringLiteral("{Parser} Assigned IPv6");
const QString dnsError =
    QStringLiteral("{Parser} PUSH: DNS parse error: Unable to identify IP protocol of the address: \"%1\"");

// The parser's messages, in order.
QStringList parserLog(const LogCapture& capture)
{
    // Other code may log while the capture is active. Keeping just the two prefixes the parser
    // uses lets the rows compare the whole list, order included.
    QStringList lines;
    for (const QString& text : capture.texts())
        if (text.startsWith(QLatin1String("{Parser}")) || text.startsWith(QLatin1String("PUSH:")))
            lines << text;
    return lines;
}

} // namespace

// Parser and Connection are single objects shared by all the slots, and Qt Test runs the slots in
// the order they are declared. State left by one slot is therefore seen by the next, so moving a
// slot can change its result.
class TestTunnel : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: the record and the parser are program-wide and nothing has parsed yet.
    void recordBeforeAnyParse()
    {
        const Connection* record = Connection::instance();
        QVERIFY(!record->valid());
        QVERIFY(record->ipv4().isEmpty());
        QVERIFY(!record->isIPv4Valid());
        QVERIFY(!record->isIPv6Valid());
        QVERIFY(record->IPv4DNSList().isEmpty());
        // The server address starts as a real 0.0.0.0. A null QHostAddress would print as an empty
        // string, as the assigned addresses do.
        QCOMPARE(record->connected.server.toString(), QStringLiteral("0.0.0.0"));
        QCOMPARE(Parser::Instance()->errorString(), QStringLiteral("No errors"));
    }

    // A good push after a bad one makes the record valid again but does not clear the error text.
    // To learn how the last parse went, ask valid() or the pushReplyParsed signal, not
    // errorString().
    void errorIsSticky()
    {
        Parser* parser = Parser::Instance();
        parser->setPushLog(openVpnPush);
        QCOMPARE(parser->errorString(), QStringLiteral("No errors"));
        parser->setPushLog(QStringLiteral("PUSH_REPLY,dhcp-option DNS nowhere"));
        QCOMPARE(parser->errorString(), QStringLiteral("Error unknown"));
        parser->setPushLog(openVpnPush);
        QVERIFY(Connection::instance()->valid());
        QCOMPARE(parser->errorString(), QStringLiteral("Error unknown"));
    }

    void pushLines_data()
    {
        // The line parsed first, to put the shared record in a known state. Rows that check what a
        // failed parse clears or keeps use openVpnPush here, so that there are addresses to lose.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("line");
        // The forced lists replace the pushed servers in the record. The pushed ones can then be
        // seen only in the log column, which is why dns4 and log differ in most rows.
        QTest::addColumn<QStringList>("forced4");
        QTest::addColumn<QStringList>("forced6");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("ipv4");
        QTest::addColumn<QString>("remote4");
        QTest::addColumn<QString>("ipv6");
        QTest::addColumn<QString>("remote6");
        QTest::addColumn<QStringList>("signalsSeen");
        QTest::addColumn<QStringList>("dns4");
        QTest::addColumn<QStringList>("dns6");
        QTest::addColumn<QStringList>("log");

        const QStringList forced4{"10.0.0.53"};
        const QStringList forced6{"fd00::53"};
        const QStringList forcedDns6{full("fd00::53")};
        // The error signal comes before the final pushReplyParsed(false), and no address or DNS
        // signal is sent ahead of them, even if a good DNS option was read first.
        const QStringList failed{"pushReplyParseError(1)", "pushReplyParsed(false)"};
        // The signals of a successful parse, in order. An empty argument means that no interface
        // address was found, and then localIpPushed is not sent. Both DNS signals are sent
        // regardless, even when a family has no servers.
        const auto parsed = [](const QString& local) {
            QStringList seen;
            if (!local.isEmpty())
                seen << local;
            return seen << "dnsIPv4Pushed"
                        << "dnsIPv6Pushed"
                        << "pushReplyParsed(true)";
        };

        // The second ifconfig value lands in remote, so here that field holds the netmask
        // 255.255.255.0. The IPv6 address is given as fd00:8::1000/64: its prefix is cut and the
        // peer fd00:8::1 is not stored.
        QTest::newRow("openvpn 2.6 push reply")
            << emptyPush << openVpnPush << forced4 << forced6 << true << "10.8.0.2"
            << "255.255.255.0"
            << "fd00:8::1000"
            << "" << parsed("localIpPushed(10.8.0.2,fd00:8::1000)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned4, assigned6, dnsLine("IPv4", {"10.8.0.1", "198.18.0.53"})};
        QTest::newRow("wgward with IPv6: prefixes cut, no remotes")
            << emptyPush << wgwardPush(true) << forced4 << forced6 << true << "10.128.0.2"
            << ""
            << "fd00::2"
            << "" << parsed("localIpPushed(10.128.0.2,fd00::2)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned4, assigned6, dnsLine("IPv4", {"10.128.0.1"})};
        // localIpPushed is still sent for the IPv4 address alone, with an empty second argument,
        // and no "Assigned IPv6" line is logged.
        QTest::newRow("wgward without IPv6: two blanks after ifconfig-ipv6")
            << emptyPush << wgwardPush(false) << forced4 << forced6 << true << "10.128.0.2"
            << ""
            << ""
            << "" << parsed("localIpPushed(10.128.0.2,)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned4, dnsLine("IPv4", {"10.128.0.1"})};
        // Counterpart of the first row: with no /64 on the local address, the second value is kept
        // as the remote.
        QTest::newRow("ipv6 peer address without prefix")
            << emptyPush << "PUSH_REPLY,ifconfig-ipv6 fd00:8::1000 fd00:8::1" << forced4 << forced6 << true
            << ""
            << ""
            << "fd00:8::1000"
            << "fd00:8::1" << parsed("localIpPushed(,fd00:8::1000)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned6};
        QTest::newRow("third IPv4 server overwrites the second; forced junk and extras dropped")
            << emptyPush
            << "PUSH_REPLY,dhcp-option DNS 10.0.0.1,dhcp-option DNS 10.0.0.2,dhcp-option DNS 10.0.0.3"
            << QStringList{"1.1.1.1", "junk", "9.9.9.9"} << QStringList{"fd00::1", "fd00::2", "fd00::3"}
            << true << ""
            << ""
            << ""
            << "" << parsed({}) << QStringList{"1.1.1.1"} << QStringList{full("fd00::1"), full("fd00::2")}
            << QStringList{dumpHead, dnsLine("IPv4", {"10.0.0.1", "10.0.0.3"})};
        // The address decides the family, not the option's name: fd00:8::54 comes with plain DNS
        // and is still logged as the second IPv6 server. An empty forced list means no servers,
        // not "use the pushed ones".
        QTest::newRow("forced empty IPv6 list drops pushed DNS6 servers")
            << emptyPush
            << "PUSH_REPLY,dhcp-option DNS6 fd00:8::53,dhcp-option DNS fd00:8::54,"
               "ifconfig 10.8.0.2 255.255.255.0"
            << forced4 << QStringList{} << true << "10.8.0.2"
            << "255.255.255.0"
            << ""
            << "" << parsed("localIpPushed(10.8.0.2,)") << forced4 << QStringList{}
            << QStringList{dumpHead, assigned4, dnsLine("IPv6", {full("fd00:8::53"), full("fd00:8::54")})};
        // The values of these options are not addresses. If they were read as servers, the whole
        // push would fail, as it does for the bad DNS address below.
        QTest::newRow("other dhcp-option kinds are skipped")
            << emptyPush
            << "PUSH_REPLY,dhcp-option DOMAIN example.com,dhcp-option DOMAIN-SEARCH corp.example,"
               "dhcp-option DISABLE-NBT,dhcp-option DNS 10.8.0.1,ifconfig 10.8.0.2 255.255.255.0"
            << forced4 << forced6 << true << "10.8.0.2"
            << "255.255.255.0"
            << ""
            << "" << parsed("localIpPushed(10.8.0.2,)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned4, dnsLine("IPv4", {"10.8.0.1"})};
        // The log puts the message in single quotes, so the closing quote sticks to whichever
        // option comes last and has to be removed before the address is read.
        QTest::newRow("closing quote after a DNS address")
            << emptyPush << "PUSH_REPLY,ifconfig 10.8.0.2 255.255.255.0,dhcp-option DNS 10.8.0.1'" << forced4
            << forced6 << true << "10.8.0.2"
            << "255.255.255.0"
            << ""
            << "" << parsed("localIpPushed(10.8.0.2,)") << forced4 << forcedDns6
            << QStringList{dumpHead, assigned4, dnsLine("IPv4", {"10.8.0.1"})};
        // Unlike a bad DNS address, bad ifconfig values do not fail the parse: the record becomes
        // valid with no addresses.
        QTest::newRow("ifconfig values that are no addresses")
            << emptyPush << "PUSH_REPLY,ifconfig tun0 mask" << forced4 << forced6 << true << ""
            << ""
            << ""
            << "" << parsed({}) << forced4 << forcedDns6 << QStringList{dumpHead};
        QTest::newRow("bad DNS address stops the walk before ifconfig")
            << openVpnPush
            << "PUSH_REPLY,dhcp-option DNS 10.0.0.1,dhcp-option DNS nameserver,ifconfig 10.8.0.2 "
               "255.255.255.0"
            << forced4 << forced6 << false << ""
            << ""
            << ""
            << "" << failed << QStringList{} << QStringList{} << QStringList{dnsError.arg("nameserver")};
        // A dhcp-option with nothing after it is an error, while one of an unknown kind is
        // skipped. The message then has the word "exist" where the address would be.
        QTest::newRow("lone dhcp-option")
            << emptyPush << "PUSH_REPLY,dhcp-option,ifconfig 10.8.0.2 255.255.255.0" << forced4 << forced6
            << false << ""
            << ""
            << ""
            << "" << failed << QStringList{} << QStringList{} << QStringList{dnsError.arg("exist")};
        // This line is refused before the record is cleared, so the old addresses stay while valid
        // turns false. Code that reads ipv4() must check valid() too.
        QTest::newRow("no comma keeps the previous addresses")
            << openVpnPush << "PUSH: Received control message: 'AUTH_FAILED'" << forced4 << forced6 << false
            << "10.8.0.2"
            << "255.255.255.0"
            << "fd00:8::1000"
            << "" << failed << QStringList{} << QStringList{}
            << QStringList{
                   "PUSH: log line \"PUSH: Received control message: 'AUTH_FAILED'\" could not be parsed"};
    }
    void pushLines()
    {
        QFETCH(QString, before);
        QFETCH(QString, line);
        QFETCH(QStringList, forced4);
        QFETCH(QStringList, forced6);
        QFETCH(bool, ok);
        QFETCH(QString, ipv4);
        QFETCH(QString, remote4);
        QFETCH(QString, ipv6);
        QFETCH(QString, remote6);
        QFETCH(QStringList, signalsSeen);
        QFETCH(QStringList, dns4);
        QFETCH(QStringList, dns6);
        QFETCH(QStringList, log);

        Parser* parser = Parser::Instance();
        Connection* record = Connection::instance();
        parser->forceDNS(forced4, forced6);
        // Parsed before the signals are connected and the log capture starts, so nothing it emits
        // or logs counts towards the row.
        parser->setPushLog(before);

        QStringList seen;
        QList<Tunnel::DNS> carried;
        // The parser outlives this function, and the lambdas hold references to its locals.
        // Destroying the context cuts the connections. It is declared after seen and carried, so
        // it goes before they do.
        QObject context;
        connect(parser, &Parser::localIpPushed, &context, [&](const QString& v4, const QString& v6) {
            seen << QStringLiteral("localIpPushed(%1,%2)").arg(v4, v6);
        });
        connect(parser, &Parser::dnsIPv4Pushed, &context, [&](const Tunnel::DNS& dns) {
            seen << QStringLiteral("dnsIPv4Pushed");
            carried << dns;
        });
        connect(parser, &Parser::dnsIPv6Pushed, &context, [&](const Tunnel::DNS& dns) {
            seen << QStringLiteral("dnsIPv6Pushed");
            carried << dns;
        });
        connect(parser, &Parser::pushReplyParseError, &context, [&](Parser::CC_ERROR error) {
            seen << QStringLiteral("pushReplyParseError(%1)").arg(int(error));
        });
        connect(parser, &Parser::pushReplyParsed, &context, [&](bool result) {
            // Receivers see the finished record.
            QCOMPARE(record->valid(), result);
            // On a mismatch QCOMPARE returns from the lambda alone. This entry is then missing,
            // and the comparison of seen below fails as well.
            seen << QStringLiteral("pushReplyParsed(%1)").arg(result ? "true" : "false");
        });

        LogCapture capture;
        parser->setPushLog(line);

        // No event loop runs in between, so the signals must have been sent before setPushLog()
        // returned.
        QCOMPARE(seen, signalsSeen);
        QCOMPARE(record->valid(), ok);
        QCOMPARE(record->ipv4(), ipv4);
        QCOMPARE(record->push.ifconfig.remote.toString(), remote4);
        QCOMPARE(record->ipv6(), ipv6);
        QCOMPARE(record->push.ifconfigIPv6.remote.toString(), remote6);
        QCOMPARE(parserLog(capture), log);
        if (ok) {
            QCOMPARE(carried.size(), 2);
            // Both DNS signals carry the complete set, so a receiver of either one gets the
            // servers of both families.
            for (const Tunnel::DNS& dns : carried) {
                QCOMPARE(dns.ipv4List(), dns4);
                QCOMPARE(dns.ipv6List(), dns6);
            }
            QCOMPARE(record->IPv4DNSList(), dns4);
            QCOMPARE(record->IPv6DNSList(), dns6);
        } else {
            // Checked for failures only: the text stays after the first error, so a successful row
            // could not expect "No errors".
            QCOMPARE(parser->errorString(), QStringLiteral("Error unknown"));
        }
    }

    void record()
    {
        Connection* record = Connection::instance();

        // Fields are filtered by family, not by name; IPv6 is listed in full form.
        Tunnel::DNS dns;
        dns.ipv4Primary = QHostAddress(QStringLiteral("10.0.0.1"));
        // An IPv6 address in an IPv4 field shows up in neither list: the IPv4 list drops it for
        // its family, and the IPv6 list does not look in that field.
        dns.ipv4Secondary = QHostAddress(QStringLiteral("fd00::1"));
        dns.ipv6Secondary = QHostAddress(QStringLiteral("fd00::53"));
        record->push.dns = dns;
        QCOMPARE(record->IPv4DNSList(), QStringList{"10.0.0.1"});
        QCOMPARE(record->IPv6DNSList(), QStringList{"fd00:0000:0000:0000:0000:0000:0000:0053"});
        QVERIFY(record->isDNSIPv6Valid());
        record->push.dns.ipv6Secondary = QHostAddress(QStringLiteral("10.0.0.2"));
        QVERIFY(!record->isDNSIPv6Valid());
        QVERIFY(record->IPv6DNSList().isEmpty());

        // Earlier slots leave the shared record in either state. Starting from false before the
        // spy is attached makes the first setValid(true) a real change, and the repeated one must
        // stay silent.
        record->setValid(false);
        QSignalSpy validSpy(record, &Connection::validChanged);
        record->setValid(true);
        record->setValid(true);
        QCOMPARE(validSpy.count(), 1);
        QCOMPARE(validSpy.at(0).at(0).toBool(), true);
        // Writing through the property has to reach the same notification as the setter, hence the
        // second signal.
        QVERIFY(record->setProperty("valid", false));
        QCOMPARE(validSpy.count(), 2);

        // A tunnel that went down leaves the record as the last parse made it.
        Parser::Instance()->forceDNS({"10.0.0.53"}, {});
        Parser::Instance()->setPushLog(openVpnPush);
        FakeManager manager;
        manager.setState(VpnManagerBase::TunnelUp);
        // valid() tells how the last parse went, not whether the tunnel is up: going down clears
        // neither the flag, the addresses nor the forced DNS.
        manager.setState(VpnManagerBase::TunnelDown);
        QCOMPARE(record->ipv4(), QStringLiteral("10.8.0.2"));
        QCOMPARE(record->ipv6(), QStringLiteral("fd00:8::1000"));
        QVERIFY(record->valid());
        QCOMPARE(record->IPv4DNSList(), QStringList{"10.0.0.53"});
    }

    void managerState()
    {
        FakeManager manager(QStringLiteral("user"), QStringLiteral("secret"));
        QCOMPARE(manager.state(), VpnManagerBase::TunnelDown);
        QCOMPARE(manager.username(), QStringLiteral("user"));
        QCOMPARE(manager.password(), QStringLiteral("secret"));
        QVERIFY(manager.passwordPath().isEmpty());
        manager.generateAuthFile();
        QCOMPARE(manager.passwordPath(), QStringLiteral("no-need"));

        QSignalSpy spy(&manager, &VpnManagerBase::stateChanged);
        LogCapture capture;
        // Setting the state it already has is silent: no signal here, and no log line either,
        // since the capture below holds just the message of the real change.
        manager.setState(VpnManagerBase::TunnelDown);
        QCOMPARE(spy.count(), 0);
        manager.setState(VpnManagerBase::ManagementInterfaceError);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<VpnManagerBase::State>(), VpnManagerBase::ManagementInterfaceError);
        QCOMPARE(manager.property("state").value<VpnManagerBase::State>(),
                 VpnManagerBase::ManagementInterfaceError);
        // The message contains the enum's numbers, 4 and 0, as well as its names, so inserting or
        // reordering states changes this text.
        QCOMPARE(
            capture.texts(),
            QStringList{
                "VpnManagerBase: Set state. New state \"ManagementInterfaceError\" ( 4 ), previous state 0 "
                "( \"TunnelDown\" )"});
        QCOMPARE(manager.stateString(VpnManagerBase::TunnelReconnecting),
                 QStringLiteral("TunnelReconnecting"));
    }

    void managerSlots()
    {
        FakeManager manager;
        // Calling by name goes through the meta-object, so the test also notices if the method is
        // renamed or is no longer a slot.
        QMetaObject::invokeMethod(&manager, "onCommand", Q_ARG(QString, QStringLiteral("signal SIGUSR1")));
        QCOMPARE(manager.commands, QStringList{"signal SIGUSR1"});

        // Nothing was ever opened; the flag is set all the same.
        QVERIFY(QMetaObject::invokeMethod(&manager, "stopListeningServer"));
        QVERIFY(manager.stopListeningFlag());
        QCOMPARE(manager.stopListeningCalls, 1);

        QSignalSpy started(&manager, &VpnManagerBase::listenStarted);
        QSignalSpy failedSpy(&manager, &VpnManagerBase::listenFailed);
        manager.reconnect();
        // The first reconnect() ran with listening allowed and gave listenStarted. This one is
        // refused and gives listenFailed, yet both count as start calls.
        manager.listenSucceeds = false;
        QVERIFY(QMetaObject::invokeMethod(&manager, "onReconnect"));
        QCOMPARE(manager.startCalls, 2);
        QCOMPARE(started.count(), 1);
        QCOMPARE(failedSpy.count(), 1);
    }
};

// Runs all the slots in one process with a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestTunnel)
#include "test_tunnel.moc"
