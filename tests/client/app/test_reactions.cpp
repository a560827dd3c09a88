// The application's reactions to the connection, the kill switch, the network and the daemon
// link, with its components built over a real daemon (in a network namespace of its own).
// Notifications go to a recording sink; the states are driven through the engine's own signal.
#include "app/application.h"
#include "app/mainwindow.h"
#include "app/trayicon.h"
#include "applicationondaemon.h"
#include "foundation/ipc/daemonproxybase.h"
#include "support/daemonprocess.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"
#include "vpn/firewallcontroller.h"
#include "vpn/statistic.h"
#include "vpn/tunnel/connection.h"
#include "vpn/tunnel/parser.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>

using Qarnet::Application;
using Qarnet::Qarn::QarnProcess;
using State = QarnProcess::State;

// Makes QList<int> usable as a QVariant, which is how the steps column of the notifications table
// carries its values.
Q_DECLARE_METATYPE(QList<int>)

namespace {

// Points at the daemon that lives in main, which sets it before the tests run. The tests stop and
// start that daemon through it but don't own it.
QarnTest::DaemonProcess* g_daemon = nullptr;

const QString kConnected = QStringLiteral("You are connected to QARN!");
const QString kRegenerated = QStringLiteral("Reconnected to QARN after keys regeneration!");
const QString kDisconnected = QStringLiteral("You\u2019ve disconnected from QARN!");
const QString kKillSwitch = QStringLiteral("Killswitch activated!");

// A step of a row: a state, or -1 for the engine's key-regeneration reconnect.
constexpr int kNeedReconnection = -1;

} // namespace

// The tests share one Application and one daemon for the whole run. initTestCase brings both up
// once, and init puts the settings, the engine state and the recorded notifications back to a
// known start before each test and each data row.
class TestReactions : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void notifications_data();
    void notifications();
    void killSwitchFiredSaysWhy();
    void reachability_data();
    void reachability();
    void pushedParameters();
    void rateTextsInTheTooltip();
    void daemonRestartReconnectsOncePerReturn();

private:
    Application* app() const { return Application::instance(); }
    // Raises the engine's signal without running an engine, so whatever is connected to it reacts.
    // Tests that only need the application's own state call onQarnStateChanged directly instead.
    void emitState(State state) { emit app()->qarnProcess().nativeStateChanged(state); }

    // The sink appends to both lists at once, so the same index in m_titles and m_texts belongs to
    // one notification.
    QStringList m_titles;
    QStringList m_texts;
};

