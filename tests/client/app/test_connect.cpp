// Connect, disconnect and auto-connect through the controller: the real engine, kill switch, DNS
// controller and tray icon over the real daemon proxy on a stand-in transport (the test answers
// the daemon's part), a scripted tunnel manager, and an injected clock for the counter.
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"
#include "app/connectionstart.h"
#include "app/qmlapp.h"
#include "app/trayicon.h"
#include "fakemanager.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"
#include "vpn/firewallcontroller.h"
#include "vpn/qarnprocess.h"
#include "vpn/statistic.h"

#include <QAction>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMenu>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::VpnManagerBase;
using Qarnet::Test::StandInTransport;
using State = Qarnet::Qarn::QarnProcess::State;

namespace {

// Builds one server entry in the form the catalogue parser takes. The key is derived from the
// name, so "VPN01 - Stockholm" gets "key-VPN01 - Stockholm" and two servers never share one unless
// they share a name.
QJsonObject server(const QString& name, const QString& ip)
{
    return QJsonObject{{"name", name},
                       {"ip", ip},
                       {"load", 10},
                       {"online", true},
                       {"public_key", "key-" + name},
                       {"wireguard_ports", QJsonArray{51820}}};
}

// One centre; its second server's address is no address, so the engine refuses to start it.
QByteArray catalogue()
{
    // The first address comes back in the tests as the "remote" lines of the OpenVPN config and as
    // the host of the ping result, so a change here must be carried over to those checks.
    const QJsonArray servers{server("VPN01 - Stockholm", "127.0.10.1"),
                             server("VPN09 - Broken", "not-an-ip")};
    const QJsonArray centres{QJsonObject{{"country", "SE"},
                                         {"country_name", "Sweden"},
                                         {"city", "Stockholm"},
                                         {"slug", "se-sto"},
                                         {"ping_address", "127.0.10.1"},
                                         {"servers", servers}}};
    return QJsonDocument(QJsonObject{{"success", true}, {"datacenters", centres}}).toJson();
}

// The account answer as the parser takes it. The two ports return in the start log line as
// "(1194,1195)" and as two "remote" lines in the config, the ipv6 flag decides whether fd00::1
// joins the DNS list, and the 5 devices are what the key and device signals report.
QByteArray account(bool ipv6)
{
    return QJsonDocument(QJsonObject{{"success", true},
                                     {"user", QJsonObject{{"ports", QJsonArray{1194, 1195}},
                                                          {"ipv6", ipv6},
                                                          {"allowed_devices", 5}}}})
        .toJson();
}

// Compared as a whole string, so the two spaces before --dns belong to the expected text. With an
// IPv6 account the tests append ",fd00::1" to it.
const QString kDnsSet = "setdns set --save  --dns 10.1.1.1,10.1.1.2";

// One complete client for one test: the constructor wires it and takes it through the start-up
// exchange, the helpers play the daemon's side, and words and actions collect what the engine and
// the tray emit. A test that needs a different start builds a further Rig rather than changing a
// used one.
struct Rig
{
    // With linkUp false the transport has no daemon, so the constructor neither waits for a
    // connection nor answers the start-up command. The order matters: proxy, engine, kill switch,
    // then the app, which is handed pointers to the others.
    explicit Rig(bool linkUp = true, bool ipv6 = false)
    {
        transport = std::make_shared<StandInTransport>();
        transport->daemonUp = linkUp;
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        // The common starting point: OpenVPN over UDP, a kill switch that is not persistent and a
        // server chosen by name. Mode 1 is "on connection"; the tests switch to 0 for disabled and
        // 2 for persistent.
        settings.setWireguardUse(false);
        settings.setKillSwitch(1);
        settings.setLocation("manual");
        settings.setServerName("VPN01 - Stockholm");
        settings.setAddon(0);
        settings.setTcp(false);
        settings.setMtuDefault(true);
        settings.setConnectOnStartup(true);

        QarnProcess::Options options;
        // Without a delay the start-up "killqarn wireguard" line arrives soon enough for the
        // two-second wait below.
        options.killWireguardDelayMs = 0;
        // The factory keeps a raw pointer to the manager it hands to the engine, which lets a test
        // read the login it was given and push tunnel states. A later call overwrites the pointer,
        // so it stands for the newest manager.
        options.makeManager = [this](bool, const QString& user, const QString& pass) {
            manager = new FakeManager(user, pass);
            return manager;
        };
        engine = std::make_unique<QarnProcess>(settings, options);
        if (linkUp) {
            QTRY_VERIFY_WITH_TIMEOUT(proxy->isConnected(), 5000);
        }
        engine->connectToDaemonProxy(proxy.get());
        if (linkUp) {
            // The engine sends this one command on being joined to the proxy. It is answered here
            // so that a test begins with no daemon command outstanding.
            QTRY_COMPARE_WITH_TIMEOUT(lines(), QStringList{"killqarn wireguard"}, 2000);
            reply("killqarn", "FINISHED::status::0");
        }
        killSwitch = std::make_unique<FireWallController>(proxy.get(), &settings);
        // These keys are the names under which the app finds its peers in the QML context. Tests
        // take a peer away by setting the same name to null, as with "trayIcon", so a renamed key
        // would break both sides.
        objects.insert("clientSettings", &settings);
        objects.insert("userSettings", &userSettings);
        objects.insert("qarn", engine.get());
        objects.insert("killSwitch", killSwitch.get());
        objects.insert("statistic", &statistic);
        objects.insert("trayIcon", &tray);
        app = std::make_unique<QmlApp>(proxy.get(), objects, false);
        // Both objects are children of the app and exist only once it is built; the list model is
        // found by its object name as well as its type.
        api = app->findChild<NetworkApi*>();
        serverModel = app->findChild<DataCenterListModel*>("ServerListModel");
        bool notFound = false;
        // The answers go straight to the parsers, so no request is made. After this the account's
        // ports and the catalogue's servers are in place for a connect.
        QVERIFY(api->parseUserCredentialsReply(account(ipv6), notFound));
        QVERIFY(api->parseAllDataCenterServersReply(catalogue(), false));
        // Recording starts after the set-up, so words and actions hold nothing from the
        // construction. An action is stored as "word:data", which makes a connect without data
        // "connect:".
        QObject::connect(engine.get(), &QarnProcess::stateChanged, [this](const QString& w) { words << w; });
        QObject::connect(&tray, &TrayIcon::action,
                         [this](const QString& word, const QString& data) { actions << word + ":" + data; });
        // Drops the start-up exchange, so that counts and positions in lines() refer to what the
        // test itself caused.
        transport->commands.clear();
    }
    ~Rig()
    {
        // The widget goes first, while the app and the context objects its QML uses still exist.
        // The kill switch's state belongs to the process and not to the object, so it is reset
        // last or the next Rig would inherit it.
        delete app->quickWidget();
        app.reset();
        FireWallController::resetProcessState();
    }

