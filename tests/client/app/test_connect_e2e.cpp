// Connects through the controller as a user would, against every real component in a test bed of
// its own: the daemon in the client namespace with the whole bundle (openvpn, wgward, dnsward,
// the kill-switch rules), and the provider emulator there too, serving the test bed's server.
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "app/trayicon.h"
#include "daemonharness.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "support/logcapture.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "support/wireguardkeyhook.h"
#include "vpn/firewallcontroller.h"
#include "vpn/qarnprocess.h"
#include "vpn/statistic.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cstdio>
#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::Statistic;
using Qarnet::Qarn::UserSettings;
using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::DaemonProxyIPC;
using Qarnet::Utils::IPCLinux;
using QarnTest::DaemonHarness;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

namespace {

// The same name goes into the emulator's catalogue and into the settings as the manually chosen
// server. The two must stay equal, or the manual choice has no entry to match.
const QString kServerName = QStringLiteral("VPN01 - Test bed");

// A file that cannot be opened and an empty file both give an empty array. A caller that takes the
// content as a reference has to check for that, as initTestCase does with the original resolver
// file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// Makes real OpenVPN and WireGuard connects through QmlApp and judges them by the engine's state
// words, the client's resolver file and pings sent in the client namespace. initTestCase builds
// one set of objects, logs in and waits for the catalogue; the tests then share that set in the
// order they are declared. Each test ends with disconnectAndCheckNothingLeft, so the next one
// starts from a stopped engine and the original DNS. m_words is emptied before each connect and
// disconnect, because waitForWord also accepts a word that is already there.
class TestConnectE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<DaemonHarness> m_daemon;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<UserSettings> m_userSettings;
    // While this lives, the test's thread is in the client namespace. The keyring's first use and
    // the daemon's start have to come before it, and the emulator's start after it, since a child
    // process inherits the namespace of the thread that starts it.
    std::unique_ptr<NetnsScope> m_scope;
    std::unique_ptr<QProcess> m_emulator;
    std::unique_ptr<DaemonProxyIPC> m_link;
    std::unique_ptr<QarnProcess> m_engine;
    std::unique_ptr<FireWallController> m_killSwitch;
    std::unique_ptr<Statistic> m_statistic;
    std::unique_ptr<TrayIcon> m_tray;
    std::unique_ptr<QmlApp> m_app;
    // The engine's state words in order of arrival, appended by a stateChanged connection made in
    // initTestCase. The order matters: the tests compare the first three words as a list.
    QStringList m_words;
    // The resolver file's bytes from before the first connect, which each disconnect must bring
    // back.
    QByteArray m_originalResolvConf;
    QString m_hookLog;

