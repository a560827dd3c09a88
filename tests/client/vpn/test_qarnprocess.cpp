// The connection engine over the real daemon proxy on a stand-in transport: what the interface
// is told (the state words), what the daemon is sent (the numbered lines), and the reconnect
// episodes, with a scripted manager and a scripted ping.
#include "fakemanager.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/settings.h"
#include "logcapture.h"
#include "standintransport.h"
#include "tempxdghome.h"
#include "vpn/openvpnprovider.h"
#include "vpn/qarnprocess.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Debug;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::VpnManagerBase;
using Qarnet::Test::StandInTransport;
using Qarnet::Utils::DaemonProxyIPC;

namespace {

// Each test builds a Rig, which joins a real engine and daemon proxy to a transport that records
// lines and a manager that does as it is told. Events go in through the engine's start and stop,
// the manager's signals and reply(), which speaks for the daemon; results are read from the
// recorded words, lines and pings. driveTo() reaches a starting state through the same calls, and
// clear() then empties the records so a test sees only its own event. Replies are matched by
// number, so the number of the last line has to survive that clearing.
const char* const kServer = "172.30.0.1";

// The engine with everything it talks to, each test a fresh one.
struct Rig
{
    // On return the engine is stopped, the kill it sends on connecting has been answered, and the
    // records are empty. The options are a copy, so the hooks set here do not reach the caller's
    // object.
    explicit Rig(QarnProcess::Options options = QarnProcess::Options())
    {
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        // Without a delay the first kill line goes out at once, which the wait below relies on.
        options.killWireguardDelayMs = 0;
        // The hook holds the address of this Rig, as do the connections below, so a Rig must not
        // be moved or copied.
        options.makeManager = [this](bool wireguard, const QString& user, const QString& pass) {
            ++managersMade;
            lastWireguard = wireguard;
            auto* made = new FakeManager(user, pass);
            // Copied when the manager is made, so a test has to set the flag before it calls
            // start.
            made->listenSucceeds = listenSucceeds;
            manager = made;
            return made;
        };
        engine = std::make_unique<QarnProcess>(settings, options);
        // No real ping is sent. The address is noted, and the test supplies the outcome with
        // deliverResult().
        engine->ping().setPingHook([this](const QString& ip) { pings << ip; });
        engine->ping().setNetworkTimeoutMs(300);
        QObject::connect(engine.get(), &QarnProcess::stateChanged,
                         [this](const QString& word) { words << word; });
        QObject::connect(engine.get(), &QarnProcess::nativeStateChanged,
                         [this](QarnProcess::State state) { native << state; });
        QObject::connect(proxy.get(), &Qarnet::Utils::DaemonProxyBase::processOutput,
                         [this](QString, QString) { ++routed; });
        QTRY_VERIFY_WITH_TIMEOUT(proxy->isConnected(), 5000);
        // Attached only once the link is up; the engine then clears away any WireGuard left over,
        // and that line must be seen and answered before a test begins.
        engine->connectToDaemonProxy(proxy.get());
        QTRY_COMPARE_WITH_TIMEOUT(lines(), QStringList{"killqarn wireguard"}, 2000);
        // The link holds a start line back while a kill runs.
        reply("killqarn", "FINISHED::status::0");
        clear();
    }