    QStringList lines() const
    {
        QStringList result;
        for (const QString& command : transport->commands) {
            result << command.section(',', 1);
        }
        return result;
    }
    // The numbered line sent last that begins so.
    qint64 idOf(const QString& begin) const
    {
        // Searches from the newest command back, because a test may send several lines with the
        // same beginning and the answer is meant for the latest. Gives -1 when no line matches.
        for (int i = transport->commands.size() - 1; i >= 0; --i) {
            if (transport->commands.at(i).section(',', 1).startsWith(begin)) {
                return transport->commands.at(i).section(',', 0, 0).toLongLong();
            }
        }
        return -1;
    }
    // Delivers one daemon answer, for example "7,setdns::FINISHED::status::0". Without an id it
    // answers the command sent last, so at least one command must have been sent; once another
    // line has followed the one meant, the id has to be passed.
    void reply(const QString& name, const QString& payload, qint64 id = -1)
    {
        if (id < 0) {
            id = transport->commands.last().section(',', 0, 0).toLongLong();
        }
        QVERIFY(transport->deliver(QString("%1,%2::%3").arg(id).arg(name, payload).toUtf8().constData()));
    }
    // The DNS step's answer; then the continuation runs on the event loop.
    void finishDns(int status = 0)
    {
        // The beginning "setdns set " also fits the poller's "setdns set -c", so this must be
        // called before the poller is sent. After a disconnect pending() is already false and the
        // wait ends at once.
        const qint64 id = idOf("setdns set ");
        QVERIFY(id > 0);
        reply("setdns", QString("FINISHED::status::%1").arg(status), id);
        QTRY_VERIFY_WITH_TIMEOUT(!app->connectionStart()->pending(), 3000);
    }
    bool sent(const QString& begin) const
    {
        for (const QString& line : lines()) {
            if (line.startsWith(begin)) {
                return true;
            }
        }
        return false;
    }
    // Connects through the controller and brings the engine to Started.
    void connectStarted()
    {
        // Takes the full road: connect, DNS answer, start, daemon's STARTED. The poller line is
        // the last command by then, hence the explicit id of the start line. The commands are
        // cleared at the end, so later checks see only what follows the start.
        app->connectToVpn(true);
        finishDns();
        QVERIFY(sent("startqarn openvpn "));
        reply("openvpn", "STARTED::status::0", idOf("startqarn"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->nativeState(), QarnProcess::Started, 2000);
        transport->commands.clear();
    }
    QObject* dnsModel() const
    {
        // The model lives in the QML root object, so the tests change the same DNS entries that
        // the controller reads on a connect.
        return app->quickWidget()->rootObject()->property("dnsModel").value<QObject*>();
    }

    // The stored login, as the keychain gives it at start-up.
    void storeLogin(const QString& user, const QString& password)
    {
        // The login is stored as compact JSON and reaches the app through startProcessing(), so a
        // test must call this before it connects if it checks the user name and password.
        userSettings.setUser(QJsonDocument(QJsonObject{{"username", user}, {"password", password}})
                                 .toJson(QJsonDocument::Compact));
        app->startProcessing();
    }

    // Members are destroyed from the bottom up. The settings and the transport stand above the
    // proxy, engine and kill switch that point to them, so they outlive those users; keep that
    // order when adding a member.
    Settings settings;
    Qarn::UserSettings userSettings;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<QarnProcess> engine;
    std::unique_ptr<FireWallController> killSwitch;
    Qarn::Statistic statistic;
    TrayIcon tray;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    NetworkApi* api = nullptr;
    DataCenterListModel* serverModel = nullptr;
    // Null until the engine first asks the factory for a manager, and not deleted by the Rig. Use
    // it only after connectStarted() or a finished DNS step that led to a start.
    FakeManager* manager = nullptr;
    QStringList words;
    QStringList actions;
};

} // namespace

// Each test, and each data row, builds its own Rig, so no engine or kill switch state passes from
// one to the next. Only the temporary home is shared, from initTestCase to cleanupTestCase.
class TestConnect : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempXdgHome> m_home;

private slots:
    void initTestCase()
    {
        // The OpenVPN writer names the client's OpenVPN log, which needs the client log folder.
        m_home = std::make_unique<TempXdgHome>();
        // Runs after the temporary home is made, since the log folder is set up from the
        // environment that stands at this moment.
        QVERIFY(Debug::init());
    }
    void cleanupTestCase() { m_home.reset(); }