void TestReactions::initTestCase()
{
    // The daemon has to run before the application starts, because the second wait below expects a
    // live link to it.
    QVERIFY(g_daemon->start());
    // Installed before start so that notifications raised during startup are also recorded.
    app()->setNotificationSink([this](const QString& title, const QString& text) {
        m_titles << title;
        m_texts << text;
    });
    QVERIFY(app()->start());
    // The link's first attempt is still queued: a short watchdog brings a restarted daemon back soon.
    app()->daemonProxy()->setInterval(300);
    // Two separate waits: created components don't prove that the link is up, and the tests need
    // both.
    QTRY_VERIFY_WITH_TIMEOUT(app()->componentsCreated(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(app()->daemonProxy()->isConnected(), 10000);
}

void TestReactions::init()
{
    app()->settings().setEnableNotifications(true);
    app()->settings().setKillSwitch(0);
    app()->settings().setWireguardUse(false);
    // Sent before the lists are cleared. A previous test may have ended in Connected, and the
    // disconnect notification this can raise must not count for the next test.
    emitState(QarnProcess::Stopped);
    m_titles.clear();
    m_texts.clear();
}

// Each row gives the engine events in order and the exact titles they must produce. An empty title
// list means that the user sees nothing.
void TestReactions::notifications_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<QList<int>>("steps");
    QTest::addColumn<QStringList>("titles");
    const int stopped = QarnProcess::Stopped;
    const int connected = QarnProcess::Connected;
    // Prepare adds no title, Connected adds the first and Stopped the second, so three steps give
    // two notifications.
    QTest::newRow("connected then stopped") << true << QList<int>{QarnProcess::Prepare, connected, stopped}
                                            << QStringList{kConnected, kDisconnected};
    // Stopped is silent here because the attempt never reached Connected: there was no protection
    // to lose.
    QTest::newRow("a failed attempt")
        << true << QList<int>{QarnProcess::Prepare, QarnProcess::Error, stopped} << QStringList{};
    // The reconnect request changes two later reactions: the Stopped in between raises no
    // disconnect title, and the next Connected announces the new keys instead of a plain
    // connection.
    QTest::newRow("keys regenerated")
        << true << QList<int>{connected, kNeedReconnection, QarnProcess::Disconnecting, stopped, connected}
        << QStringList{kConnected, kRegenerated};
    // The request is used up by one Connected. The Stopped and Connected after it get their
    // ordinary titles again.
    QTest::newRow("regeneration over, plain again")
        << true << QList<int>{kNeedReconnection, connected, stopped, connected}
        << QStringList{kRegenerated, kDisconnected, kConnected};
    QTest::newRow("notifications off") << false << QList<int>{connected, stopped} << QStringList{};
}

void TestReactions::notifications()
{
    QFETCH(bool, enabled);
    QFETCH(QList<int>, steps);
    QFETCH(QStringList, titles);
    app()->settings().setEnableNotifications(enabled);
    for (int step : steps) {
        if (step == kNeedReconnection)
            emit app()->qarnProcess().needReconnection();
        else
            emitState(static_cast<State>(step));
    }
    // Compares the whole list, so an extra, missing or reordered notification fails the row as
    // well.
    QCOMPARE(m_titles, titles);
    // Only the disconnect title comes with a warning. Both connected titles, plain and after
    // regeneration, share the other text.
    for (int i = 0; i < m_titles.size(); ++i) {
        const QString expected =
            m_titles[i] == kDisconnected
                ? QStringLiteral("You are no longer protected by QARN. We recommend you connect again.")
                : QStringLiteral(
                      "Enjoy your privacy! You are now browsing the internet completely anonymously.");
        QCOMPARE(m_texts[i], expected);
    }
}

void TestReactions::killSwitchFiredSaysWhy()
{
    // The tunnel drops while the kill switch is on connection: the controller fires, and the
    // user learns why the internet is gone instead of reading a plain disconnect.
    LogCapture log;
    app()->settings().setKillSwitch(1);
    Qarnet::TrayIcon* tray = app()->trayIcon();
    // Hidden first, so that the visibility check further down passes only if the reaction to the
    // kill switch shows the window.
    app()->mainWindow()->hide();
    // Walks through a whole connection, because the kill switch in this mode fires on the drop
    // from Connected to Stopped.
    for (State state :
         {QarnProcess::Prepare, QarnProcess::Started, QarnProcess::Connected, QarnProcess::Stopped})
        emitState(state);
    QVERIFY(app()->fireWallController()->killSwitchEventFired());
    // The kill switch title takes the place of the disconnect title. With both present, the list
    // would have three entries and the comparison would fail.
    QCOMPARE(m_titles, (QStringList{kConnected, kKillSwitch}));
    QCOMPARE(m_texts.last(),
             QStringLiteral("You\u2019ve lost the connection to QARN. Internet access has been "
                            "temporarily disabled to prevent exposure."));
    QVERIFY(app()->mainWindow()->isVisible());
    QVERIFY(tray->menu()->actions().contains(tray->killSwitchAction()));
    QVERIFY(log.contains("{Application} QARN state is 'stopped' (1). killswitch state: true"));

    // The removal's report keeps the entry while nothing fired, and drops it once something did.
    app()->onKillswitchState(QStringLiteral("ks_deactivate_ok"));
    QVERIFY(!tray->menu()->actions().contains(tray->killSwitchAction()));
}

// Which change matters depends on the protocol: OpenVPN reconnects on a new default route,
// WireGuard on changed addresses. In the four states of the first loop the change is logged either
// way, so reconnects and logged are separate columns.
void TestReactions::reachability_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("wireguard");
    QTest::addColumn<bool>("routeChange");
    QTest::addColumn<bool>("reconnects");
    QTest::addColumn<bool>("logged");
    for (int state :
         {QarnProcess::Started, QarnProcess::Connected, QarnProcess::Reconnecting, QarnProcess::Prepare}) {
        const QString name = QarnProcess::stateWord(static_cast<State>(state));
        QTest::addRow("%s openvpn route", qPrintable(name)) << state << false << true << true << true;
        QTest::addRow("%s openvpn addresses", qPrintable(name)) << state << false << false << false << true;
        QTest::addRow("%s wireguard route", qPrintable(name)) << state << true << true << false << true;
        QTest::addRow("%s wireguard addresses", qPrintable(name)) << state << true << false << true << true;
    }
    // In these states there is no tunnel to restore. The two rows per state use the combinations
    // that do reconnect in the loop above, so the state alone makes the difference.
    for (int state : {QarnProcess::Stopped, QarnProcess::Disconnecting, QarnProcess::Error}) {
        const QString name = QarnProcess::stateWord(static_cast<State>(state));
        QTest::addRow("%s openvpn route", qPrintable(name)) << state << false << true << false << false;
        QTest::addRow("%s wireguard addresses", qPrintable(name)) << state << true << false << false << false;
    }
}

