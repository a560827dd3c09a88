// The kill switch over the real daemon proxy on a stand-in transport: the firewall lines the
// daemon gets and the words the interface hears, along the connection states.
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "logcapture.h"
#include "standintransport.h"
#include "tempxdghome.h"
#include "vpn/firewallcontroller.h"
#include "vpn/tunnel/connection.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;
using Qarnet::Utils::DaemonProxyIPC;

namespace {

const char* const kServer = "172.30.0.1";
const QString kOn = QString("firewall all enable killswitch %1 0.0.0.0 -1").arg(kServer);
const QString kOff = "firewall all disable killswitch 0.0.0.0 0.0.0.0 -1";

// One controller with its settings, proxy and transport, and a clock that stands still until a
// test moves it. Tests drive it through step() and read the outcome from lines() and words.
struct Rig
{
    explicit Rig(int mode, bool announceServer = true)
    {
        // The controller keeps state that belongs to the process, not to the object, so without
        // this a rig would start with what the test before it left.
        FireWallController::resetProcessState();
        settings.setKillSwitch(mode);
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        // modeLines shows that a mode set while the link is down is ignored, so the rig waits for
        // the link before it builds the controller.
        QTRY_VERIFY_WITH_TIMEOUT(proxy->isConnected(), 5000);
        FireWallController::Options options;
        // Read through this at each call, so assigning rig.clock moves the controller's time at
        // once.
        options.clock = [this] { return clock; };
        options.cleanWaitMs = 50;
        controller = std::make_unique<FireWallController>(proxy.get(), &settings, options);
        QObject::connect(controller.get(), &FireWallController::killswitchState,
                         [this](const QString& word) { words << word; });
        if (announceServer)
            controller->setIPv4ServerQarn(kServer);
    }
    // Members die in reverse order of declaration, which would take words and clock before the
    // controller whose lambdas use them. Resetting the controller first keeps both valid to its
    // end.
    ~Rig() { controller.reset(); }

    QStringList lines() const
    {
        QStringList result;
        // A command is recorded as id,line. Section 1 onward drops the id alone, so a comma
        // further on in the line would survive.
        for (const QString& command : transport->commands)
            result << command.section(',', 1);
        return result;
    }
    // The daemon's reply to the last line sent (or to another id), named as the daemon names it.
    void finish(int status, qint64 id = 0)
    {
        const QString command = transport->commands.last();
        const QString name = command.section(',', 1).split(' ').mid(0, 4).join('-');
        // Id 0 stands for the id of the last command itself; with id 2 and status 0 the reply is
        // 2,firewall-all-enable-killswitch::FINISHED::status::0.
        const qint64 replyId = id ? id : command.section(',', 0, 0).toLongLong();
        QVERIFY(transport->deliver(
            QString("%1,%2::FINISHED::status::%3").arg(replyId).arg(name).arg(status).toUtf8().constData()));
    }
    void step(const QString& step)
    {
        static const QMap<QString, QarnProcess::State> states{{"Prepare", QarnProcess::Prepare},
                                                              {"Started", QarnProcess::Started},
                                                              {"Connected", QarnProcess::Connected},
                                                              {"Reconnecting", QarnProcess::Reconnecting},
                                                              {"Disconnecting", QarnProcess::Disconnecting},
                                                              {"Stopped", QarnProcess::Stopped},
                                                              {"Error", QarnProcess::Error}};
        const QString verb = step.section(' ', 0, 0);
        const QString arg = step.section(' ', 1);
        if (states.contains(verb)) {
            // The application's own part of the course: mode lines apply at once after a user stop.
            if (verb == "Prepare")
                controller->setModeActivationIsAllowed(false);
            // Set before the state is passed on, because the mode line that a persistent kill
            // switch sends on a user's disconnect ends in activate or no_activation by this flag.
            if (verb == "Disconnecting")
                controller->setModeActivationIsAllowed(true);
            controller->onNativeQarnStateChanged(states[verb]);
        } else if (verb == "ok")
            finish(0);
        else if (verb == "fail")
            finish(arg.toInt());
        else if (verb == "other") // the same name, another request's id
            finish(0, arg.toLongLong());
        else if (verb == "keep")
            controller->keepProtectionWhenReconnecting();
        else if (verb == "remove")
            controller->runTaskToRemoveKillSwitch();
        else
            QFAIL(qPrintable("unknown step " + step));
    }

    Settings settings;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<DaemonProxyIPC> proxy;
    std::unique_ptr<FireWallController> controller;
    QDateTime clock = QDateTime(QDate(2026, 1, 1), QTime(12, 0));
    QStringList words;
};

} // namespace

class TestFireWallController : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempXdgHome> m_home;