    // The lines sent since the last look, without their numbers and with the paths cut off.
    QStringList lines() const
    {
        QStringList result;
        for (const QString& command : transport->commands) {
            // Cuts at the first comma only, so commas further on stay. For example 2,startqarn
            // openvpn "/a/b" becomes startqarn openvpn.
            const QString line = command.section(',', 1);
            result << line.section(' ', 0, 1);
        }
        return result;
    }
    // After a clear() with nothing sent since, this is still the number of the last line before
    // it, so a late reply finds its request.
    qint64 lastId() const
    {
        return transport->commands.isEmpty() ? idBeforeClear
                                             : transport->commands.last().section(',', 0, 0).toLongLong();
    }
    // The whole line with its arguments, for checks on what lines() cuts off.
    QString lastLine() const
    {
        return transport->commands.isEmpty() ? QString() : transport->commands.last().section(',', 1);
    }
    // A reply of the daemon to the last line sent, delivered as the link's thread does.
    void reply(const QString& name, const QString& payload, qint64 id = -1)
    {
        // A caller gives the number itself when the reply belongs to an earlier line than the last
        // one sent.
        const qint64 replyId = id < 0 ? lastId() : id;
        const int before = routed;
        // With number 2, name openvpn and payload STARTED::status::0 the daemon's text is
        // 2,openvpn::STARTED::status::0.
        QVERIFY(
            transport->deliver(QString("%1,%2::%3").arg(replyId).arg(name, payload).toUtf8().constData()));
        // The reply reaches the engine only when the event loop runs, so the count of routed
        // replies is awaited before the caller looks at any result.
        QTRY_VERIFY_WITH_TIMEOUT(routed > before, 2000);
    }
    // Returns what start() returns, false when the engine refuses. A caller can pass a server that
    // makes the configuration fail.
    bool startOpenVpn(const QString& server = kServer)
    {
        return engine->start(server, QVariantList{1194}, "user", "pass", false, false, false, QString(), {},
                             {"10.8.0.1"}, {}, 0);
    }
    void clear()
    {
        // Must come before the commands are emptied, or the number would be lost.
        idBeforeClear = lastId();
        words.clear();
        native.clear();
        transport->commands.clear();
    }

    Settings settings;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<DaemonProxyIPC> proxy;
    // Declared after the proxy, transport and settings it uses, so it is destroyed before them.
    std::unique_ptr<QarnProcess> engine;
    // Borrowed from the engine and replaced at each new attempt; null until a start gets as far as
    // making a manager.
    FakeManager* manager = nullptr;
    bool listenSucceeds = true;
    int managersMade = 0;
    bool lastWireguard = false;
    // Routed replies, so a test waits for its own reply and not a fixed time.
    int routed = 0;
    qint64 idBeforeClear = 0;
    QStringList words;
    // The same changes as in words but as enum values; the two lists are expected to grow
    // together.
    QList<QarnProcess::State> native;
    QStringList pings;
};

// Made on the heap because the hooks keep the Rig's address.
std::unique_ptr<Rig> makeRig(QarnProcess::Options options = QarnProcess::Options())
{
    return std::make_unique<Rig>(options);
}

// Brings a fresh rig into a state by the road a real connection takes.
void driveTo(Rig& rig, QarnProcess::State state)
{
    using S = QarnProcess;
    if (state == S::Stopped)
        return;
    // Every state but stopped begins with a start that the engine accepts.
    QVERIFY(rig.startOpenVpn());
    if (state == S::Prepare)
        return;
    rig.reply("openvpn", "STARTED::status::0");
    if (state == S::Started)
        return;
    // This error is a program that started and then ended with status 1. Here prepare and started
    // were announced before it.
    if (state == S::Error) {
        rig.reply("openvpn", "FINISHED::status::1");
        return;
    }
    // The daemon only says that the program runs; that the tunnel is up comes from the manager.
    rig.manager->setState(VpnManagerBase::TunnelUp);
    if (state == S::Connected)
        return;
    if (state == S::Reconnecting) {
        rig.manager->setState(VpnManagerBase::TunnelReconnecting);
        return;
    }
    if (state == S::Disconnecting) {
        // The manager accepts the shutdown but does not report it done, which holds the engine
        // between connected and stopped.
        rig.manager->shutdownResult = true;
        rig.manager->shutdownDone = false;
        QVERIFY(rig.engine->stop());
    }
}

} // namespace

class TestQarnProcess : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempXdgHome> m_home;