void TestReactions::reachability()
{
    QFETCH(int, state);
    QFETCH(bool, wireguard);
    QFETCH(bool, routeChange);
    QFETCH(bool, reconnects);
    QFETCH(bool, logged);
    app()->settings().setWireguardUse(wireguard);
    // Calls the slot directly to set the state under test. The check after it makes sure that the
    // application really took that state before the network change arrives.
    app()->onQarnStateChanged(static_cast<State>(state));
    QCOMPARE(static_cast<int>(app()->lastState()), state);

    // The log capture and the spy start after the state change, so they see only what the
    // reachability call causes.
    LogCapture log;
    QSignalSpy actions(app()->trayIcon(), &Qarnet::TrayIcon::action);
    app()->onReachabilityChanged(true, routeChange);
    QCOMPARE(actions.count(), reconnects ? 1 : 0);
    if (reconnects)
        QCOMPARE(actions.at(0).at(0).toString(), QStringLiteral("reconnect"));
    // The wording follows the kind of change and not the protocol. It is also expected in rows
    // where no action is sent, so the log line alone doesn't prove a reconnect.
    const QString line = QStringLiteral("{Application} Send 'reconnect' signal due to ") +
                         (routeChange ? "DEFAULT ROUTE" : "AVAILABLE IPs") + " change";
    QCOMPARE(log.contains(line), logged);
}

// Writes the address into the shared Connection object and then raises the parser's signal by
// hand, so no server reply is needed. The address must be set before the signal, as the reaction
// reads it from there.
void TestReactions::pushedParameters()
{
    QSignalSpy ready(app(), &Application::fireVpnIPReady);
    auto* connection = Qarnet::Qarn::Tunnel::Connection::instance();
    auto* parser = Qarnet::Qarn::Tunnel::Parser::Instance();

    connection->push.ifconfig.local = QHostAddress(QStringLiteral("10.8.0.6"));
    emit parser->pushReplyParsed(true);
    QCOMPARE(ready.count(), 1);
    QCOMPARE(ready.at(0).at(0).toString(), QStringLiteral("10.8.0.6"));

    // An IPv6 local address is not announced: the count below still has to be 1 after this signal.
    connection->push.ifconfig.local = QHostAddress(QStringLiteral("fd00::6"));
    emit parser->pushReplyParsed(true);
    // Capturing starts after the IPv6 signal, so the failure line can only come from the reply
    // reported as not parsed.
    LogCapture log;
    emit parser->pushReplyParsed(false);
    QCOMPARE(ready.count(), 1);
    QVERIFY(log.contains("{Application} PUSH parse failed:"));
}