    // The main road: DNS first, the start with the controller's values, then the poller.
    void connectSendsDnsStartAndPollerInOrder_data()
    {
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<bool>("mtuDefault");
        QTest::addColumn<QString>("dnsLine");
        QTest::addColumn<QString>("dnsList");
        QTest::newRow("ipv4, default mtu") << false << true << kDnsSet << "10.1.1.1,10.1.1.2";
        // The second row changes two things at once: the account's IPv6 flag adds fd00::1 to both
        // the set and the poller's list, and the default MTU is switched off so that the stored
        // 1300 counts.
        QTest::newRow("ipv6 account, mtu 1300") << true << false << kDnsSet + ",fd00::1"
                                                << "10.1.1.1,10.1.1.2,fd00::1";
    }
    void connectSendsDnsStartAndPollerInOrder()
    {
        QFETCH(bool, ipv6);
        QFETCH(bool, mtuDefault);
        QFETCH(QString, dnsLine);
        QFETCH(QString, dnsList);
        Rig rig(true, ipv6);
        rig.settings.setMtuDefault(mtuDefault);
        // Stored in both rows. The first row expects no "tun-mtu" in the config all the same,
        // which shows that the default flag wins over the number.
        rig.settings.setMTU(1300);
        rig.storeLogin("qarn-user", "qarn-pass");
        LogCapture log;
        QSignalSpy ipv4(rig.app.get(), &QmlApp::ipv4Changed);
        rig.app->connectToVpn(true);
        QCOMPARE(rig.lines(), QStringList{dnsLine});
        // Nothing starts before the DNS step has finished.
        QTest::qWait(50);
        // The 50 ms let the event loop run, so a start that did not wait for the DNS answer would
        // show up as a second line.
        QCOMPARE(rig.lines().size(), 1);
        rig.finishDns();

        const QStringList lines = rig.lines();
        QVERIFY2(lines.size() == 3, qPrintable(lines.join("\n")));
        QVERIFY2(lines.at(1).startsWith("startqarn openvpn "), qPrintable(lines.at(1)));
        const QString key = rig.app->eventsKey();
        // The poller line carries the events key in clear text, which the daemon needs; the check
        // after it makes sure the same key stays out of the client's log.
        QCOMPARE(lines.at(2), QString("setdns set -c -n --key %1 --port 63345 --dns %2").arg(key, dnsList));
        QVERIFY2(!log.contains(key), "the events key reached the log");
        QVERIFY(log.contains("{QmlApp} Start connection to VPN : 127.0.10.1 (1194,1195)"));
        QVERIFY(log.contains("{QmlApp} DNS Servers : IPv4 = 10.1.1.1,10.1.1.2 : IPv6 = " +
                             QString(ipv6 ? "fd00::1" : "")));
        QVERIFY(!log.contains("ERROR: Cannot set DNS"));
        // The public address shown so far is out of date once a connect begins, so the last signal
        // must carry an empty string.
        QVERIFY(!ipv4.isEmpty() && ipv4.last().first().toString().isEmpty());

        // What the engine was given: the login, the server and ports, the MTU.
        QCOMPARE(rig.manager->username(), QString("qarn-user"));
        QCOMPARE(rig.manager->password(), QString("qarn-pass"));
        // The config path is the third field of the start line and may stand in quotes. Splitting
        // at spaces needs a path without a space in it.
        QFile config(lines.at(1).section(QLatin1Char(' '), 2, 2).remove(QLatin1Char('"')));
        QVERIFY2(config.open(QIODevice::ReadOnly), qPrintable(lines.at(1)));
        const QByteArray text = config.readAll();
        QVERIFY(text.contains("remote 127.0.10.1 1194\nremote 127.0.10.1 1195\n"));
        QCOMPARE(text.contains("tun-mtu"), !mtuDefault);
        // The daemon has not answered the start yet, so "prepare" is the only state word so far.
        QCOMPARE(rig.words, QStringList{"prepare"});
    }