    QString value(const char* key) const { return QString::fromStdString(m_testbed->value(key)); }
    QString resolvConf() const
    {
        return QString::fromStdString(m_testbed->clientResolvConf());
    }
    // Puts the state words seen so far before the daemon's log, so that a timeout shows how far
    // the connect got.
    QString failure() const { return m_words.join(", ") + "\n" + QString::fromStdString(m_daemon->log()); }
    // Only exit status 0 counts as true. The same call therefore serves for a ping that must
    // succeed and, negated, for a table or interface that must be gone.
    bool inClient(const QString& command) const { return m_testbed->runInClient(command.toStdString()) == 0; }
    // Polls in steps of 50 ms through qWait, which runs the event loop; a plain sleep would keep
    // the engine's signals from being delivered and the list from growing. The last look after the
    // loop counts a word that arrived during the final step.
    bool waitForWord(const QString& word, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!m_words.contains(word) && clock.elapsed() < timeoutMs)
            QTest::qWait(50);
        return m_words.contains(word);
    }
    // Writes the address straight into the root document's DNS model, from which the controller
    // takes its servers on connect. The list is replaced, not extended, so the choice of an
    // earlier test does not linger.
    void chooseDns(const QString& address)
    {
        QObject* model = m_app->quickWidget()->rootObject()->property("dnsModel").value<QObject*>();
        QVERIFY(model);
        model->setProperty("ipv4", QStringList{address});
    }

    // The catalogue the emulator serves: one centre holding the test bed's server.
    bool writeCatalogue(const QString& path) const
    {
        // Address and public key are those of the running test server, because the client builds
        // its real connection from this entry.
        const QJsonObject server{{"online", true},
                                 {"ip", value("SERVER_ADDR")},
                                 {"name", kServerName},
                                 {"load", 10},
                                 {"public_key", value("WG_SERVER_PUBKEY")}};
        const QJsonObject centre{{"ping_address", value("SERVER_ADDR")},
                                 {"slug", "se-sto"},
                                 {"city", "Stockholm"},
                                 {"country", "SE"},
                                 {"country_name", "Sweden"},
                                 {"servers", QJsonArray{server}}};
        QFile file(path);
        // A failed open ends the expression before anything is written. QFile closes and flushes
        // when it goes out of scope here, so the emulator, started later, finds the complete text.
        return file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(QJsonObject{{"success", true}, {"datacenters", QJsonArray{centre}}})
                              .toJson()) > 0;
    }

    // The emulator's accounts, with the test user's OpenVPN ports those of the test bed's UDP
    // server only: the client picks among the ports at random.
    bool writeAccounts(const QString& path) const
    {
        QJsonObject root = QJsonDocument::fromJson(readFile(QStringLiteral(QARN_EMULATOR_ACCOUNTS))).object();
        QJsonArray accounts = root.value("accounts").toArray();
        for (int i = 0; i < accounts.size(); ++i) {
            QJsonObject account = accounts.at(i).toObject();
            // Accounts other than the test user's are carried over unchanged.
            if (account.value("username").toString() != value("OVPN_USER"))
                continue;
            // Qt's JSON objects and arrays are values, so this is a copy. The changed user has to
            // go back into the account, the account into the array and the array into the root;
            // leaving out one of these steps would write the old ports.
            QJsonObject user = account.value("user").toObject();
            user.insert("ports", QJsonArray{value("OVPN_UDP_PORT").toInt()});
            account.insert("user", user);
            accounts.replace(i, account);
        }
        root.insert("accounts", accounts);
        QFile file(path);
        // A missing or unparsable source shows up here: readFile gives no bytes, the parsed
        // document has no object, the array is empty, and the result is false before the output
        // file is opened.
        return !accounts.isEmpty() && file.open(QIODevice::WriteOnly) &&
               file.write(QJsonDocument(root).toJson()) > 0;
    }

    // A plain disconnect: Stopped, the system's DNS back byte for byte, no kill-switch table.
    void disconnectAndCheckNothingLeft()
    {
        // Without this, the "stopped" of an earlier disconnect would satisfy the wait below at
        // once.
        m_words.clear();
        m_app->disconnectFromVpn();
        QVERIFY2(waitForWord("stopped", 30000), qPrintable(failure()));
        // Polled, because the state word and the change of the file are separate events and the
        // word may come first. Comparing all bytes also catches a resolver file that works but was
        // rewritten in another form.
        QTRY_VERIFY2_WITH_TIMEOUT(readFile(resolvConf()) == m_originalResolvConf,
                                  readFile(resolvConf()).constData(), 20000);
        // Listing a table that does not exist makes nft fail, so a failing command is the wanted
        // result here.
        QTRY_VERIFY_WITH_TIMEOUT(!inClient("nft list table inet qarn_killswitch >/dev/null 2>&1"), 15000);
    }