void TestReactions::rateTextsInTheTooltip()
{
    QSystemTrayIcon* icon = app()->trayIcon()->systemTrayIcon();
    emitState(QarnProcess::Connected);
    // The first value is shown with the down arrow, the second with the up arrow, both multiplied
    // by 8. 250000 * 8 / 1048576 is 1.907, shown as 1.91 Mb/s. 12500 * 8 / 1024 is 97.66, of which
    // the tooltip shows the whole part as 97.0 Kb/s.
    emit app()->statistic()->currentSpeed(250000, 12500);
    QCOMPARE(icon->toolTip(), QStringLiteral("QARN\n\u2193 1.91 Mb/s  \u2191 97.0 Kb/s"));
    // Connected keeps the rates; any other state clears them with the badge.
    emitState(QarnProcess::Connected);
    QVERIFY(icon->toolTip().contains(QStringLiteral("Mb/s")));
    emitState(QarnProcess::Reconnecting);
    QCOMPARE(icon->toolTip(), QStringLiteral("QARN"));
}

void TestReactions::daemonRestartReconnectsOncePerReturn()
{
    // Persistent: each return puts the mode back before the new start.
    app()->settings().setKillSwitch(2);
    // Sets the state that the application has to come back to after the link returns.
    app()->onQarnStateChanged(QarnProcess::Connected);
    // One capture spans both rounds, so the counts below add up: each line must be there once
    // after the first round and twice after the second. A repeated reaction within one return
    // would break the equality.
    LogCapture log;
    for (int round = 1; round <= 2; ++round) {
        QCOMPARE(g_daemon->stop(), 0);
        // The loss must be noticed before Stopped is sent. Only then does the application treat
        // Stopped as a result of the lost link and keep Connected as its last state.
        QTRY_VERIFY_WITH_TIMEOUT(app()->daemonLinkLost(), 10000);
        // The engine reports the tunnel gone with the link; the state to come back to stays.
        emitState(QarnProcess::Stopped);
        QCOMPARE(app()->lastState(), QarnProcess::Connected);

        QVERIFY(g_daemon->start());
        QTRY_VERIFY_WITH_TIMEOUT(!app()->daemonLinkLost(), 15000);
        QCOMPARE(log.texts().filter("{Application} trying to reconnect...").size(), round);
        QCOMPARE(log.texts().filter("{Application} On daemon-proxy connected finished").size(), round);
        // The mode set at the top of the test must reach the daemon again on each return, as the
        // daemon was started anew.
        QCOMPARE(log.texts().filter("args 'firewall mode persistent killswitch").size(), round);
        QCOMPARE(log.texts().filter("Daemon proxy connected, got after reconnect state: true").size(), round);
        // Connected again as far as the application knows: the next return runs it again.
        app()->onQarnStateChanged(QarnProcess::Connected);
    }

    // A return after a loss in Stopped reconnects nothing.
    app()->onQarnStateChanged(QarnProcess::Stopped);
    QCOMPARE(g_daemon->stop(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(app()->daemonLinkLost(), 10000);
    QVERIFY(g_daemon->start());
    QTRY_VERIFY_WITH_TIMEOUT(!app()->daemonLinkLost(), 15000);
    // Still 2 from the two rounds above: this third return added no reconnect.
    QCOMPARE(log.texts().filter("{Application} trying to reconnect...").size(), 2);
}

int main(int argc, char** argv)
{
    // Created first and so destroyed last: the daemon and the application run entirely within the
    // life of the temporary home.
    TempXdgHome home;
    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    // Qt reads these when the GUI application and its first Quick scene are created, so they have
    // to be set before the run below. They let the windows work without a display or a GPU.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QarnTest::DaemonProcess daemon;
    g_daemon = &daemon;

    return runApplicationTest<TestReactions>(argc, argv, daemon);
}

#include "test_reactions.moc"