    // The TCP flag the engine gets, whatever the setting says.
    void tcpFlag_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<int>("addon");
        QTest::addColumn<bool>("engineTcp");
        QTest::newRow("tcp chosen") << true << 0 << true;
        QTest::newRow("udp chosen") << false << 0 << false;
        // An add-on overrules the TCP setting: TCP chosen with add-on 1 must reach the engine as
        // false.
        QTest::newRow("tcp with an add-on") << true << 1 << false;
    }
    void tcpFlag()
    {
        QFETCH(bool, tcp);
        QFETCH(int, addon);
        QFETCH(bool, engineTcp);
        Rig rig;
        rig.settings.setTcp(tcp);
        rig.settings.setAddon(addon);
        rig.settings.setTmpLocation("se");
        // Preset to the opposite of the expected value, so the test passes only if the connect
        // really writes the property.
        rig.engine->setProperty("tcp", !engineTcp);
        rig.app->connectToVpn(true);
        rig.finishDns();
        QCOMPARE(rig.engine->property("tcp").toBool(), engineTcp);
    }

    // The system's DNS is saved only before a fresh connect with a kill switch that is not
    // persistent; a save with the tunnel's DNS in place would make it the "original".
    void saveFlag_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("afterReconnection");
        QTest::addColumn<bool>("save");
        QTest::newRow("fresh connect") << false << false << true;
        QTest::newRow("after a reconnection") << false << true << false;
        QTest::newRow("persistent kill switch") << true << false << false;
        QTest::newRow("persistent, after a reconnection") << true << true << false;
    }
    void saveFlag()
    {
        QFETCH(bool, persistent);
        QFETCH(bool, afterReconnection);
        QFETCH(bool, save);
        Rig rig;
        rig.settings.setKillSwitch(persistent ? 2 : 1);
        if (afterReconnection) {
            // Makes a reconnection: up to Started, a disconnect that marks it, then a forced stop
            // that brings the engine to Stopped without a daemon answer. The mark has to be set
            // before Stopped arrives, because that is when the restore is decided.
            rig.connectStarted();
            rig.app->disconnectFromVpn(true);
            rig.engine->onKillSwitchStopForced();
            QCOMPARE(rig.engine->nativeState(), QarnProcess::Stopped);
            QVERIFY(!rig.sent("setdns restore")); // the tunnel's DNS stays for the reconnect
            rig.transport->commands.clear();
        }
        rig.app->connectToVpn(false);
        QCOMPARE(rig.lines().size(), 1);
        QCOMPARE(rig.lines().first().contains("--save"), save);
        rig.finishDns();
        // The flag was taken: the next connect saves again unless the kill switch is persistent.
        rig.engine->onKillSwitchStopForced();
        QCOMPARE(rig.sent("setdns restore"), !persistent);
        if (!persistent) {
            // Answers the restore, so that the next connect begins with no DNS command
            // outstanding.
            rig.reply("setdns", "FINISHED::status::0", rig.idOf("setdns restore"));
        }
        rig.transport->commands.clear();
        rig.app->connectToVpn(false);
        QTRY_COMPARE_WITH_TIMEOUT(rig.lines().size(), 1, 2000);
        // The mark from the disconnect serves one connect. In the "after a reconnection" row the
        // first set had no --save, and this one has it again.
        QCOMPARE(rig.lines().first().contains("--save"), !persistent);
    }

    // The reconnection flag holds even when a peer is missing at the disconnect.
    void reconnectionFlagSetWithoutPeers()
    {
        Rig rig;
        // With the tray gone from the context the disconnect cannot do its full work. The mark
        // must be set regardless, or the next connect would save the tunnel's DNS as the system's
        // own.
        rig.app->quickWidget()->rootContext()->setContextProperty("trayIcon", nullptr);
        rig.app->disconnectFromVpn(true);
        rig.app->connectToVpn(false);
        QCOMPARE(rig.lines().size(), 1);
        QVERIFY(!rig.lines().first().contains("--save"));
    }

    // A failed DNS step still starts; an entry that is no address sends no set and no poller.
    void dnsStepFails_data()
    {
        QTest::addColumn<QVariant>("ipv4");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("dnsward failed") << QVariant(QStringList{"10.1.1.1", "10.1.1.2"}) << 1
                                        << QStringList{kDnsSet, "startqarn", "setdns set -c"};
        // The status -1 means that no set is sent and so there is nothing to answer. The entry
        // holds more than an address, and it must not reach a command line; the one expected line
        // is the start.
        QTest::newRow("entry that is no address")
            << QVariant(QStringList{"10.1.1.1 --script x"}) << -1 << QStringList{"startqarn"};
    }
    void dnsStepFails()
    {
        QFETCH(QVariant, ipv4);
        QFETCH(int, status);
        QFETCH(QStringList, expected);
        Rig rig;
        rig.dnsModel()->setProperty("ipv4", ipv4);
        LogCapture log;
        rig.app->connectToVpn(true);
        if (status >= 0) {
            rig.finishDns(status);
        }
        // Both rows log the same error, whether the daemon reported status 1 or the list was
        // refused before sending. The number of lines then tells them apart: three against one.
        QTRY_VERIFY_WITH_TIMEOUT(log.contains("ERROR: Cannot set DNS"), 3000);
        QTRY_COMPARE_WITH_TIMEOUT(rig.lines().size(), expected.size(), 3000);
        for (int i = 0; i < expected.size(); ++i) {
            QVERIFY2(rig.lines().at(i).startsWith(expected.at(i)), qPrintable(rig.lines().join('\n')));
        }
    }

    // A second connect while DNS is being set is ignored: one set, one start, one poller.
    void secondConnectWhileDnsPendingIsIgnored()
    {
        // Manual and automatic attempts are both tried while the first is pending. The 100 ms wait
        // after the DNS answer gives a second start time to appear, and the count of three rules
        // it out.
        Rig rig;
        LogCapture log;
        rig.app->connectToVpn(true);
        rig.app->connectToVpn(true);
        rig.app->connectToVpn(false);
        QCOMPARE(rig.lines(), QStringList{kDnsSet});
        QVERIFY(log.contains("{QmlApp} Connect to VPN ignored: the last attempt is still setting DNS"));
        rig.finishDns();
        QTest::qWait(100);
        QCOMPARE(rig.lines().size(), 3);
        QVERIFY(rig.lines().at(1).startsWith("startqarn"));
        QVERIFY(rig.lines().at(2).startsWith("setdns set -c"));
    }

    // A disconnect while DNS is being set: nothing starts; the DNS goes back as a Stopped would
    // give it back, queued behind the set.
    void disconnectWhileDnsPending_data()
    {
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("forReconnection");
        QTest::addColumn<bool>("restored");
        QTest::newRow("plain disconnect") << false << false << true;
        QTest::newRow("persistent kill switch") << true << false << false;
        QTest::newRow("for a reconnection") << false << true << false;
    }
    void disconnectWhileDnsPending()
    {
        QFETCH(bool, persistent);
        QFETCH(bool, forReconnection);
        QFETCH(bool, restored);
        Rig rig;
        rig.settings.setKillSwitch(persistent ? 2 : 1);
        rig.app->connectToVpn(true);
        rig.app->disconnectFromVpn(forReconnection);
        QVERIFY(!rig.app->connectionStart()->pending());
        // The daemon still answers the set that was under way. That late answer must not start the
        // engine; in the first row it only lets the restore go out.
        rig.finishDns();
        QTest::qWait(100);
        // Taken from what was sent and not from kDnsSet, because the persistent row sends its set
        // without --save.
        QStringList expected{rig.lines().first()};
        if (restored) {
            expected << "setdns restore";
            rig.reply("setdns", "FINISHED::status::0", rig.idOf("setdns restore"));
        }
        QCOMPARE(rig.lines(), expected);
        QCOMPARE(rig.engine->nativeState(), QarnProcess::Stopped);
        // The next connect is not held back by the abandoned one.
        rig.app->connectToVpn(true);
        QTRY_VERIFY_WITH_TIMEOUT(rig.lines().size() == expected.size() + 1, 3000);
        QVERIFY(rig.lines().last().startsWith("setdns set "));
    }

    // A refused start: with no tunnel and no Stopped to come the DNS goes back at once (unless
    // the kill switch is persistent); with a tunnel up or a Stopped on its way it stays.
    void refusedStart_data()
    {
        QTest::addColumn<State>("before");
        QTest::addColumn<bool>("persistent");
        QTest::addColumn<bool>("restored");
        QTest::newRow("refused into Error") << QarnProcess::Stopped << false << true;
        QTest::newRow("refused into Error, persistent") << QarnProcess::Stopped << true << false;
        QTest::newRow("tunnel started") << QarnProcess::Started << false << false;
        QTest::newRow("tunnel connected") << QarnProcess::Connected << false << false;
        QTest::newRow("disconnecting") << QarnProcess::Disconnecting << false << false;
    }
    void refusedStart()
    {
        QFETCH(State, before);
        QFETCH(bool, persistent);
        QFETCH(bool, restored);
        Rig rig;
        rig.settings.setKillSwitch(persistent ? 2 : 1);
        if (before != QarnProcess::Stopped) {
            rig.connectStarted();
            // Leads the engine on from Started: TunnelUp gives Connected, and a stop with
            // shutdownDone false leaves it in Disconnecting, because the manager does not report
            // the end of its shutdown.
            if (before != QarnProcess::Started) {
                rig.manager->setState(VpnManagerBase::TunnelUp);
            }
            if (before == QarnProcess::Disconnecting) {
                rig.manager->shutdownDone = false;
                QVERIFY(rig.engine->stop());
            }
            QCOMPARE(rig.engine->nativeState(), before);
        } else {
            // The address "not-an-ip" makes the engine refuse the start after the DNS step has
            // gone through, which is the one case here with no tunnel and no Stopped to follow.
            rig.settings.setServerName("VPN09 - Broken");
        }
        QSignalSpy finished(rig.app->connectionStart(), &ConnectionStart::finished);
        rig.app->connectToVpn(true);
        rig.finishDns();
        // The attempt must end exactly once and with false. Without a start there is no poller
        // either, since nothing would need watching.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(rig.sent("setdns set -c"), false);
        QCOMPARE(rig.sent("setdns restore"), restored);
        if (before == QarnProcess::Stopped) {
            QCOMPARE(rig.engine->nativeState(), QarnProcess::Error);
        }
    }

    // What a Stopped does: the kill switch mode again when persistent, else the DNS back unless
    // the stop was for a reconnection; a running retry shortened.
    void stoppedReactions_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("forReconnection");
        QTest::addColumn<QString>("expected");
        QTest::newRow("on connection") << 1 << false << "setdns restore";
        QTest::newRow("disabled") << 0 << false << "setdns restore";
        QTest::newRow("for a reconnection") << 1 << true << "";
        QTest::newRow("persistent") << 2 << false << "firewall";
        QTest::newRow("persistent, for a reconnection") << 2 << true << "firewall";
    }
    void stoppedReactions()
    {
        QFETCH(int, mode);
        QFETCH(bool, forReconnection);
        QFETCH(QString, expected);
        Rig rig;
        rig.settings.setKillSwitch(mode);
        rig.connectStarted();
        // Starts the retry cycle after the connect, since a manual connect ends a running cycle.
        // With tray and daemon link present the interval is the long one, 60000 ms.
        QMetaObject::invokeMethod(rig.app.get(), "onAutoConnectTimer");
        QCOMPARE(rig.app->autoConnectTimer()->interval(), 60000);
        rig.actions.clear();
        if (forReconnection) {
            // Holds the engine in Disconnecting, so that Stopped comes from the forced call
            // further down, after the commands are cleared. The other rows make no disconnect at
            // all: a plain one would end the cycle whose interval is checked at the end.
            rig.manager->shutdownDone = false;
            rig.app->disconnectFromVpn(true);
        }
        rig.transport->commands.clear();
        LogCapture log;
        rig.engine->onKillSwitchStopForced();
        QTest::qWait(50);
        const QStringList lines = rig.lines();
        QCOMPARE(lines.size(), expected.isEmpty() ? 0 : 1);
        if (!expected.isEmpty()) {
            QVERIFY2(lines.first().startsWith(expected), qPrintable(lines.first()));
        }
        QCOMPARE(log.contains("setdns restore"), expected == "setdns restore");
        QVERIFY(rig.app->autoConnectTimer()->isActive());
        // Stopped shortens the running retry from 60000 to 3000 ms and leaves it active, so the
        // next attempt comes soon.
        QCOMPARE(rig.app->autoConnectTimer()->interval(), 3000);
    }

    void disconnectForms()
    {
        Rig rig;
        rig.connectStarted();
        QVERIFY(rig.tray.connectAction()->isEnabled());
        // Without this the manager could finish its shutdown at once and the engine would pass
        // through Disconnecting before the state is checked.
        rig.manager->shutdownDone = false;
        rig.app->disconnectFromVpn(true);
        QCOMPARE(rig.engine->nativeState(), QarnProcess::Disconnecting);
        // No connect from the tray while the reconnect runs.
        QVERIFY(!rig.tray.connectAction()->isEnabled());
    }

    void forceDisconnect()
    {
        Rig rig;
        rig.app->forceDisconnectIfDaemonIsStopped(); // Stopped: nothing
        QCOMPARE(rig.words, QStringList());
        rig.connectStarted();
        rig.words.clear();
        rig.app->forceDisconnectIfDaemonIsStopped();
        QCOMPARE(rig.words, QStringList{"stopped"});

        // In a Rig without a daemon link only the app is told that the state is Connected; its
        // engine never left Stopped. The forced disconnect must then produce no state word.
        Rig down(false);
        QMetaObject::invokeMethod(down.app.get(), "onNativeStateChanged",
                                  Q_ARG(Qarnet::Qarn::QarnProcess::State, QarnProcess::Connected));
        down.app->forceDisconnectIfDaemonIsStopped();
        QCOMPARE(down.words, QStringList());
    }

    void publicAddresses()
    {
        Rig rig;
        QSignalSpy ipv4(rig.app.get(), &QmlApp::ipv4Changed);
        QSignalSpy ipv6(rig.app.get(), &QmlApp::ipv6Changed);
        emit rig.api->requestIpv4AddressFinished(true, "198.51.100.7", 200);
        QCOMPARE(rig.app->ipv4(), QString("198.51.100.7"));
        // A failed request clears the address even though one came with it, so the interface does
        // not show an address that was not confirmed.
        emit rig.api->requestIpv4AddressFinished(false, "198.51.100.8", 0);
        QCOMPARE(rig.app->ipv4(), QString());
        emit rig.api->requestIpv6AddressFinished(true, "2001:db8::7", 200);
        QCOMPARE(rig.app->ipv6(), QString("2001:db8::7"));
        emit rig.engine->ipV6Changed("2001:db8::8");
        QCOMPARE(rig.app->ipv6(), QString("2001:db8::8"));
        // Two changes each: IPv4 was set and then cleared, IPv6 was set from the network answer
        // and then replaced by the engine's own report.
        QCOMPARE(ipv4.size(), 2);
        QCOMPARE(ipv6.size(), 2);

        QSignalSpy devices(rig.app.get(), &QmlApp::allowedDevicesChanged);
        rig.app->onConnectedToVpn();
        // A completed connect passes on the device limit of 5 from the account answer.
        QCOMPARE(devices.size(), 1);
        QCOMPARE(devices.first().first().toInt(), 5);
        QCOMPARE(ipv4.last().first().toString(), QString());
    }

    // ---- Automatic connect ----

    // The start-up connect: at once when the pings are known, else from the first ping update,
    // which arms the cycle; each handler runs once per run.
    void startUpConnect()
    {
        Rig known;
        // One ping result before the model is ready is enough for the connect to be sent directly,
        // without arming the retry timer.
        known.serverModel->onPingFinished({"127.0.10.1:20"});
        emit known.serverModel->modelInitialized();
        QCOMPARE(known.actions, QStringList{"connect:"});
        QVERIFY(!known.app->autoConnectTimer()->isActive());
        emit known.serverModel->modelInitialized();
        QCOMPARE(known.actions.size(), 1);

        Rig waiting;
        emit waiting.serverModel->modelInitialized();
        QCOMPARE(waiting.actions, QStringList());
        LogCapture log;
        // The ping update does what the timer would do: it sends the connect and starts the
        // 60-second cycle. The second update must add nothing, or each new ping round would
        // connect again.
        emit waiting.serverModel->pingUpdated();
        QCOMPARE(waiting.actions, QStringList{"connect:"});
        QVERIFY(log.contains("{QmlApp} Auto Connect timeout"));
        QVERIFY(waiting.app->autoConnectTimer()->isActive());
        QCOMPARE(waiting.app->autoConnectTimer()->interval(), 60000);
        emit waiting.serverModel->pingUpdated();
        QCOMPARE(waiting.actions.size(), 1);

        // With connecting at start-up switched off, neither event sends a connect or arms the
        // timer.
        Rig off;
        off.settings.setConnectOnStartup(false);
        emit off.serverModel->modelInitialized();
        emit off.serverModel->pingUpdated();
        QCOMPARE(off.actions, QStringList());
        QVERIFY(!off.app->autoConnectTimer()->isActive());
    }

    // Without the tray icon or the daemon link nothing is sent and the retry is the short one.
    void gatingAndIntervals()
    {
        Rig noTray;
        noTray.app->quickWidget()->rootContext()->setContextProperty("trayIcon", nullptr);
        QMetaObject::invokeMethod(noTray.app.get(), "onAutoConnectTimer");
        QCOMPARE(noTray.actions, QStringList());
        // When the connect could not be sent the next try comes after 5000 ms, not after the 60000
        // ms that follow a sent one.
        QCOMPARE(noTray.app->autoConnectTimer()->interval(), 5000);

        Rig noLink(false);
        QMetaObject::invokeMethod(noLink.app.get(), "onAutoConnectTimer");
        noLink.app->sendConnectSignal();
        QCOMPARE(noLink.actions, QStringList());
        QCOMPARE(noLink.app->autoConnectTimer()->interval(), 5000);
    }

    // What ends the cycle: a manual connect, a plain disconnect, a completed connect; an
    // automatic connect and a disconnect for a reconnection do not.
    void cycleStops_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<bool>("running");
        QTest::newRow("manual connect") << "manual" << false;
        QTest::newRow("automatic connect") << "automatic" << true;
        QTest::newRow("plain disconnect") << "disconnect" << false;
        QTest::newRow("disconnect for a reconnection") << "reconnect" << true;
        QTest::newRow("connected") << "connected" << false;
    }
    void cycleStops()
    {
        QFETCH(QString, event);
        QFETCH(bool, running);
        Rig rig;
        // Starts the cycle before each event, so every row begins with an active timer and a
        // "false" result means that the event stopped it.
        QMetaObject::invokeMethod(rig.app.get(), "onAutoConnectTimer");
        QVERIFY(rig.app->autoConnectTimer()->isActive());
        if (event == "manual") {
            rig.app->connectToVpn(true);
        } else if (event == "automatic") {
            rig.app->connectToVpn(false);
        } else if (event == "disconnect") {
            rig.app->disconnectFromVpn(false);
        } else if (event == "reconnect") {
            rig.app->disconnectFromVpn(true);
        } else {
            rig.app->onConnectedToVpn();
        }
        QCOMPARE(rig.app->autoConnectTimer()->isActive(), running);
    }

    // Keys missing: only the pending flag; a successful registration answer connects once,
    // 100 ms later on a precise timer; a failed one never.
    void connectAfterKeyRegistration()
    {
        Rig rig;
        rig.settings.setWireguardUse(true);
        QVERIFY(!rig.engine->readyConnect());
        LogCapture log;
        // Nothing goes to the tray without keys, but the wish to connect is remembered until a
        // registration succeeds.
        rig.app->sendConnectSignal();
        QVERIFY(log.contains("Cannot connect due to absent WireGuard keys"));
        QCOMPARE(rig.actions, QStringList());

        QSignalSpy keyInfo(rig.app.get(), &QmlApp::setKeyInfo);
        // A failed answer is passed on with its code and the device limit, and leaves the
        // remembered wish in place: the successful answer later in this test still connects
        // without a new request.
        emit rig.api->requestWireguardKeyAddFinished(false, 10004, "pub", "", "");
        QCOMPARE(keyInfo.size(), 1);
        QCOMPARE(keyInfo.first().at(1).toInt(), 10004);
        QCOMPARE(keyInfo.first().at(5).toInt(), 5);
        QVERIFY(!rig.app->keysConnectTimer()->isActive());

        // The keys are ready by the time the answer arrives.
        rig.settings.setWireguardKeyPair("priv", "pub");
        // The engine must report ready before the success signal, since the delayed connect needs
        // keys to go through.
        rig.engine->onPrepareWireguard({"pub"});
        QVERIFY(rig.engine->readyConnect());
        emit rig.api->requestWireguardKeyAddFinished(true, 200, "pub", "10.66.0.10/32", "");
        QCOMPARE(rig.actions, QStringList());
        QVERIFY(rig.app->keysConnectTimer()->isActive());
        QCOMPARE(rig.app->keysConnectTimer()->interval(), 100);
        QCOMPARE(rig.app->keysConnectTimer()->timerType(), Qt::PreciseTimer);
        QTRY_COMPARE_WITH_TIMEOUT(rig.actions, QStringList{"connect:"}, 2000);
        QVERIFY(log.contains("Connect on keys registration"));
        // The flag was taken: a second answer connects no more.
        emit rig.api->requestWireguardKeyAddFinished(true, 200, "pub", "10.66.0.10/32", "");
        QVERIFY(!rig.app->keysConnectTimer()->isActive());
        // Twice the timer's 100 ms, so a second connect would have been sent by now.
        QTest::qWait(200);
        QCOMPARE(rig.actions.size(), 1);
    }

    // A retry asks for the keys again; the first ping results end the held-back connect.
    void keysRetryAndPingGate()
    {
        Rig rig;
        QSignalSpy prepare(rig.app.get(), &QmlApp::prepareWireguard);
        rig.app->vpnInfoRetry();
        QCOMPARE(prepare.size(), 1);
        // The empty list means that no existing key is named in the request.
        QCOMPARE(prepare.first().first().toStringList(), QStringList());

        QSignalSpy delayed(rig.app.get(), &QmlApp::delayedConnectionChanged);
        // Starts as true, so connecting is held back until the first ping results; pingReady
        // clears it and signals the change once.
        QVERIFY(rig.app->delayedConnection());
        QMetaObject::invokeMethod(rig.app.get(), "pingReady");
        QVERIFY(!rig.app->delayedConnection());
        QCOMPARE(delayed.size(), 1);
    }

    // ---- Elapsed-time counter ----

    void counterText_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "00:00:00";
        QTest::newRow("59") << qint64(59) << "00:00:59";
        QTest::newRow("one hour") << qint64(3600) << "01:00:00";
        QTest::newRow("a day less a second") << qint64(86399) << "23:59:59";
        QTest::newRow("one day") << qint64(86400) << "1 day(s) 00:00:00";
        // 90061 is 86400 + 3600 + 60 + 1, one of each unit, so a swapped or lost unit shows. The
        // day part appears from 86400 seconds on and has no leading zero.
        QTest::newRow("90061") << qint64(90061) << "1 day(s) 01:01:01";
        QTest::newRow("ten days") << qint64(864000 + 61) << "10 day(s) 00:01:01";
    }
    void counterText()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(QmlApp::counterText(seconds), text);
    }

    void counterHints_data()
    {
        QTest::addColumn<bool>("manually");
        QTest::addColumn<bool>("minSec");
        QTest::addColumn<QString>("first");
        QTest::addColumn<bool>("hints");
        // Hints need both conditions, a manual connect and the short format. The flag for the
        // short format shapes only the first text; later values are in hours, minutes and seconds
        // in all rows.
        QTest::newRow("manual, mm:ss") << true << true << "00:00" << true;
        QTest::newRow("automatic, mm:ss") << false << true << "00:00" << false;
        QTest::newRow("manual, hh:mm:ss") << true << false << "00:00:00" << false;
    }
    void counterHints()
    {
        QFETCH(bool, manually);
        QFETCH(bool, minSec);
        QFETCH(QString, first);
        QFETCH(bool, hints);
        Rig rig;
        QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        // The clock reads the local variable by reference, so a new value moves the time at once
        // and 90 seconds pass without waiting.
        rig.app->setClock([&now] { return now; });
        rig.app->connectToVpn(manually);
        QSignalSpy values(rig.app.get(), &QmlApp::counterTimerChanged);
        QSignalSpy longer(rig.app.get(), &QmlApp::counterTimerTakeLonger);
        rig.app->startCounterTimer(minSec);
        QCOMPARE(values.first().first().toString(), first);

        QList<QVariant> given;
        // No event loop runs in this loop, so the hints come from reading the property. The eight
        // reads lie on both sides of 30 and 50 seconds, and 31 and 40 or 51, 52 and 90 must not
        // repeat a hint: first false, then true, once each.
        for (int s : {1, 30, 31, 40, 50, 51, 52, 90}) {
            now = QDateTime::fromSecsSinceEpoch(1700000000 + s, Qt::UTC);
            QCOMPARE(rig.app->counterTimer(), QmlApp::counterText(s));
        }
        for (const QList<QVariant>& hint : longer) {
            given << hint.first();
        }
        const QList<QVariant> expected = hints ? QList<QVariant>{false, true} : QList<QVariant>();
        QCOMPARE(given, expected);
        // The ticker reads the same property.
        QVERIFY(values.wait(1000));
        QCOMPARE(values.last().first().toString(), QString("00:01:30"));

        rig.app->stopCounterTimer();
        QCOMPARE(values.last().first().toString(), QString());
    }

    void counterEmptyWhileReconnecting()
    {
        Rig rig;
        QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
        rig.app->setClock([&now] { return now; });
        rig.app->startCounterTimer(false);
        now = now.addSecs(5);
        QCOMPARE(rig.app->counterTimer(), QString("00:00:05"));
        QSignalSpy values(rig.app.get(), &QmlApp::counterTimerChanged);
        rig.connectStarted();
        // The tunnel is brought up before it is lost, because Reconnecting is meant as a break in
        // a working connection. The counter then gives an empty text instead of time running on
        // from the old start.
        rig.manager->setState(VpnManagerBase::TunnelUp);
        rig.manager->setState(VpnManagerBase::TunnelReconnecting);
        QCOMPARE(rig.engine->nativeState(), QarnProcess::Reconnecting);
        QCOMPARE(rig.app->counterTimer(), QString());
        QCOMPARE(values.last().first().toString(), QString()); // the counter was stopped
    }
};

// The tray menu and the quick widget need a QApplication, which QTEST_MAIN creates when the
// widgets module is in use. The moc file is included below because the test class with its
// Q_OBJECT is declared in a source file.
QTEST_MAIN(TestConnect)
#include "test_connect.moc"