private slots:
    // Builds everything from the outside in: test bed, private home, settings, daemon, namespace,
    // emulator, daemon link, application objects, login. Most steps use what an earlier one made,
    // so they cannot be reordered freely.
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("connect-app");
        QVERIFY2(m_testbed->up(), "the test bed did not come up");
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        // Comes before the settings objects, so that their files land in the temporary home and
        // not in that of the user running the test.
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
        // The keyring is reached over the test's own session bus: its first use, which opens the
        // bus connection, comes before the thread moves to the client namespace.
        m_settings = std::make_unique<Settings>();
        m_settings->setWireguardKeyPair(QString(), QString());
        m_userSettings = std::make_unique<UserSettings>();
        m_userSettings->setUser(QString());

        DaemonHarness::Options options;
        options.standIns = false;
        options.wholeBundle = true;
        options.realOpenVpn = true;
        options.netns = m_testbed->clientNs();
        options.environment = {
            {"QARN_RESOLV_SAVED", m_scratch->filePath("saved/resolv.conf.saved").toStdString()}};
        m_daemon = std::make_unique<DaemonHarness>(options);
        QVERIFY2(m_daemon->start(), m_daemon->error().c_str());

        m_scope = std::make_unique<NetnsScope>(m_testbed->clientNs());
        QVERIFY(m_scope->entered());
        m_originalResolvConf = readFile(resolvConf());
        // An empty reference would prove nothing: readFile also gives empty bytes for a file that
        // is missing after a disconnect, and the two would compare equal.
        QVERIFY(!m_originalResolvConf.isEmpty());

        // The provider emulator on the development build's web host, in the client namespace.
        const QString catalogue = m_scratch->filePath("catalogue.json");
        QVERIFY(writeCatalogue(catalogue));
        const QString accounts = m_scratch->filePath("accounts.json");
        QVERIFY(writeAccounts(accounts));
        m_hookLog = m_scratch->filePath("hook.log");
        const QString hook = m_scratch->filePath("hook.sh");
        // The hook gets the server's namespace and WireGuard interface, and a log in which the
        // WireGuard test later looks for the freshly made public key.
        QVERIFY(writeWireGuardKeyHook(hook, m_hookLog, value("SERVER_NS"), value("WG_SERVER_IF")));
        m_emulator = std::make_unique<QProcess>();
        // With both channels merged, the "listening" line is found whichever stream it is written
        // to.
        m_emulator->setProcessChannelMode(QProcess::MergedChannels);
        m_emulator->start(qEnvironmentVariable("QARN_PROVIDER_EMULATOR"),
                          {"--catalogue", catalogue, "--accounts", accounts, "--key-hook", hook,
                           "--tunnel-ipv4", "10.66.0.0/24", "--tunnel-first", "10", "--idle-timeout", "240"});
        QVERIFY(m_emulator->waitForStarted(10000));
        QByteArray emulatorLog;
        // The output is collected over the polls, because the word may be split: "liste" in one
        // read and "ning" in the next would match in neither alone.
        QTRY_VERIFY_WITH_TIMEOUT((emulatorLog += m_emulator->readAll()).contains("listening"), 15000);

        // The daemon answers its most recent connection: this link comes after the harness's.
        auto transport = std::make_shared<IPCLinux>(QString::fromStdString(m_daemon->socketPath()));
        m_link = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_link->isConnected(), 10000);
        // Listening starts before the application's objects are made, so that a killqarn answer
        // arriving while they are set up is not missed. The wait for this flag further down keeps
        // the first connect from overlapping with that cleanup.
        bool killed = false;
        connect(m_link.get(), &DaemonProxyBase::processOutput, this,
                [&killed](QString process, QString payload) {
                    if (process == "killqarn" && payload.startsWith("FINISHED"))
                        killed = true;
                });

        // The application's objects, wired as it wires them.
        m_engine = std::make_unique<QarnProcess>(*m_settings);
        m_killSwitch = std::make_unique<FireWallController>(m_link.get(), m_settings.get());
        m_statistic = std::make_unique<Statistic>();
        m_tray = std::make_unique<TrayIcon>();
        connect(m_engine.get(), &QarnProcess::managerCreated, m_statistic.get(), &Statistic::onQarnManager);
        connect(m_engine.get(), &QarnProcess::managerCreated, m_killSwitch.get(),
                &FireWallController::onQarnManagerCreated);
        // Together with the last of these connections this makes a loop: the engine's state drives
        // the kill switch, and the kill switch reports back to the engine whether it is active.
        connect(m_engine.get(), &QarnProcess::nativeStateChanged, m_killSwitch.get(),
                &FireWallController::onNativeQarnStateChanged);
        connect(m_engine.get(), &QarnProcess::serverIpChanged, m_killSwitch.get(),
                &FireWallController::setIPv4ServerQarn);
        connect(m_killSwitch.get(), &FireWallController::killSwitchActivatedChanged, m_engine.get(),
                &QarnProcess::onKillSwitchActiveFlagChanged);
        connect(m_engine.get(), &QarnProcess::stateChanged, this, [this](QString word) { m_words << word; });
        // The engine gets its link only after its listeners are connected, so they miss nothing it
        // emits because of the link.
        m_engine->connectToDaemonProxy(m_link.get());

        // The map holds plain pointers; the objects stay owned by this class and must outlive
        // m_app. That is why cleanupTestCase releases the controller before them.
        QHash<QString, QObject*> objects{{"clientSettings", m_settings.get()},
                                         {"userSettings", m_userSettings.get()},
                                         {"qarn", m_engine.get()},
                                         {"killSwitch", m_killSwitch.get()},
                                         {"statistic", m_statistic.get()},
                                         {"trayIcon", m_tray.get()}};
        m_app = std::make_unique<QmlApp>(m_link.get(), objects, false);
        connect(m_app.get(), &QmlApp::prepareWireguard, m_engine.get(), &QarnProcess::onPrepareWireguard);
        connect(m_app.get(), &QmlApp::setKeyInfo, m_engine.get(), &QarnProcess::setKeyInfo);
        // Connected by name, so a mismatch shows only at run time. Queued delivery lets the engine
        // finish its current call before the controller handles the key.
        connect(m_engine.get(), SIGNAL(setKey(QString, QString)), m_app.get(),
                SLOT(onSetKey(QString, QString)), Qt::QueuedConnection);
        // The interface's answer to the tray's connect action.
        connect(m_tray.get(), &TrayIcon::action, m_app.get(),
                [this](const QString& word, const QString& data) {
                    // Only the word "manually" makes it a manual connect. The automatic one
                    // carries empty data and so becomes connectToVpn(false).
                    if (word == "connect")
                        m_app->connectToVpn(data == "manually");
                });
        QTRY_VERIFY_WITH_TIMEOUT(killed, 20000);
        // The lambda holds a reference to the local variable killed, so the connection must be
        // gone before this function returns.
        disconnect(m_link.get(), &DaemonProxyBase::processOutput, this, nullptr);

        m_settings->setKillSwitch(1);
        m_settings->setLocation("manual");
        m_settings->setServerName(kServerName);
        m_settings->setAddon(0);
        // Has to agree with writeAccounts, which leaves the test user a UDP port only.
        m_settings->setTcp(false);
        m_settings->setMtuDefault(true);
        m_settings->setWireguardUse(false);

        QSignalSpy login(m_app.get(), &QmlApp::loginFinished);
        m_app->login(value("OVPN_USER"), value("OVPN_PASSWORD"));
        QVERIFY(login.wait(20000));
        QVERIFY(login.first().first().toBool());
        QVERIFY(!m_app->maintenanceMode());
        NetworkApi* api = m_app->findChild<NetworkApi*>();
        // The catalogue has its own request, so a finished login does not mean that it is there.
        // The tests need it, since they choose their server by name.
        QTRY_VERIFY_WITH_TIMEOUT(!api->dataCenterList().isEmpty(), 20000);
    }

    // Qt calls this even if initTestCase stopped halfway, so the pointers used here are checked
    // first; resetting an empty one does nothing. The release runs roughly against the order of
    // creation, so that an object goes before those it points to.
    void cleanupTestCase()
    {
        if (m_engine && m_engine->nativeState() != QarnProcess::Stopped) {
            m_engine->stop();
            // Runs the event loop while link and daemon still exist, giving the stop time to go
            // through.
            QTest::qWait(3000);
        }
        // The view is deleted by hand while the controller and the objects its document uses are
        // still alive.
        if (m_app)
            delete m_app->quickWidget();
        m_app.reset();
        m_tray.reset();
        m_statistic.reset();
        m_killSwitch.reset();
        m_engine.reset();
        m_link.reset();
        if (m_emulator) {
            m_emulator->terminate();
            m_emulator->waitForFinished(5000);
        }
        m_emulator.reset();
        // The thread leaves the client namespace before the daemon and the test bed are taken
        // down.
        m_scope.reset();
        m_daemon.reset();
        m_userSettings.reset();
        m_settings.reset();
        m_home.reset();
        m_scratch.reset();
        m_testbed.reset();
        FireWallController::resetProcessState();
    }

    void openVpnThroughTheController()
    {
        const QString tunnelDns = value("OVPN_UDP_TUNNEL_DNS");
        chooseDns(tunnelDns);
        m_words.clear();
        QSignalSpy ipv4(m_app.get(), &QmlApp::ipv4Changed);
        m_app->connectToVpn(true);
        QVERIFY2(waitForWord("connected", 40000), qPrintable(failure()));
        // Compares the start of the list only, so states that follow "connected" do not matter. An
        // extra state or a second attempt before it would fail.
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));
        // Shows the whole path of the DNS choice: from the model through the controller and the
        // daemon into the client's resolver file.
        QVERIFY2(readFile(resolvConf()).contains("nameserver " + tunnelDns.toLatin1()),
                 readFile(resolvConf()).constData());
        QVERIFY(inClient("ping -n -q -c 1 -W 3 " + tunnelDns + " >/dev/null 2>&1"));

        // The interface reports the connect; the public address comes from the provider.
        ipv4.clear();
        // Called by hand, because no handler in this test reports the connected state to the
        // controller. The spy was emptied just before, so its last entry belongs to this report.
        m_app->onConnectedToVpn();
        QTRY_VERIFY_WITH_TIMEOUT(!m_app->ipv4().isEmpty(), 20000);
        QCOMPARE(ipv4.last().first().toString(), m_app->ipv4());

        disconnectAndCheckNothingLeft();
    }

    // Covers the case in which a connect is asked for before the account has a key: the controller
    // must hold it back, register a new key, and then send the connect through the tray by itself.
    void wireGuardFromAFreshKeyAsAnAutomaticConnect()
    {
        chooseDns(value("WG_SERVER_ADDR"));
        m_settings->setWireguardUse(true);
        // Both halves are emptied, so the controller finds no usable pair and has to make one.
        m_settings->setWireguardKeyPair(QString(), QString());
        // The catalogue gives no WireGuard ports, so the client uses the provider's default port:
        // this test bed's server listens there.
        QCOMPARE(m_app->selectedServerWireguardPorts(), QList<int>());
        QCOMPARE(QProcess::execute("ip", {"netns", "exec", value("SERVER_NS"), "wg", "set",
                                          value("WG_SERVER_IF"), "listen-port", "9929"}),
                 0);
        // A start within 3 s of the last stop would be held back.
        QTest::qWait(3000);
        m_words.clear();
        QSignalSpy actions(m_tray.get(), &TrayIcon::action);
        LogCapture log;
        NetworkApi* api = m_app->findChild<NetworkApi*>();
        QElapsedTimer sinceAnswer;
        bool registered = false;
        // Milliseconds from the registration's answer to the tray action. It stays at -1 if no
        // action comes, which also fails the check for at least 95.
        qint64 actionAfterMs = -1;
        connect(api, &NetworkApi::requestWireguardKeyAddFinished, this, [&](bool success) {
            registered = success;
            sinceAnswer.start();
        });
        connect(m_tray.get(), &TrayIcon::action, this, [&] { actionAfterMs = sinceAnswer.elapsed(); });
        // A fresh key is made and its registration goes out; the automatic connect meanwhile
        // finds no keys and waits for the registration's answer.
        m_app->vpnInfoRetry();
        m_app->sendConnectSignal();
        // The test runs no event loop between the two calls above and these checks, so they see
        // the controller while the registration's answer is still outstanding.
        QVERIFY(log.contains("Cannot connect due to absent WireGuard keys"));
        QCOMPARE(actions.size(), 0);
        QTRY_VERIFY_WITH_TIMEOUT(registered, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(actions.size(), 1, 5000);
        // The connect must follow the answer after a pause. One sent directly from the answer's
        // handler, after 2 ms for example, would fail here.
        QVERIFY2(actionAfterMs >= 95, qPrintable(QString::number(actionAfterMs)));
        QCOMPARE(actions.first().at(0).toString(), QString("connect"));
        // Empty data marks the connect as automatic.
        QCOMPARE(actions.first().at(1).toString(), QString());
        QVERIFY(log.contains("Connect on keys registration"));
        // The space after the key makes the whole key match, not just the beginning of a longer
        // text.
        QVERIFY(QString::fromUtf8(readFile(m_hookLog)).contains("add " + m_settings->wireguardPub() + " "));

        // Nothing arrives before the first handshake: a ping brings it about.
        const QString ping = "ping -n -q -c 1 -W 1 " + value("WG_SERVER_ADDR") + " >/dev/null 2>&1";
        // The ping blocks the thread, so state words are delivered only during the 200 ms wait.
        // With up to about 1 s per ping, 60 rounds give the handshake roughly 72 s at most.
        for (int i = 0; i < 60 && !m_words.contains("connected"); ++i) {
            inClient(ping);
            QTest::qWait(200);
        }
        QVERIFY2(m_words.contains("connected"), qPrintable(failure()));
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));
        // A further ping after "connected" shows that the tunnel carries traffic both ways.
        QVERIFY(inClient(ping));

        disconnectAndCheckNothingLeft();
        // WireGuard's interface is a trace of its own, which the common check does not cover.
        QTRY_VERIFY_WITH_TIMEOUT(!inClient("ip link show wg-qarn >/dev/null 2>&1"), 15000);
    }

