// The QML controller: its registrations and context, the events key, the peers looked up by name,
// the server choice over a small catalogue and the DNS reads from the root document.
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;

namespace {

// Builds one server entry for the catalogue. The public key is the name plus "-key", so a test can
// predict it from the name alone: "VPN20 - New York" gives "VPN20 - New York-key". The two
// multihop ports are the same for every server, so a test that reads 1301 or 1401 learns which
// kind of port was taken, not which server it came from.
QJsonObject server(const QString& name, const QString& ip, int load)
{
    return QJsonObject{{"name", name},
                       {"ip", ip},
                       {"load", load},
                       {"online", true},
                       {"public_key", name + "-key"},
                       {"wireguard_ports", QJsonArray{51820}},
                       {"multihop_openvpn_port", 1301},
                       {"multihop_wireguard_port", 1401}};
}

// Wraps servers into one centre. The centre is pinged at its first server's address, so the list
// must hold at least one server, and the order of servers decides which address pingsOf() has to
// name.
QJsonObject centre(const QString& code, const QString& country, const QString& city, const QString& slug,
                   const QJsonArray& servers)
{
    return QJsonObject{{"country", code},
                       {"country_name", country},
                       {"city", city},
                       {"slug", slug},
                       {"ping_address", servers.first().toObject().value("ip")},
                       {"servers", servers}};
}

// Three centres; in each the second server has the lower load in Stockholm only.
QByteArray catalogue()
{
    const QJsonArray centres{
        centre(
            "SE", "Sweden", "Stockholm", "se-sto",
            {server("VPN01 - Stockholm", "127.0.10.1", 30), server("VPN02 - Stockholm", "127.0.10.2", 10)}),
        centre(
            "DE", "Germany", "Frankfurt", "de-fra",
            {server("VPN10 - Frankfurt", "127.0.20.1", 20), server("VPN11 - Frankfurt", "127.0.20.2", 50)}),
        centre("US", "USA", "New York", "us-nyc",
               {server("VPN20 - New York", "127.0.30.1", 5), server("VPN21 - New York", "127.0.30.2", 15)}),
    };
    return QJsonDocument(QJsonObject{{"success", true}, {"datacenters", centres}}).toJson();
}

// Builds the account reply. The port lists do not overlap, so portsAndProtocol() can tell where a
// result came from: 1194 and 1195 are the account's own ports, 1500 belongs to the public-ipv4
// add-on.
QByteArray account(bool admin)
{
    return QJsonDocument(
               QJsonObject{{"success", true},
                           {"user", QJsonObject{{"admin", admin},
                                                {"ports", QJsonArray{1194, 1195}},
                                                {"addons",
                                                 QJsonObject{{"public-ipv4",
                                                              QJsonObject{{"active", true},
                                                                          {"ports", QJsonArray{1500}}}}}}}}})
        .toJson();
}

// A ping row: -1 leaves the address unmeasured.
QStringList pingsOf(const QList<int>& ms)
{
    // These are the ping addresses of the three centres in catalogue order, so index 0 is
    // Stockholm, 1 Frankfurt and 2 New York. The caller may pass at most three values; a fourth
    // measured one would index past this list.
    const QStringList addresses{"127.0.10.1", "127.0.20.1", "127.0.30.1"};
    QStringList rows;
    for (int i = 0; i < ms.size(); ++i) {
        if (ms.at(i) >= 0) {
            rows << QStringLiteral("%1:%2").arg(addresses.at(i)).arg(ms.at(i));
        }
    }
    return rows;
}

// Flattens a variant list for comparison. toInt() also converts strings and other numbers, so a
// caller that cares about the element type has to check it before using this.
QList<int> intsOf(const QVariant& value)
{
    QList<int> result;
    for (const QVariant& item : value.toList()) {
        result << item.toInt();
    }
    return result;
}

// The controller with a stand-in daemon link, real settings in a private home, and the hash.
struct Rig
{
    // With withSettings false the Settings object still exists but is left out of the hash, so the
    // controller finds no "clientSettings" peer. webSock goes straight to the controller's
    // constructor.
    explicit Rig(bool withSettings = true, bool webSock = false)
    {
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Settings>();
        // WireGuard overrides the protocol name whatever else is set, so it is turned off here to
        // let tests see "UDP" and "TCP".
        settings->setWireguardUse(false);
        if (withSettings) {
            objects.insert("clientSettings", settings.get());
        }
        app = std::make_unique<QmlApp>(proxy.get(), objects, webSock);
        // Both pointers refer to children of the controller. They are not owned here and die with
        // app.
        api = app->findChild<NetworkApi*>();
        // The controller has more than one child of this type, so the object name is needed to get
        // the server list and not the "DataCenterListModel" one.
        serverModel = app->findChild<DataCenterListModel*>("ServerListModel");
    }