private slots:
    void initTestCase()
    {
        // The OpenVPN writer names the client's OpenVPN log, which needs the client log folder.
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
    }
    void cleanupTestCase() { m_home.reset(); }

    void freshEngine()
    {
        auto rig = makeRig();
        QCOMPARE(rig->engine->getState(), QString("stopped"));
        // A missing address is the word None and not an empty string.
        QCOMPARE(rig->engine->internalIp(), QString("None"));
        QCOMPARE(rig->engine->property("ipV6").toString(), QString("None"));
        QCOMPARE(QarnProcess::getStateLongDescription(QarnProcess::Reconnecting),
                 QString("QARN state is 'reconnecting' (3)."));
    }

    // The transition table: from a state, one event; the words the interface hears and the
    // lines the daemon gets.
    void transitions_data()
    {
        QTest::addColumn<QarnProcess::State>("from");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<QStringList>("lines");
        using S = QarnProcess;
        const QStringList none;
        QTest::newRow("start from stopped")
            << S::Stopped << "start" << QStringList{"prepare"} << QStringList{"startqarn openvpn"};
        QTest::newRow("start from error")
            << S::Error << "start" << QStringList{"prepare"} << QStringList{"startqarn openvpn"};
        // A refused start leaves no trace: no word for the interface and no line for the daemon.
        // The two rows after it expect the same.
        QTest::newRow("start while preparing") << S::Prepare << "start" << none << none;
        QTest::newRow("start while connected") << S::Connected << "start" << none << none;
        QTest::newRow("start while disconnecting") << S::Disconnecting << "start" << none << none;
        QTest::newRow("started") << S::Prepare << "started 0" << QStringList{"started"} << none;
        QTest::newRow("start failed") << S::Prepare << "started 127" << QStringList{"error"} << none;
        QTest::newRow("tunnel up") << S::Started << "manager up" << QStringList{"connected"} << none;
        QTest::newRow("tunnel reconnecting")
            << S::Connected << "manager reconnecting" << QStringList{"reconnecting"} << none;
        // A repeated report is announced again and not swallowed as no change.
        QTest::newRow("reconnecting again")
            << S::Reconnecting << "manager reconnecting again" << QStringList{"reconnecting"} << none;
        // A tunnel that goes down by itself gives only disconnecting; no stop line is sent for it.
        QTest::newRow("tunnel down") << S::Connected << "manager down" << QStringList{"disconnecting"}
                                     << none;
        QTest::newRow("openvpn tunnel error")
            << S::Connected << "manager error" << QStringList{"error"} << none;
        // The tunnel's state is not touched here. The engine asks the daemon to stop the program
        // and announces nothing yet.
        QTest::newRow("management error")
            << S::Connected << "manager management error" << none << QStringList{"stopqarn openvpn"};
        QTest::newRow("finished 0") << S::Connected << "finished 0" << QStringList{"stopped"} << none;
        QTest::newRow("finished 1") << S::Connected << "finished 1" << QStringList{"error"} << none;
        // The same status 1 that is an error while connected is a normal end once a stop was asked
        // for.
        QTest::newRow("finished 1 while disconnecting")
            << S::Disconnecting << "finished 1" << QStringList{"stopped"} << none;
        QTest::newRow("link lost") << S::Connected << "link lost" << QStringList{"stopped"} << none;
        QTest::newRow("orderly stop")
            << S::Connected << "stop orderly" << QStringList{"disconnecting"} << none;
        QTest::newRow("stop done") << S::Connected << "stop done" << QStringList{"disconnecting", "stopped"}
                                   << none;
        // When the manager cannot shut the program down, the engine has the daemon kill it and
        // reaches stopped only with the reply to that kill.
        QTest::newRow("stop failed") << S::Connected << "stop failed"
                                     << QStringList{"disconnecting", "stopped"}
                                     << QStringList{"killqarn openvpn"};
        QTest::newRow("stop while stopped") << S::Stopped << "stop done" << none << none;
        QTest::newRow("stop while disconnecting") << S::Disconnecting << "stop done" << none << none;
        // Goes straight to stopped, with no disconnecting between.
        QTest::newRow("forced stop") << S::Connected << "forced" << QStringList{"stopped"} << none;
    }
    void transitions()
    {
        QFETCH(QarnProcess::State, from);
        QFETCH(QString, event);
        auto rig = makeRig();
        driveTo(*rig, from);
        // A failed check inside driveTo() only leaves driveTo(), so the state is checked again
        // here before the event is sent.
        QCOMPARE(rig->engine->getState(), QarnProcess::stateWord(from));
        // The start line's number is kept, so the replies below still answer it although the list
        // is empty.
        rig->clear();

        FakeManager* manager = rig->manager;
        if (event == "start") {
            rig->startOpenVpn();
        } else if (event == "started 0") {
            rig->reply("openvpn", "STARTED::status::0");
        } else if (event == "started 127") {
            rig->reply("openvpn", "STARTED::status::127");
        } else if (event == "finished 0") {
            rig->reply("openvpn", "FINISHED::status::0");
        } else if (event == "finished 1") {
            rig->reply("openvpn", "FINISHED::status::1");
        } else if (event == "manager up") {
            manager->setState(VpnManagerBase::TunnelUp);
        } else if (event == "manager reconnecting") {
            manager->setState(VpnManagerBase::TunnelReconnecting);
        } else if (event == "manager reconnecting again") {
            // Emitted directly, so the engine is sure to hear the state it is already in.
            emit manager->stateChanged(VpnManagerBase::TunnelReconnecting);
        } else if (event == "manager down") {
            manager->setState(VpnManagerBase::TunnelDown);
        } else if (event == "manager error") {
            manager->setState(VpnManagerBase::TunnelError);
        } else if (event == "manager management error") {
            manager->setState(VpnManagerBase::ManagementInterfaceError);
        } else if (event == "link lost") {
            rig->transport->lose();
            // The loss arrives through the event loop, unlike the manager's signals, which act at
            // once.
            QTRY_VERIFY_WITH_TIMEOUT(!rig->words.isEmpty(), 5000);
        } else if (event.startsWith("stop")) {
            // From stopped there is no manager yet, and stop() has to cope with that.
            if (manager) {
                // Orderly gives true and false, done gives true and true, failed gives false and
                // false.
                manager->shutdownResult = event != "stop failed";
                manager->shutdownDone = event == "stop done";
            }
            rig->engine->stop();
            if (event == "stop failed") {
                // Before the daemon confirms the kill, the engine must not claim to be stopped.
                // The reply then answers the kill line, which is the last one sent.
                QCOMPARE(rig->engine->getState(), QString("disconnecting"));
                rig->reply("killqarn", "FINISHED::status::0");
            }
        } else if (event == "forced") {
            rig->engine->onKillSwitchStopForced();
        }
        QTEST(rig->words, "words");
        QTEST(rig->lines(), "lines");
        // Both signals have to fire for each change, or the two kinds of listener would disagree.
        QCOMPARE(rig->native.size(), rig->words.size());
    }

    // A start refused while connected has still taken its kind, MTU and flags.
    void refusedStartKeepsItsArguments()
    {
        auto rig = makeRig();
        driveTo(*rig, QarnProcess::Connected);
        // These arguments differ from the running OpenVPN connection on purpose. A false return
        // therefore does not mean that nothing changed: the engine now reports WireGuard while
        // OpenVPN still runs.
        QVERIFY(!rig->engine->start(kServer, QVariantList{1194}, "u", "p", true, true, true, "key", {51820},
                                    {}, {}, 1300));
        QCOMPARE(rig->engine->property("wireguard").toBool(), true);
    }

    // A configuration that cannot be written: no manager, nothing to the daemon.
    void configurationFailure()
    {
        auto rig = makeRig();
        // The server is a name and not an IP address. The failure comes after prepare was
        // announced, so the interface still has to hear error.
        QVERIFY(!rig->startOpenVpn("server.example"));
        QCOMPARE(rig->words, (QStringList{"prepare", "error"}));
        QCOMPARE(rig->managersMade, 0);
        QVERIFY(rig->transport->commands.isEmpty());
        // And the stop that follows does not leave the engine stuck disconnecting.
        QVERIFY(rig->engine->stop());
        QCOMPARE(rig->engine->getState(), QString("stopped"));
        QVERIFY(rig->startOpenVpn());
        QCOMPARE(rig->engine->getState(), QString("prepare"));
    }

    void managerLifecycle()
    {
        auto rig = makeRig();
        QSignalSpy created(rig->engine.get(), &QarnProcess::managerCreated);
        driveTo(*rig, QarnProcess::Error);
        // The pointer turns null when the object is destroyed. The check after the second start
        // shows that the engine deletes the old manager during that call and not at some later
        // turn of the event loop.
        QPointer<FakeManager> first = rig->manager;
        QCOMPARE(first->startCalls, 1);
        QVERIFY(rig->startOpenVpn());
        QVERIFY(first.isNull());
        // One manager for the attempt that ended in error and one for the new start.
        QCOMPARE(created.count(), 2);
        // A second listenStarted of the same manager sends the start again.
        rig->clear();
        emit rig->manager->listenStarted();
        QCOMPARE(rig->lines(), QStringList{"startqarn openvpn"});
        // Needs the whole line, as lines() drops the arguments. The last of them is the log path
        // the provider chose.
        QVERIFY(rig->lastLine().endsWith("\"no-need\" \"" + rig->engine->openVpnProvider().logPath + "\""));
    }

    // A manager that cannot open its channel ends the attempt instead of leaving it preparing.
    void listenFailedEndsInError()
    {
        auto rig = makeRig();
        rig->listenSucceeds = false;
        // The return value is still true, so a caller learns of this failure from the state and
        // not from start().
        QVERIFY(rig->startOpenVpn());
        QCOMPARE(rig->words, (QStringList{"prepare", "error"}));
        QVERIFY(rig->transport->commands.isEmpty());
    }

    // The daemon could not launch the program: STARTED 127, then FINISHED 127.
    void launchFailure()
    {
        auto rig = makeRig();
        driveTo(*rig, QarnProcess::Prepare);
        rig->clear();
        rig->reply("openvpn", "STARTED::status::127");
        rig->reply("openvpn", "FINISHED::status::127");
        // Each of the two replies is announced, so the interface must bear the same word twice.
        QCOMPARE(rig->words, (QStringList{"error", "error"}));
    }

    // No STARTED in time: the attempt ends, and a STARTED that comes later stops its program.
    void startWatchdogAndLateStarted()
    {
        QarnProcess::Options options;
        options.startWatchdogMs = 200;
        auto rig = makeRig(options);
        // Set up before the start, so that no log line of the attempt is missed.
        LogCapture log;
        driveTo(*rig, QarnProcess::Prepare);
        rig->clear();
        // Nobody answers the start line, so the 200 ms watchdog is the only thing that can end the
        // attempt.
        QTRY_COMPARE_WITH_TIMEOUT(rig->words, QStringList{"error"}, 3000);
        QCOMPARE(rig->manager->stopListeningCalls, 1);
        QVERIFY(log.contains("did not start the tunnel program"));

        rig->reply("openvpn", "STARTED::status::0", 2);
        QCOMPARE(rig->lines(), QStringList{"stopqarn openvpn"});
        rig->reply("openvpn", "FINISHED::status::0", 2);
        // The late program's start and end add no word; the attempt was over when the watchdog
        // said error.
        QCOMPARE(rig->words, QStringList{"error"});
        QCOMPARE(rig->engine->getState(), QString("error"));
    }

    // A stop before STARTED: the late program is stopped, the finished disconnect stays finished.
    void startedAfterStop()
    {
        auto rig = makeRig();
        driveTo(*rig, QarnProcess::Prepare);
        rig->manager->shutdownDone = true;
        // Taken before the stop, so the late reply is tied to the start line whatever is sent
        // afterwards.
        const qint64 startId = rig->lastId();
        QVERIFY(rig->engine->stop());
        rig->clear();
        rig->reply("openvpn", "STARTED::status::0", startId);
        QCOMPARE(rig->lines(), QStringList{"stopqarn openvpn"});
        rig->reply("openvpn", "FINISHED::status::15", startId);
        // The status is not 0, yet no error is shown, as this end belongs to an attempt already
        // given up.
        QVERIFY(rig->words.isEmpty());
        QCOMPARE(rig->engine->getState(), QString("stopped"));
    }

    // The manager heard the tunnel come up before the daemon's STARTED reached the engine.
    void tunnelUpBeforeStarted()
    {
        auto rig = makeRig();
        driveTo(*rig, QarnProcess::Prepare);
        rig->manager->setState(VpnManagerBase::TunnelUp);
        rig->clear();
        rig->reply("openvpn", "STARTED::status::0");
        // The early report is not lost. The one reply carries the engine through started to
        // connected, in the order the interface expects.
        QCOMPARE(rig->words, (QStringList{"started", "connected"}));
    }

    // The tunnel program's lines: the kind word follows the last start; a path the daemon would
    // split into other words is never sent.
    void tunnelProgramLines()
    {
        // Used without an engine or a proxy; the lines are caught as they leave the object.
        Qarnet::Qarn::QarnRemoteProcess process;
        QStringList sent;
        connect(&process, &Qarnet::Utils::RemoteProcess::executeCommand, this,
                [&sent](QString line) { sent << line; });
        QSignalSpy killed(&process, &Qarnet::Qarn::QarnRemoteProcess::allKilled);
        process.killWireguard();
        process.stop(QString());
        QVERIFY(process.startProcess(true, "/tmp/a b/wg.conf", "no-need", "no-need"));
        process.stop(QString());
        process.killall();
        // A stop before any start names openvpn, the kind a new object has. After the WireGuard
        // start, stop and kill both name wireguard. A path with a space is fine because it travels
        // in quotes.
        QCOMPARE(sent, (QStringList{"killqarn wireguard", "stopqarn openvpn",
                                    R"(startqarn wireguard "/tmp/a b/wg.conf" "no-need" "no-need")",
                                    "stopqarn wireguard", "killqarn wireguard"}));
        // A quote or a line break would end the quoted word early. The start is refused, and the
        // count of five below shows that nothing was sent.
        for (const QString& bad : {QString("/tmp/a\"b"), QString("/tmp/a\nb"), QString("/tmp/a\rb")})
            QVERIFY(!process.startProcess(false, bad, "p", "l"));
        QCOMPARE(sent.size(), 5);

        process.onProcessOutput("killqarn", "STARTED::status::0");
        process.onProcessOutput("stopqarn", "FINISHED::status::0");
        QCOMPARE(killed.count(), 0);
        // Only the end of a kill counts, not its start or the end of a stop. The status does not
        // matter: 1 reports the kill as done too.
        process.onProcessOutput("killqarn", "FINISHED::status::1");
        QCOMPARE(killed.count(), 1);
    }

    void addressErrorEpisode()
    {
        QarnProcess::Options options;
        options.assignIpCheckMs = 200;
        auto rig = makeRig(options);
        driveTo(*rig, QarnProcess::Connected);
        rig->clear();
        emit rig->manager->assignIpError();
        QTest::qWait(100);
        // Comes 100 ms into the 200 ms wait and so belongs to the same episode, which is announced
        // once.
        emit rig->manager->assignIpError();
        QCOMPARE(rig->words, QStringList{"networkerror"});
        QTRY_COMPARE_WITH_TIMEOUT(rig->words, (QStringList{"networkerror", "networkrestored"}), 2000);
        // The two words are notices only; the state never left connected.
        QCOMPARE(rig->engine->getState(), QString("connected"));

        // A state entry within the wait cancels the "networkrestored".
        rig->clear();
        emit rig->manager->assignIpError();
        rig->manager->setState(VpnManagerBase::TunnelReconnecting);
        // Twice the wait, long enough for a restored notice to show up if it had not been
        // cancelled.
        QTest::qWait(400);
        QCOMPARE(rig->words, (QStringList{"networkerror", "reconnecting"}));
    }

    // Reconnecting: one ping; a failure says "pingfail" once and pings again only after a pause;
    // the network time-out resets; a success resets once.
    void reconnectEpisode()
    {
        QarnProcess::Options options;
        options.repingDelayMs = 150;
        auto rig = makeRig(options);
        driveTo(*rig, QarnProcess::Connected);
        rig->clear();
        rig->manager->setState(VpnManagerBase::TunnelReconnecting);
        // The ping leaves within the state change itself, so no wait is needed. The repeated state
        // below gives a second word but no second ping.
        QCOMPARE(rig->pings, QStringList{kServer});
        emit rig->manager->stateChanged(VpnManagerBase::TunnelReconnecting);
        QCOMPARE(rig->pings.size(), 1);

        // No route: the ping fails at once, every time it is tried.
        rig->engine->ping().deliverResult(false);
        // A second failure at once stands for a route that fails without delay. Pinging again
        // directly would turn this into a tight loop.
        rig->engine->ping().deliverResult(false);
        // The two reconnecting words come from the state change and its repeat, and the two
        // failures share one pingfail.
        QCOMPARE(rig->words, (QStringList{"reconnecting", "reconnecting", "pingfail"}));
        QCOMPARE(rig->pings.size(), 1);
        QTRY_COMPARE_WITH_TIMEOUT(rig->pings.size(), 2, 2000);
        rig->engine->ping().deliverResult(false);
        QCOMPARE(rig->words.count("pingfail"), 1);
        // Shorter than the 150 ms pause, so the count must still be 2.
        QTest::qWait(50);
        QCOMPARE(rig->pings.size(), 2);

        // The network time-out (300 ms here) resets and rearms.
        const int resets = rig->manager->softwareResetCalls;
        QTRY_VERIFY_WITH_TIMEOUT(rig->manager->softwareResetCalls >= resets + 1, 2000);
        // The reset asked for by the time-out is not the soft kind.
        QVERIFY(!rig->manager->lastSoft);
        QTRY_VERIFY_WITH_TIMEOUT(rig->manager->softwareResetCalls >= resets + 2, 2000);

        // The server answers: one reset, the time-out stops.
        QTRY_COMPARE_WITH_TIMEOUT(rig->pings.size(), 3, 2000);
        const int before = rig->manager->softwareResetCalls;
        rig->engine->ping().deliverResult(true);
        QCOMPARE(rig->manager->softwareResetCalls, before + 1);
        // Longer than the 300 ms time-out, so a timer still running would have added a reset.
        QTest::qWait(500);
        QCOMPARE(rig->manager->softwareResetCalls, before + 1);

        // Leaving the episode ends the re-ping and allows a new "pingfail" next time.
        rig->manager->setState(VpnManagerBase::TunnelUp);
        rig->manager->setState(VpnManagerBase::TunnelReconnecting);
        rig->engine->ping().deliverResult(false);
        QCOMPARE(rig->words.count("pingfail"), 2);
        rig->manager->setState(VpnManagerBase::TunnelUp);
        const int pings = rig->pings.size();
        // Twice the 150 ms pause. The failure just before had a ping waiting, and coming up must
        // have cancelled it.
        QTest::qWait(300);
        QCOMPARE(rig->pings.size(), pings);
    }

    void networkTimeoutOutsideReconnectOnlyLogs()
    {
        auto rig = makeRig();
        driveTo(*rig, QarnProcess::Connected);
        // Started by hand, as the engine is connected and not reconnecting. It runs out after 300
        // ms, well within the wait, and must not reset a working tunnel.
        rig->engine->ping().startTimeoutTimer();
        QTest::qWait(500);
        QCOMPARE(rig->manager->softwareResetCalls, 0);
    }

    void keyRefusalMessages_data()
    {
        // Holds only the beginning of the expected text; an empty one means that nothing may be
        // shown.
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("message");
        QTest::newRow("423") << 423
                             << "Too many key generations. Key regeneration will be available in 20 minutes.";
        QTest::newRow("10004") << 10004 << "You cannot have more than 5 public keys. <br>Check <a href=";
        QTest::newRow("other") << 10000 << QString();
    }
    void keyRefusalMessages()
    {
        QFETCH(int, code);
        QFETCH(QString, message);
        auto rig = makeRig();
        QSignalSpy info(rig->engine.get(), &QarnProcess::showVPNInfo);
        // The first argument marks the refusal, and the last one, 5, is the key limit that turns
        // up in the text for 10004.
        rig->engine->setKeyInfo(false, code, QString(), QString(), QString(), 5);
        // Handled apart because every string starts with an empty one, so the comparison below
        // would pass on any message.
        if (message.isEmpty()) {
            QCOMPARE(info.count(), 0);
            return;
        }
        QCOMPARE(info.count(), 1);
        const QString shown = info.at(0).at(0).toString();
        QVERIFY2(shown.startsWith(message), qPrintable(shown));
        // Only the two ends of this message are checked; the link target between them is left
        // open.
        if (code == 10004)
            QVERIFY(shown.endsWith(">QARN keys control page</a>"));
    }
};

// The waits, timers and queued replies above all need the event loop that this main function
// provides.
QTEST_GUILESS_MAIN(TestQarnProcess)
#include "test_qarnprocess.moc"
