// The tray icon offscreen (no tray there, but pictures and menus work): the picture rules, the
// menu after each state, and the action words.
#include "app/trayicon.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QtTest>

using Qarnet::TrayIcon;
using State = Qarnet::Qarn::QarnProcess::State;
using Qarnet::Qarn::QarnProcess;

namespace {

// Drives a TrayIcon through connection states, kill switch modes and the active flag, and compares
// the picture name, the menu's texts and the emitted signals with fixed expectations. menuOf turns
// the menu into a list of texts with a dash for each separator, so one comparison covers both
// content and order. Each test makes its own tray; within a test the state carries over from call
// to call, so the order of the calls is part of what is checked.
QStringList menuOf(const TrayIcon& tray)
{
    QStringList items;
    for (QAction* action : tray.menu()->actions()) {
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return items;
}

// The ampersands mark the keyboard shortcuts and belong to the action texts, so they have to match
// too.
const QStringList kStopped{"&Connect", "&Show", "-", "&Quit"};
const QStringList kStoppedKillSwitch{"&Connect", "&Show", "&Disable killswitch", "-", "&Quit"};
const QStringList kRunning{"&Disconnect", "&Show", "-", "&Quit"};
// Offers neither connect nor disconnect while a disconnect is under way.
const QStringList kDisconnecting{"&Show", "-", "&Quit"};

} // namespace

class TestTrayIcon : public QObject
{
    Q_OBJECT

private slots:
    void startsStoppedWithEveryPicture()
    {
        TrayIcon tray;
        QCOMPARE(tray.iconName(), QString("tray-disconnected"));
        QCOMPARE(menuOf(tray), kStopped);
        for (const char* name : {"tray-connecting", "tray-connected", "tray-disconnecting", "tray-killswitch",
                                 "tray-disconnected"}) {
            // An icon built from a missing resource raises no error, so the files are looked up
            // one by one and the message names the absent path.
            const QString path = QStringLiteral(":/icons/osx/%1@2x.png").arg(name);
            QVERIFY2(QFile::exists(path), qPrintable(path));
        }
        QVERIFY(!tray.systemTrayIcon()->icon().isNull());
    }

    // Crosses eight states with two flag values and two modes, which gives 32 rows.
    void pictures_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("active");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("picture");
        // The picture for each state before the kill switch is taken into account. Error shows
        // tray-killswitch whatever the flag and mode.
        const QList<QPair<int, QString>> states{{QarnProcess::Started, "tray-connecting"},
                                                {QarnProcess::Reconnecting, "tray-connecting"},
                                                {QarnProcess::Prepare, "tray-connecting"},
                                                {QarnProcess::Connected, "tray-connected"},
                                                {QarnProcess::Disconnecting, "tray-disconnecting"},
                                                {QarnProcess::Error, "tray-killswitch"},
                                                {QarnProcess::Stopped, "tray-disconnected"},
                                                {QarnProcess::PingFail, "tray-disconnected"}};
        for (const auto& [state, picture] : states) {
            for (bool active : {false, true}) {
                for (int mode : {1, 2}) {
                    QString expected = picture;
                    // Only Stopped and PingFail are idle, and only there can the kill switch
                    // change the picture. Stopped with active=0 and mode=1 stays
                    // tray-disconnected; with active=1 or mode=2 it becomes tray-killswitch.
                    // Started remains tray-connecting in all four combinations.
                    const bool idle = picture == "tray-disconnected";
                    // Connected clears the active flag; the rest keep it.
                    if (idle && ((active && state != QarnProcess::Connected) || mode == 2)) {
                        expected = "tray-killswitch";
                    }
                    QTest::addRow("%d active=%d mode=%d", state, active, mode)
                        << state << active << mode << expected;
                }
            }
        }
    }

    void pictures()
    {
        QFETCH(int, state);
        QFETCH(bool, active);
        QFETCH(int, mode);
        QFETCH(QString, picture);
        TrayIcon tray;
        // Mode and flag go in before the state, so the name compared is the one left by the state
        // change.
        tray.onSettingsKillSwitchModeChanged(mode);
        tray.setKillSwitchItemVisible(active);
        tray.onQarnStateChanged(State(state));
        QCOMPARE(tray.iconName(), picture);
    }