private slots:
    void initTestCase() { m_home = std::make_unique<TempXdgHome>(); }
    void cleanupTestCase() { m_home.reset(); }

    // First: the record's server stays the any-address until a server is announced.
    void activationBeforeTheServerIsKnown()
    {
        Rig rig(1, false);
        rig.step("Prepare");
        rig.step("Started");
        QCOMPARE(rig.lines(), QStringList{"firewall all enable killswitch 0.0.0.0 0.0.0.0 -1"});
        // A server that is no IPv4 address lets nothing through rather than break the line.
        rig.controller->setIPv4ServerQarn("not-an-address");
        rig.step("Started");
        QCOMPARE(rig.lines().last(), QString("firewall all enable killswitch 0.0.0.0 0.0.0.0 -1"));
    }

    // A row gives the kill switch mode, the steps for Rig::step, the lines the daemon must get,
    // the words the interface must hear and whether the switch counts as active at the end.
    void courses_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("words");
        QTest::addColumn<bool>("active");
        const QStringList none;
        // Disconnecting ahead of Stopped marks the end as the user's wish, so the removal is sent.
        // Both words here are results: they wait for the daemon's ok, not for the sending of the
        // line.
        QTest::newRow("user disconnect")
            << 1 << QStringList{"Prepare", "Started", "ok", "Connected", "Disconnecting", "Stopped", "ok"}
            << QStringList{kOn, kOff} << QStringList{"ks_activate_ok", "ks_deactivate_ok"} << false;
        // Without Disconnecting the loss is not the user's: the block stays and no removal is
        // sent. Error fires the word, and the Stopped after it does not fire it again.
        QTest::newRow("connection lost fires and keeps the block")
            << 1 << QStringList{"Prepare", "Started", "ok", "Connected", "Error", "Stopped"}
            << QStringList{kOn} << QStringList{"ks_activate_ok", "killswitchactive"} << true;
        QTest::newRow("lost without Error fires at Stopped")
            << 1 << QStringList{"Prepare", "Started", "ok", "Connected", "Stopped"} << QStringList{kOn}
            << QStringList{"ks_activate_ok", "killswitchactive"} << true;
        QTest::newRow("the user removes the fired block")
            << 1 << QStringList{"Prepare", "Started", "ok", "Error", "Stopped", "remove", "ok"}
            << QStringList{kOn, kOff}
            << QStringList{"ks_activate_ok", "killswitchactive", "close_popup", "ks_deactivate_ok"} << false;
        QTest::newRow("a new connection after firing re-arms")
            << 1
            << QStringList{"Prepare", "Started",       "ok",      "Error", "Stopped", "Prepare", "Started",
                           "ok",      "Disconnecting", "Stopped", "ok"}
            << QStringList{kOn, kOn, kOff}
            << QStringList{"ks_activate_ok", "killswitchactive", "ks_activate_ok", "ks_deactivate_ok"}
            << false;
        // keep suppresses the removal that Disconnecting and Stopped would bring, so the block
        // holds over the gap and the second Started just sends kOn again.
        QTest::newRow("user reconnect keeps protection")
            << 1 << QStringList{"Prepare",       "Started", "ok",      "Connected", "keep",
                                "Disconnecting", "Stopped", "Prepare", "Started",   "ok"}
            << QStringList{kOn, kOn} << QStringList{"ks_activate_ok", "ks_activate_ok"} << true;
        // Mode 2 answers the user's disconnect with a mode line in place of kOff. No ok step
        // follows it, so ks_deactivate_ok is published without waiting for the daemon's reply.
        QTest::newRow("persistent disconnect")
            << 2 << QStringList{"Prepare", "Started", "ok", "Connected", "Disconnecting", "Stopped"}
            << QStringList{kOn, "firewall mode persistent killswitch 0.0.0.0 0.0.0.0 activate"}
            << QStringList{"ks_activate_ok", "ks_deactivate_ok"} << false;
        QTest::newRow("persistent connection lost fires")
            << 2 << QStringList{"Prepare", "Started", "ok", "Error", "Stopped"} << QStringList{kOn}
            << QStringList{"ks_activate_ok", "killswitchactive"} << true;
        QTest::newRow("mode 0: Started sends nothing, nothing fires")
            << 0 << QStringList{"Prepare", "Started", "Connected", "Error"} << none << none << false;
        QTest::newRow("activation fails") << 1 << QStringList{"Prepare", "Started", "fail 1"}
                                          << QStringList{kOn} << QStringList{"ks_activate_fail"} << false;
        QTest::newRow("deactivation fails")
            << 1 << QStringList{"Prepare", "Started", "ok", "Disconnecting", "Stopped", "fail 2"}
            << QStringList{kOn, kOff} << QStringList{"ks_activate_ok", "ks_deactivate_fail"} << false;
        // The reply name matches in both steps, but ids 100000 and 1 belong to other requests; our
        // own line stays unanswered, hence no word.
        QTest::newRow("another request's FINISHED is not ours")
            << 1 << QStringList{"Prepare", "Started", "other 100000", "other 1"} << QStringList{kOn} << none
            << false;
        QTest::newRow("Stopped without Prepare does nothing")
            << 1 << QStringList{"Stopped"} << none << none << false;
    }
    void courses()
    {
        QFETCH(int, mode);
        QFETCH(QStringList, steps);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, words);
        QFETCH(bool, active);
        Rig rig(mode);
        // The "other 1" step answers as if our line were the link's first; make ours the second.
        rig.proxy->sendCommand("cleaner \"/tmp\"");
        // Forgets the recorded cleaner line so that lines() starts with the row's own; its id
        // stays used up.
        rig.transport->commands.clear();
        // For the row in which the user removes the fired block, 4 words less killswitchactive and
        // close_popup leave 2 signals.
        QSignalSpy activated(rig.controller.get(), &FireWallController::killSwitchActivatedChanged);
        for (const QString& step : steps) {
            rig.step(step);
            // A failed check inside step() returns from step() alone, so the loop has to ask.
            if (QTest::currentTestFailed())
                return;
        }
        QCOMPARE(rig.lines(), lines);
        QCOMPARE(rig.words, words);
        QCOMPARE(rig.controller->killSwitchActivated(), active);
        // Every result is published, changed or not; the fired word is no result.
        QCOMPARE(activated.count(),
                 words.size() - words.count("killswitchactive") - words.count("close_popup"));
    }

    // Deactivations in a row: the first after start-up stamps, later ones within 5 s are dropped,
    // and the first after an activation is never held back and leaves the stamp alone.
    void repeatGuard()
    {
        // Removals go out at seconds 0, 5, 6 and 10; the ones at 4 and 7 are dropped. Second 5 is
        // exactly 5 s after the first stamp and no longer counts as within.
        Rig rig(1);
        LogCapture log;
        const QDateTime t0 = rig.clock;
        const auto removeAt = [&](int seconds) {
            rig.clock = t0.addSecs(seconds);
            rig.controller->runTaskToRemoveKillSwitch();
        };
        removeAt(0);
        removeAt(4);
        QVERIFY(log.contains("{FireWallController} Operation in progress, skipping"));
        removeAt(5);
        rig.clock = t0.addSecs(6);
        rig.step("Prepare");
        rig.step("Started");
        // Sent 1 s after the stamp of second 5 because an activation came between. Had it stamped
        // too, the one at second 10 would be just 4 s later and dropped.
        removeAt(6);
        removeAt(7);  // 2 s after the stamp of second 5
        removeAt(10); // 5 s after it
        QCOMPARE(rig.lines(), (QStringList{kOff, kOff, kOn, kOff, kOff}));
    }

    void forceStop()
    {
        Rig rig(1);
        QSignalSpy forced(rig.controller.get(), &FireWallController::killSwitchStopForced);
        // The first call in the process's life (the link's first connection) does nothing more.
        rig.controller->forceStop();
        QVERIFY(rig.lines().isEmpty());
        QCOMPARE(forced.count(), 0);

        rig.step("Prepare");
        rig.step("Started");
        rig.step("ok");
        rig.controller->forceStop();
        QCOMPARE(rig.lines(), (QStringList{kOn, kOff}));
        QCOMPARE(forced.count(), 1);
        rig.step("ok");

        // Not active any more: the line goes (past the guard), no signal.
        rig.clock = rig.clock.addSecs(5);
        rig.controller->forceStop();
        QCOMPARE(rig.lines(), (QStringList{kOn, kOff, kOff}));
        QCOMPARE(forced.count(), 1);

        // A kept protection is only given up.
        rig.step("Started");
        rig.step("ok");
        rig.controller->keepProtectionWhenReconnecting();
        rig.controller->forceStop();
        // Three lines from before plus the new kOn make 4: this forceStop sends no removal, yet
        // its signal is emitted.
        QCOMPARE(rig.lines().size(), 4);
        QCOMPARE(forced.count(), 2);
    }

    void modeLines()
    {
        Rig rig(0);
        rig.controller->setModeActivationIsAllowed(false);
        // Mode 2 is written as persistent, 1 as enable and 7, which has no word, as unknown; the
        // last word follows the flag set before.
        rig.controller->setMode(2);
        rig.controller->setModeActivationIsAllowed(true);
        rig.controller->setMode(1);
        rig.controller->setMode(7);
        QCOMPARE(rig.lines(),
                 (QStringList{"firewall mode persistent killswitch 0.0.0.0 0.0.0.0 no_activation",
                              "firewall mode enable killswitch 0.0.0.0 0.0.0.0 activate",
                              "firewall mode unknown killswitch 0.0.0.0 0.0.0.0 activate"}));
        QCOMPARE(rig.controller->mode(), 7);

        // While the link is down nothing changes, not even the mode.
        rig.transport->lose();
        // The proxy may learn of the loss later than lose() returns, so the test waits until it
        // reports the link down.
        QTRY_VERIFY_WITH_TIMEOUT(!rig.proxy->isConnected(), 2000);
        rig.controller->setMode(2);
        QCOMPARE(rig.controller->mode(), 7);
        QCOMPARE(rig.lines().size(), 3);
    }

    void cleanSendsTheRemovalAndWaits()
    {
        Rig rig(1);
        QElapsedTimer timer;
        timer.start();
        rig.controller->clean();
        QCOMPARE(rig.lines(), QStringList{kOff});
        // clean() blocks for the rig's cleanWaitMs of 50; the bound of 40 leaves room for a timer
        // that wakes early.
        QVERIFY(timer.elapsed() >= 40);
    }
};

QTEST_GUILESS_MAIN(TestFireWallController)
#include "test_firewallcontroller.moc"