#ifdef QARN_CONNECT_BENCH
    // Ten connects per protocol through the controller: connectToVpn to "connected", and the DNS
    // step alone (connectToVpn to the start, which sends the startqarn line).
    void benchmark()
    {
        // Takes its own copy to sort. For an even count it gives the upper of the two middle
        // values: with ten runs, index 5, the sixth smallest. An empty list gives -1.
        auto median = [](QList<qint64> values) {
            std::sort(values.begin(), values.end());
            return values.isEmpty() ? -1 : values.at(values.size() / 2);
        };
        for (const bool wireguard : {false, true}) {
            m_settings->setWireguardUse(wireguard);
            // One address serves as the DNS choice and as the target of the pings.
            const QString target = wireguard ? value("WG_SERVER_ADDR") : value("OVPN_UDP_TUNNEL_DNS");
            chooseDns(target);
            QList<qint64> connects;
            QList<qint64> dnsSteps;
            for (int run = 0; run < 10; ++run) {
                QTest::qWait(3000); // past the hold that follows a stop
                m_words.clear();
                QElapsedTimer clock;
                qint64 dnsStep = -1;
                // The lambda refers to variables of this run, so the connection is kept and
                // removed at the end of the run. Left in place, it would write to dead variables
                // in the next one.
                const QMetaObject::Connection watch =
                    connect(m_engine.get(), &QarnProcess::stateChanged, this, [&](const QString& word) {
                        // Only the first "prepare" counts, so a repeated attempt does not
                        // overwrite the time.
                        if (word == "prepare" && dnsStep < 0)
                            dnsStep = clock.elapsed();
                    });
                // The first handshake waits for traffic.
                QProcess pinger;
                // A ping every 50 ms keeps the wait for the first packet short against the
                // measured time. OpenVPN runs leave the process unstarted, and the kill below then
                // has nothing to end.
                if (wireguard)
                    pinger.start("ping", {"-n", "-q", "-i", "0.05", "-W", "1", target});
                // Started after the pinger, so that launching it is not part of the measurement.
                clock.start();
                m_app->connectToVpn(true);
                QVERIFY2(waitForWord("connected", 40000), qPrintable(failure()));
                connects << clock.elapsed();
                dnsSteps << dnsStep;
                disconnect(watch);
                pinger.kill();
                pinger.waitForFinished(2000);
                disconnectAndCheckNothingLeft();
            }
            const char* name = wireguard ? "wireguard" : "openvpn";
            std::printf("connect-app %s connect median: %lld ms\n", name, median(connects));
            std::printf("connect-app %s dns step median: %lld ms\n", name, median(dnsSteps));
            std::fflush(stdout);
        }
    }
#endif
};

QTEST_MAIN(TestConnectE2E)
#include "test_connect_e2e.moc"