    void menuFollowsTheState()
    {
        TrayIcon tray;
        tray.onSettingsKillSwitchModeChanged(1);
        // One tray walks through these steps in order. The repeated states would expose items
        // added twice. Error gives the plain stopped menu here because the active flag was never
        // set, and NetworkError gives the same menu as Disconnecting.
        const QList<QPair<State, QStringList>> steps{
            {QarnProcess::Started, kRunning},
            {QarnProcess::Started, kRunning},
            {QarnProcess::Connected, kRunning},
            {QarnProcess::Reconnecting, kRunning},
            {QarnProcess::Disconnecting, kDisconnecting},
            {QarnProcess::Disconnecting, kDisconnecting},
            {QarnProcess::Stopped, kStopped},
            {QarnProcess::Stopped, kStopped},
            {QarnProcess::Prepare, kRunning},
            {QarnProcess::Error, kStopped},
            {QarnProcess::NetworkError, kDisconnecting},
            {QarnProcess::Connected, kRunning},
        };
        for (const auto& [state, menu] : steps) {
            tray.onQarnStateChanged(state);
            QCOMPARE(menuOf(tray), menu);
        }
    }

    void killSwitchItem()
    {
        TrayIcon tray;
        tray.setKillSwitchItemVisible(true); // not allowed before the mode is known
        QCOMPARE(menuOf(tray), kStopped);
        // The picture follows the active flag at once, even though the menu item is still held
        // back.
        QCOMPARE(tray.iconName(), QString("tray-killswitch"));

        // The earlier request was kept: the item appears as soon as the mode is known, with no
        // second call.
        tray.onSettingsKillSwitchModeChanged(1);
        QCOMPARE(menuOf(tray), kStoppedKillSwitch);
        tray.onQarnStateChanged(QarnProcess::Stopped);
        tray.setKillSwitchItemVisible(true);
        QCOMPARE(menuOf(tray), kStoppedKillSwitch); // never twice

        // A running connection takes the item out of the menu but leaves the active flag set,
        // which the next step relies on.
        tray.onQarnStateChanged(QarnProcess::Started);
        QCOMPARE(menuOf(tray), kRunning);
        tray.onQarnStateChanged(QarnProcess::Error); // still active: the item comes back
        QCOMPARE(menuOf(tray), kStoppedKillSwitch);

        tray.onQarnStateChanged(QarnProcess::Connected); // no longer active
        tray.onQarnStateChanged(QarnProcess::Stopped);
        QCOMPARE(menuOf(tray), kStopped);
        QCOMPARE(tray.iconName(), QString("tray-disconnected"));

        // Switching on and off again within one state has to restore both the menu and the
        // picture.
        tray.setKillSwitchItemVisible(true);
        tray.setKillSwitchItemVisible(false);
        QCOMPARE(menuOf(tray), kStopped);
        QCOMPARE(tray.iconName(), QString("tray-disconnected"));
    }

    void actionWords()
    {
        TrayIcon tray;
        // Each action signal carries a word and an origin; the spy keeps them in the order they
        // were emitted.
        QSignalSpy words(&tray, &TrayIcon::action);
        QSignalSpy killSwitch(&tray, &TrayIcon::disableKillSwitchAction);
        QSignalSpy enable(&tray, &TrayIcon::enable);
        tray.connectAction()->trigger();
        // True gives the same pair as the menu action, connect and manually; false leaves the
        // origin empty.
        tray.sendConnectSignal(true);
        tray.sendConnectSignal(false);
        // A new tray's menu has no disconnect item, yet its action can still be triggered.
        tray.disconnectAction()->trigger();
        tray.sendDisconnectSignal();
        tray.sendReconnectSignal();
        tray.killSwitchAction()->trigger();
        QList<QStringList> got;
        for (const QList<QVariant>& args : words) {
            got << QStringList{args.at(0).toString(), args.at(1).toString()};
        }
        QCOMPARE(got, (QList<QStringList>{{"connect", "manually"},
                                          {"connect", "manually"},
                                          {"connect", ""},
                                          {"disconnect", ""},
                                          {"disconnect", ""},
                                          {"reconnect", ""}}));
        // The kill switch action has a signal of its own and adds no entry to the action words.
        QCOMPARE(killSwitch.size(), 1);
        QCOMPARE(enable.size(), 0);
    }

    void connectGateMenuAndHide()
    {
        TrayIcon tray;
        tray.setPossibleConnect(false);
        QVERIFY(!tray.connectAction()->isEnabled());
        // Enabling the action directly is enough to lift the block set by
        // setPossibleConnect(false).
        tray.setConnectActionEnabled(true);
        QVERIFY(tray.connectAction()->isEnabled());
        tray.deactivateTrayIconMenu();
        QVERIFY(!tray.menu()->isEnabled());
        tray.hideSystemTrayIcon();
        QVERIFY(!tray.systemTrayIcon()->isVisible());
    }
};

QTEST_MAIN(TestTrayIcon)
#include "test_trayicon.moc"