    // The destructor body runs before any member is destroyed, so the widget and its QML go first,
    // while the controller, the settings and the hash they may refer to are still alive.
    ~Rig() { delete app->quickWidget(); }

    // Feeds the account and then the catalogue straight into the parsers, without a network
    // request. A failing QVERIFY returns only from this function: the test is marked as failed,
    // but the caller carries on with whatever was loaded.
    void load(bool admin = false)
    {
        bool notFound = false;
        QVERIFY(api->parseUserCredentialsReply(account(admin), notFound));
        QVERIFY(api->parseAllDataCenterServersReply(catalogue(), false));
    }

    QStringList linesSent() const { return transport->commands; }

    // Member order matters. The home comes first, so the private folders exist before the
    // constructor body creates Settings, and it is destroyed last. In reverse order the controller
    // goes before the settings and the proxy it was given as raw pointers.
    TempXdgHome home;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Settings> settings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    NetworkApi* api = nullptr;
    DataCenterListModel* serverModel = nullptr;
};

} // namespace

// QtTest runs the private slots in the order they are declared, and a slot with a "_data" twin
// runs once for each row of its table. Apart from the first, the tests build their own Rig, so
// settings written by one test or row do not reach the next.
class TestQmlApp : public QObject
{
    Q_OBJECT

private slots:
    // Runs a small QML document inside the controller's own engine and reads the findings back as
    // properties of the created object. That checks the registered types and the context names as
    // QML really sees them.
    void qmlSeesTheModuleAndEveryHashKey()
    {
        TempXdgHome home;
        auto transport = std::make_shared<StandInTransport>();
        Utils::DaemonProxyIPC proxy(transport, nullptr);
        Settings settings;
        QList<std::shared_ptr<QObject>> plain;
        QHash<QString, QObject*> objects;
        const QStringList keys{"qarn",     "killSwitch", "traceroute", "application",
                               "trayIcon", "logs",       "statistic",  "userSettings"};
        // Bare objects are enough for these keys, because the document only asks whether a name is
        // defined and not null. "clientSettings" gets a real Settings object below.
        for (const QString& key : keys) {
            plain << std::make_shared<QObject>();
            objects.insert(key, plain.last().get());
        }
        objects.insert("clientSettings", &settings);
        QmlApp app(&proxy, objects, false);
        // Declared after the controller and the hash objects, so the widget is destroyed before
        // them.
        std::unique_ptr<QQuickWidget> widget(app.quickWidget());

        QQmlComponent component(widget->engine());
        // Creating Settings has to throw, and the message is kept for the check below, while
        // FpsText and QarnTypes have to be creatable. The thirteen names are the controller and
        // its three models plus the nine hash keys; a name that is undefined or null is collected
        // in missing.
        component.setData(R"(
            import QtQml
            import QARN 1.0
            QtObject {
                property bool connectedIsTwo: QarnTypes.Connected === 2
                property string settingsError
                property bool madeFps
                property bool madeTypes
                property var missing: []
                Component.onCompleted: {
                    try { Qt.createQmlObject("import QARN 1.0; Settings {}", this) }
                    catch (e) { settingsError = e.qmlErrors[0].message }
                    madeFps = Qt.createQmlObject("import QARN 1.0; FpsText {}", this) !== null
                    madeTypes = Qt.createQmlObject("import QARN 1.0; QarnTypes {}", this) !== null
                    const names = ["qmlApp", "dataCenterListModel", "serverListModel", "addonListModel",
                                   "qarn", "killSwitch", "traceroute", "application", "trayIcon", "logs",
                                   "statistic", "userSettings", "clientSettings"]
                    for (const name of names) {
                        if (eval("typeof " + name) === "undefined" || eval(name) === null)
                            missing.push(name)
                    }
                }
            })",
                          QUrl("qrc:/test.qml"));
        // The document must be created in the root context, since that is where the names it looks
        // up are set as context properties.
        std::unique_ptr<QObject> object(component.create(widget->rootContext()));
        QVERIFY2(object, qPrintable(component.errorString()));
        QVERIFY(object->property("connectedIsTwo").toBool());
        QVERIFY2(object->property("settingsError").toString().contains("Cannot create Settings in QML"),
                 qPrintable(object->property("settingsError").toString()));
        QVERIFY(object->property("madeFps").toBool());
        QVERIFY(object->property("madeTypes").toBool());
        // Comparing the whole list with an empty one makes a failure print the names that are
        // absent.
        QCOMPARE(object->property("missing").toStringList(), QStringList());
    }

    // Checks the key's form, that neighbouring keys differ and that each of the 62 letters and
    // digits turns up.
    void eventsKeyIsUniformOverTheAlphabet()
    {
        Rig rig;
        // The spy is attached after the controller is built, so the key made at start-up is not
        // counted and the total below is exactly the 1300 calls of the loop.
        QSignalSpy changed(rig.app.get(), &QmlApp::eventsKeyChanged);
        const QRegularExpression pattern("^[A-Za-z0-9]{16}$");
        QVERIFY(pattern.match(rig.app->eventsKey()).hasMatch());

        QSet<QChar> seen;
        QString previous = rig.app->eventsKey();
        // With 16 characters a key, a given character is expected about 335 times in 20,800 draws.
        // The chance that an even draw leaves one out is around e^-338, so the count of 62 below
        // does not fail by luck.
        for (int i = 0; i < 1300; ++i) { // 20,800 characters
            rig.app->generateEventsKey();
            const QString key = rig.app->eventsKey();
            QVERIFY2(pattern.match(key).hasMatch(), qPrintable(key));
            QVERIFY(key != previous);
            for (QChar c : key) {
                seen.insert(c);
            }
            previous = key;
        }
        QCOMPARE(seen.size(), 62);
        QCOMPARE(changed.size(), 1300);
        QCOMPARE(changed.last().at(0).toString(), rig.app->eventsKey());
    }

    void minimisedAndDaemonStateSignals()
    {
        Rig rig;
        QSignalSpy minimised(rig.app.get(), &QmlApp::minimizedStateChanged);
        // The state starts as false, so setting false again emits nothing, and of the two calls
        // with true only the first one does.
        rig.app->setMinimizedState(false);
        QCOMPARE(minimised.size(), 0);
        rig.app->setMinimizedState(true);
        rig.app->setMinimizedState(true);
        QCOMPARE(minimised.size(), 1);
        QVERIFY(rig.app->minimizedState());

        QStringList order;
        connect(rig.app.get(), &QmlApp::daemonStateChanged,
                [&](bool v) { order << QString("daemon %1").arg(v); });
        connect(rig.app.get(), &QmlApp::connectionPossibleChanged,
                [&](bool v) { order << QString("possible %1").arg(v); });
        // Unlike the minimised state, the daemon state is announced on every call, even when it
        // repeats. Three calls therefore give six entries, with the daemon signal ahead of the
        // connection signal each time.
        rig.app->setDaemonState(true);
        rig.app->setDaemonState(true);
        rig.app->setDaemonState(false);
        QCOMPARE(order,
                 (QStringList{"daemon 1", "possible 1", "daemon 1", "possible 1", "daemon 0", "possible 0"}));
        QVERIFY(!rig.app->connectionPossible());
    }

    void webSocketServerStartsOnlyWithTheFlag()
    {
        QElapsedTimer clock;
        // Started before the controllers exist, so the elapsed time covers their construction as
        // well as the delay. The spies are attached after construction, so a signal sent from
        // inside the constructor would be missed and the wait would time out.
        clock.start();
        Rig with(true, true);
        Rig without(true, false);
        QSignalSpy started(with.app.get(), &QmlApp::startWebSockServer);
        QSignalSpy never(without.app.get(), &QmlApp::startWebSockServer);
        QVERIFY(started.wait(4000));
        QVERIFY2(clock.elapsed() >= 1900, qPrintable(QString::number(clock.elapsed())));
        // Leaves time for a second start, or for one from the controller without the flag, to show
        // up before the counts are checked.
        QTest::qWait(300);
        QCOMPARE(started.size(), 1);
        QCOMPARE(never.size(), 0);
    }

    void withoutPeersNothingCrashesOrSends()
    {
        // No settings peer is registered, yet an administrator account and a full catalogue are
        // loaded. The refusals and placeholder texts below therefore come from the absent peer and
        // not from missing data.
        Rig rig(false);
        rig.load(true);
        QVERIFY(!rig.app->prepareServers());
        QVERIFY(!rig.app->_updateSelectedServer(true, false));
        QVERIFY(!rig.app->ports().isValid());
        QCOMPARE(rig.app->protocolName(), QString("Unknown"));
        QCOMPARE(rig.app->addonName(), QString("Unknown"));
        QCOMPARE(rig.app->serverName(), QString("<unknown>"));
        QCOMPARE(rig.app->selectedServerWireguardKey(), QString("<unknown>"));
        // Without a chosen server the flag falls back to the Swedish one instead of an empty
        // address.
        QCOMPARE(rig.app->countryFlagSource(), QString("qrc:/resources/flags/se.png"));
        rig.app->fixUserSettings();
        rig.app->checkAddonsSubscription();
        rig.app->resetAddon();
        QMetaObject::invokeMethod(rig.app.get(), "requestPing");
        rig.app->updateListViewModels();
        QMetaObject::invokeMethod(rig.app.get(), "onRequestAllDataCenterServersFinished", Q_ARG(bool, true),
                                  Q_ARG(int, 0));
        // Lets queued calls run first, so that a command sent late would still be caught.
        QTest::qWait(50);
        QCOMPARE(rig.linesSent(), QStringList());
    }

    void peersAreLookedUpAtEachCall()
    {
        Rig rig;
        QCOMPARE(rig.app->protocolName(), QString("UDP"));
        QQmlContext* context = rig.app->quickWidget()->rootContext();
        // The controller must not keep the pointer from its first lookup: clearing the context
        // property changes the answer at the very next call, and setting another object brings it
        // back.
        context->setContextProperty("clientSettings", nullptr);
        QCOMPARE(rig.app->protocolName(), QString("Unknown"));
        Settings other; // same store, another object
        other.setWireguardUse(true);
        context->setContextProperty("clientSettings", &other);
        QCOMPARE(rig.app->protocolName(), QString("WireGuard"));
        // An object of another type reads as absent.
        QObject stranger;
        context->setContextProperty("clientSettings", &stranger);
        QCOMPARE(rig.app->protocolName(), QString("Unknown"));
    }

    // Pings are given in catalogue order: Stockholm, Frankfurt, New York. The search walks the
    // centres in that order and then takes the server with the lowest load in the winner. The
    // alternative is the centre that was best before the winner displaced it, or the winner's
    // second server when no centre was displaced.
    void bestCentre_data()
    {
        QTest::addColumn<QList<int>>("pings");
        QTest::addColumn<bool>("alternative");
        QTest::addColumn<QString>("chosen");
        // Frankfurt's 25 beats Stockholm's 40, and New York's 30 does not beat 25. In Frankfurt
        // VPN10 wins with load 20 against 50. The next row's alternative is Stockholm, although
        // New York is faster, because Stockholm was the best until Frankfurt replaced it.
        QTest::newRow("40/25/30") << QList<int>{40, 25, 30} << false << "VPN10 - Frankfurt";
        QTest::newRow("40/25/30 alternative: the former best")
            << QList<int>{40, 25, 30} << true << "VPN02 - Stockholm";
        // Stockholm leads from the start and is never displaced, so the alternative in the next
        // row stays there and takes the server with the higher load, VPN01 with 30 after VPN02
        // with 10.
        QTest::newRow("25/40/30") << QList<int>{25, 40, 30} << false << "VPN02 - Stockholm";
        QTest::newRow("25/40/30 alternative: runner-up server")
            << QList<int>{25, 40, 30} << true << "VPN01 - Stockholm";
        // An equal ping does not displace the earlier centre, so it does not make that centre a
        // former best either: the alternative is again Stockholm's other server.
        QTest::newRow("tie keeps the earlier") << QList<int>{30, 30, 40} << false << "VPN02 - Stockholm";
        QTest::newRow("tie alternative: no second") << QList<int>{30, 30, 40} << true << "VPN01 - Stockholm";
        // Stockholm has no measurement and gives way to Frankfurt's 40, which gives way to New
        // York's 30. That makes Frankfurt the former best in the next row.
        QTest::newRow("unmeasured first ranks last") << QList<int>{-1, 40, 30} << false << "VPN20 - New York";
        QTest::newRow("unmeasured first, alternative")
            << QList<int>{-1, 40, 30} << true << "VPN10 - Frankfurt";
        QTest::newRow("unmeasured between") << QList<int>{50, -1, 30} << false << "VPN20 - New York";
        // 999999 is compared as an ordinary, very long time, and any measured time ranks ahead of
        // none.
        QTest::newRow("failed ping beats unmeasured")
            << QList<int>{-1, 999999, -1} << false << "VPN10 - Frankfurt";
        QTest::newRow("none measured: the first") << QList<int>{-1, -1, -1} << false << "VPN02 - Stockholm";
    }

    void bestCentre()
    {
        QFETCH(QList<int>, pings);
        QFETCH(bool, alternative);
        QFETCH(QString, chosen);
        Rig rig;
        rig.load();
        rig.serverModel->onPingFinished(pingsOf(pings));
        LogCapture log;
        QCOMPARE(rig.app->findBestServerInternal(rig.api->dataCenterList(), alternative).name(), chosen);
        // The search logs the centres with their pings, and an unmeasured centre is expected as
        // "-1ms", the same value the row passes in.
        const QString first =
            QStringLiteral("{QmlApp} Datacenter in Sweden: se-sto, 127.0.10.1, %1ms").arg(pings.first());
        QVERIFY2(log.contains(first), qPrintable(log.texts().join('\n')));
    }

    // No catalogue is loaded here. The search has to return an invalid server, and
    // prepareServers() has to report failure and leave the address at its placeholder.
    void emptyCatalogueStopsTheConnect()
    {
        Rig rig;
        LogCapture log;
        QVERIFY(!rig.app->findBestServerInternal(DataCenterList(), false).valid());
        QVERIFY(log.contains("{QmlApp} Critical, can't find datacenter with lowest ping"));
        QVERIFY(!rig.app->prepareServers());
        QVERIFY(log.contains("{QmlApp} Critical error, can't find selected server"));
        QCOMPARE(rig.app->selectedServerIp(), QString("<unknown>"));
    }

    // Which inputs choose which end depends on the add-on. For 0 and 1, location and serverName
    // choose the entry and the exit stays empty. For 2, multihop, they choose the exit, while
    // entryLocation and exitServerName, despite its name, choose the entry.
    void choiceByLocation_data()
    {
        QTest::addColumn<int>("addon");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("serverName");
        QTest::addColumn<QString>("entryLocation");
        QTest::addColumn<QString>("exitServerName");
        QTest::addColumn<QString>("tmpLocation");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("exit");
        // Pings 40/25/30: Frankfurt is the best of the whole catalogue.
        QTest::newRow("auto") << 0 << "auto"
                              << ""
                              << ""
                              << ""
                              << "" << true << "VPN10 - Frankfurt"
                              << "";
        QTest::newRow("empty counts as auto") << 0 << ""
                                              << ""
                                              << ""
                                              << ""
                                              << "" << true << "VPN10 - Frankfurt"
                                              << "";
        // The setting holds the country code in lower case and the catalogue has "US", so the
        // match must ignore case. New York wins with VPN20, whose load is 5 against 15.
        QTest::newRow("country") << 0 << "us"
                                 << ""
                                 << ""
                                 << ""
                                 << "" << true << "VPN20 - New York"
                                 << "";
        QTest::newRow("manual") << 0 << "manual"
                                << "VPN21 - New York"
                                << ""
                                << ""
                                << "" << true << "VPN21 - New York"
                                << "";
        // An unknown name fails outright; there is no fallback to the best server.
        QTest::newRow("manual, unknown name") << 0 << "manual"
                                              << "nope"
                                              << ""
                                              << ""
                                              << "" << false << ""
                                              << "";
        QTest::newRow("country without centres") << 0 << "fr"
                                                 << ""
                                                 << ""
                                                 << ""
                                                 << "" << false << ""
                                                 << "";
        // With this add-on an automatic location is replaced by tmpLocation, so the result is
        // Stockholm's VPN02 and not Frankfurt, the best of the whole catalogue. In the next row a
        // manual choice ignores tmpLocation.
        QTest::newRow("public ipv4 auto takes tmpLocation") << 1 << "auto"
                                                            << ""
                                                            << ""
                                                            << ""
                                                            << "se" << true << "VPN02 - Stockholm"
                                                            << "";
        QTest::newRow("public ipv4 manual") << 1 << "manual"
                                            << "VPN20 - New York"
                                            << ""
                                            << ""
                                            << "se" << true << "VPN20 - New York"
                                            << "";
        QTest::newRow("multihop swaps the entry inputs") << 2 << "us"
                                                         << ""
                                                         << "se"
                                                         << ""
                                                         << "" << true << "VPN02 - Stockholm"
                                                         << "VPN20 - New York";
        // Both ends may lie in the same centre; only an identical server counts as a clash.
        QTest::newRow("multihop manual entry, auto exit") << 2 << "auto"
                                                          << ""
                                                          << "manual"
                                                          << "VPN11 - Frankfurt"
                                                          << "" << true << "VPN11 - Frankfurt"
                                                          << "VPN10 - Frankfurt";
        // Both ends first come out as VPN02, the less loaded server in Stockholm. The exit keeps
        // it and the entry is searched again as the alternative, which gives VPN01.
        QTest::newRow("multihop equal: entry chosen again") << 2 << "se"
                                                            << ""
                                                            << "se"
                                                            << ""
                                                            << "" << true << "VPN01 - Stockholm"
                                                            << "VPN02 - Stockholm";
        // A server named by hand has no alternative, so choosing again returns the same one. Both
        // ends stay VPN20 and the call still succeeds.
        QTest::newRow("multihop equal, manual: exit chosen again") << 2 << "manual"
                                                                   << "VPN20 - New York"
                                                                   << "manual"
                                                                   << "VPN20 - New York"
                                                                   << "" << true << "VPN20 - New York"
                                                                   << "VPN20 - New York";
    }

    void choiceByLocation()
    {
        QFETCH(int, addon);
        QFETCH(QString, location);
        QFETCH(QString, serverName);
        QFETCH(QString, entryLocation);
        QFETCH(QString, exitServerName);
        QFETCH(QString, tmpLocation);
        QFETCH(bool, ok);
        QFETCH(QString, entry);
        QFETCH(QString, exit);
        Rig rig;
        rig.load();
        rig.serverModel->onPingFinished(pingsOf({40, 25, 30}));
        rig.settings->setAddon(addon);
        rig.settings->setLocation(location);
        rig.settings->setServerName(serverName);
        rig.settings->setmultihopEntryLocation(entryLocation);
        rig.settings->setExitServerName(exitServerName);
        rig.settings->setTmpLocation(tmpLocation);

        // The entry and exit servers are chosen by this call, so it has to come after all the
        // settings and before the reads below.
        QCOMPARE(rig.app->prepareServers(), ok);
        QCOMPARE(rig.app->entryServer().name(), entry);
        QCOMPARE(rig.app->exitServer().name(), exit);
        QCOMPARE(rig.app->entryServerName(), entry.isEmpty() ? QString("<unknown>") : entry);
        // The server shown to the user is the exit under multihop and the entry otherwise. An
        // empty expected name stands for an invalid server, which is shown as "<unknown>".
        const QString shown = addon == 2 ? exit : entry;
        QCOMPARE(rig.app->serverName(), shown.isEmpty() ? QString("<unknown>") : shown);
    }

    void shownFlagAndKeys()
    {
        Rig rig;
        rig.load();
        rig.settings->setLocation("manual");
        rig.settings->setServerName("VPN20 - New York");
        QVERIFY(rig.app->prepareServers());
        QCOMPARE(rig.app->countryFlagSource(), QString("qrc:/resources/flags/us.png"));
        QCOMPARE(rig.app->selectedServerIp(), QString("127.0.30.1"));
        QCOMPARE(rig.app->selectedServerWireguardKey(), QString("VPN20 - New York-key"));

        // The entry moves to Frankfurt while the exit stays in New York, so a flag that is still
        // "us" shows that it follows the exit. The WireGuard port changes from the server's
        // ordinary list to its multihop port, 1401.
        rig.settings->setAddon(2);
        rig.settings->setmultihopEntryLocation("manual");
        rig.settings->setExitServerName("VPN10 - Frankfurt");
        QVERIFY(rig.app->prepareServers());
        QCOMPARE(rig.app->countryFlagSource(), QString("qrc:/resources/flags/us.png"));
        QCOMPARE(rig.app->selectedServerWireguardPorts(), QList<int>{1401});
        QCOMPARE(rig.app->addonName(), QString("Multihop"));
    }

    // Ports come from the account for UDP, are 443 for TCP, 1500 from the public IPv4 add-on and
    // 1301 from the server for multihop. Both add-ons report UDP even when TCP is set. An
    // administrator on an administrators' server gets 1194 in every case.
    void portsAndProtocol_data()
    {
        QTest::addColumn<int>("addon");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("adminServer");
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("protocol");
        QTest::newRow("udp") << 0 << false << false << false << QList<int>{1194, 1195} << "UDP";
        QTest::newRow("tcp") << 0 << true << false << false << QList<int>{443} << "TCP";
        QTest::newRow("public ipv4, tcp") << 1 << true << false << false << QList<int>{1500} << "UDP";
        QTest::newRow("multihop, tcp") << 2 << true << false << false << QList<int>{1301} << "UDP";
        QTest::newRow("admin on a common server") << 0 << true << true << false << QList<int>{443} << "TCP";
        // The single port 1194 needs both conditions: an administrator account and an
        // administrators' server. This row and the one before it each meet just one of them and
        // get the usual ports.
        QTest::newRow("admin server, no admin")
            << 0 << false << false << true << QList<int>{1194, 1195} << "UDP";
        // Only the port is overridden for administrators; the protocol name still follows the TCP
        // setting.
        QTest::newRow("admin on admin server, tcp") << 0 << true << true << true << QList<int>{1194} << "TCP";
        QTest::newRow("admin on admin server, ipv4")
            << 1 << false << true << true << QList<int>{1194} << "UDP";
        QTest::newRow("admin on admin server, multihop")
            << 2 << true << true << true << QList<int>{1194} << "UDP";
    }

    void portsAndProtocol()
    {
        QFETCH(int, addon);
        QFETCH(bool, tcp);
        QFETCH(bool, admin);
        QFETCH(bool, adminServer);
        QFETCH(QList<int>, ports);
        QFETCH(QString, protocol);
        Rig rig;
        rig.load(admin);
        rig.api->addDevServers(); // the administrators-only centres
        const QString entry = adminServer ? "DEV02 - Test item" : "VPN01 - Stockholm";
        rig.settings->setAddon(addon);
        rig.settings->setTcp(tcp);
        rig.settings->setLocation("manual");
        // Under multihop the entry is taken from exitServerName, so serverName has to name a
        // different server as the exit. In the other modes serverName is the entry itself and
        // exitServerName has no effect.
        rig.settings->setServerName(addon == 2 ? "VPN20 - New York" : entry);
        rig.settings->setmultihopEntryLocation("manual");
        rig.settings->setExitServerName(entry);
        QVERIFY(rig.app->prepareServers());
        QCOMPARE(rig.app->entryServer().name(), entry);

        const QVariant value = rig.app->ports();
        QCOMPARE(value.typeId(), int(QMetaType::QVariantList));
        // The element types are checked before intsOf(), whose conversion would hide a string or a
        // double in the list.
        for (const QVariant& item : value.toList()) {
            QCOMPARE(item.typeId(), int(QMetaType::Int));
        }
        QCOMPARE(intsOf(value), ports);
        QCOMPARE(rig.app->protocolName(), protocol);
        // Takes effect without another prepareServers(), since the name is worked out from the
        // settings at each call.
        rig.settings->setWireguardUse(true);
        QCOMPARE(rig.app->protocolName(), QString("WireGuard"));
    }

    void fixUserSettingsDropsAGoneCountry()
    {
        Rig rig;
        rig.load();
        rig.settings->setLocation("se");
        rig.app->fixUserSettings();
        QCOMPARE(rig.settings->location(), QString("se"));

        LogCapture log;
        // No centre in the catalogue has this code, so the location is emptied, and an empty
        // location counts as "auto" when servers are chosen.
        rig.settings->setLocation("fr");
        rig.app->fixUserSettings();
        QCOMPARE(rig.settings->location(), QString());
        QVERIFY(log.contains("{QmlApp} The country code 'fr' does not exists, removing from list"));
    }

    void modelsRebuildOnlyWhenFlagged()
    {
        Rig rig;
        auto* locations = rig.app->findChild<DataCenterListModel*>("DataCenterListModel");
        bool notFound = false;
        // Parsing directly bypasses the handler that raises the rebuild flag, so the catalogue is
        // present while the models still count as current.
        QVERIFY(rig.api->parseAllDataCenterServersReply(catalogue(), false));
        // This code serves as a probe: it is cleared only when updateListViewModels() really does
        // its work, so the location shows whether a rebuild ran.
        rig.settings->setLocation("fr");

        rig.app->updateListViewModels(); // no flag: nothing
        QCOMPARE(rig.settings->location(), QString("fr"));
        QCOMPARE(locations->count(), 1); // the "Updating..." row

        // A catalogue before a valid account only raises the flag.
        QMetaObject::invokeMethod(rig.app.get(), "onRequestAllDataCenterServersFinished", Q_ARG(bool, true),
                                  Q_ARG(int, 0));
        QCOMPARE(locations->count(), 1);
        // The account arrives after the catalogue. The flag raised earlier is still set, so the
        // next update rebuilds both models and clears the stale country.
        QVERIFY(rig.api->parseUserCredentialsReply(account(false), notFound));
        rig.app->updateListViewModels();
        QCOMPARE(rig.settings->location(), QString());
        QVERIFY(locations->count() > 1);
        QVERIFY(rig.serverModel->count() > 1);
    }

    void addonChecks_data()
    {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<int>("selected");
        QTest::addColumn<int>("kept");
        QTest::addColumn<bool>("reset");
        const QByteArray both = R"({"success": true, "user": {"ports": [1194], "addons": {
            "public-ipv4": {"active": true}, "multihop": {"active": false}}}})";
        const QByteArray none = R"({"success": true, "user": {"ports": [1194]}})";
        QTest::newRow("active public ipv4 kept") << both << 1 << 1 << false;
        QTest::newRow("inactive multihop reset") << both << 2 << 0 << true;
        QTest::newRow("no add-on kept") << both << 0 << 0 << false;
        QTest::newRow("account without add-ons") << none << 1 << 0 << true;
        // An account without an "addons" object is reset even when no add-on is chosen, so the
        // name signal is sent although the value stays 0. With an "addons" object, as two rows
        // above, choosing none sends nothing.
        QTest::newRow("account without add-ons, none chosen") << none << 0 << 0 << true;
    }

    void addonChecks()
    {
        QFETCH(QByteArray, user);
        QFETCH(int, selected);
        QFETCH(int, kept);
        QFETCH(bool, reset);
        Rig rig;
        bool notFound = false;
        QVERIFY(rig.api->parseUserCredentialsReply(user, notFound));
        rig.settings->setAddon(selected);
        // Attached after the add-on is set, so that only a signal from the check itself is
        // counted.
        QSignalSpy named(rig.app.get(), &QmlApp::addonNameChanged);
        rig.app->checkAddonsSubscription();
        QCOMPARE(rig.settings->addon(), kept);
        QCOMPARE(named.size(), reset ? 1 : 0);
        if (reset) {
            QCOMPARE(named.first().at(0).toString(), QString("No add-on"));
        }
    }

    void dnsChoiceFromTheRootDocument()
    {
        Rig rig;
        QVERIFY(rig.app->quickWidget()->rootObject());
        QVERIFY(rig.app->dnsCustom());
        QVERIFY(!rig.app->dnsAdBlock());
        QVERIFY(!rig.app->dnsQarn());
        QCOMPARE(rig.app->dnsServersIPv4(), (QStringList{"10.1.1.1", "10.1.1.2"}));
        QCOMPARE(rig.app->dnsServersIPv6(), QStringList{"fd00::1"});

        // Removing the model from the root document must turn the answers into false and empty
        // lists at the next call, which shows that the DNS choice is read from the document each
        // time and not kept.
        rig.app->quickWidget()->rootObject()->setProperty("dnsModel", QVariant::fromValue<QObject*>(nullptr));
        QVERIFY(!rig.app->dnsCustom());
        QVERIFY(!rig.app->dnsQarn());
        QCOMPARE(rig.app->dnsServersIPv4(), QStringList());
        QCOMPARE(rig.app->dnsServersIPv6(), QStringList());
    }
};

// The controller's QQuickWidget needs a full widget application, which this macro creates when Qt
// Widgets is in use; a guiless main would not do.
QTEST_MAIN(TestQmlApp)
#include "test_qmlapp.moc"
