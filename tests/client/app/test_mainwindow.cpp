// The main window offscreen: what closing, the shortcuts, the tray's Quit and the system's quit
// lead to, minimising without a tray, the minimised state the controller sees, the fixed height
// and the theme.
#include "app/mainwindow.h"
#include "app/qmlapp.h"
#include "app/trayicon.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/desktop/macosfunctions.h"
#include "foundation/settings/settings.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QWindow>
#include <QtTest/qtestspontaneevent.h>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;

namespace {

struct Rig
{
    Rig()
    {
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Settings>();
        // The hash holds bare pointers while the unique_ptr keeps ownership. It is filled before
        // the window is built, because the constructor is handed it.
        objects.insert("clientSettings", settings.get());
        tray = std::make_unique<TrayIcon>();
        window = std::make_unique<MainWindow>(proxy.get(), tray.get(), objects, false);
        window->show();
        window->activateWindow();
    }

    bool active() { return QTest::qWaitForWindowActive(window.get()); }

    // Members are destroyed in reverse order: the window goes first, then the tray, settings and
    // proxy it was given as raw pointers, and the home last.
    TempXdgHome home;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Settings> settings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<TrayIcon> tray;
    std::unique_ptr<MainWindow> window;
};

} // namespace

class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before every data row too, so a dock icon hidden by one run cannot spoil
    // the dockIconVisible check in another.
    void init() { MacOSFunctions::setDockIconVisible(true); }

    void quitWays_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("asks");

        const QStringList ways{"close",     "close by the window system", "Ctrl+Q",
                               "tray Quit", "requestToQuitApp",           "aboutToQuit"};
        for (const QString& way : ways)
            QTest::addRow("stopped, %s", qPrintable(way)) << false << way << false;
        // While connected, four of the six ways must ask first; requestToQuitApp and aboutToQuit
        // quit without a question.
        for (const QString& way : ways)
            QTest::addRow("connected, %s", qPrintable(way))
                << true << way << !(way == "requestToQuitApp" || way == "aboutToQuit");
    }
    void quitWays()
    {
        QFETCH(bool, connected);
        QFETCH(QString, way);
        QFETCH(bool, asks);

        Rig rig;
        QVERIFY(rig.active());
        MainWindow& window = *rig.window;
        window.onQarnStateChanged(connected ? QarnProcess::Connected : QarnProcess::Stopped);
        // The spies start after the state change, so they count only what the way of quitting
        // causes.
        QSignalSpy quit(&window, &MainWindow::quitRequest);
        QSignalSpy dialog(window.qmlApp(), &QmlApp::showExitDialog);

        if (way == "close") {
            QCloseEvent event;
            QApplication::sendEvent(&window, &event);
            // A QCloseEvent starts out accepted, so a refusal here means the window's own handler
            // ignored it.
            QVERIFY(!event.isAccepted());
            // Not from the window system: the application hides first.
            QVERIFY(!window.isVisible());
        } else if (way == "close by the window system") {
            QCloseEvent event;
            // This Qt Test helper sets the mark on any event; without it the close would look like
            // the application's own and take the branch above.
            QSpontaneKeyEvent::setSpontaneous(&event);
            // notify, not sendEvent: sendEvent clears the spontaneous mark.
            qApp->notify(&window, &event);
            // Stopped lets the close through, connected refuses it. The window stays visible
            // either way, since a bare event does not hide a widget as QWidget::close() does.
            QCOMPARE(event.isAccepted(), !connected);
            QVERIFY(window.isVisible());
        } else if (way == "Ctrl+Q") {
            QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
        } else if (way == "tray Quit") {
            rig.tray->quitAction()->trigger();
        } else if (way == "requestToQuitApp") {
            window.requestToQuitApp();
        } else {
            // aboutToQuit is a private signal that cannot be emitted from here; invoking it by
            // name runs the connected slots without ending the application.
            QMetaObject::invokeMethod(qApp, "aboutToQuit");
        }

        if (!asks) {
            QCOMPARE(quit.count(), 1);
            // The question comes with a delay, so a count of zero proves something only after a
            // wait.
            QTest::qWait(200);
            QCOMPARE(dialog.count(), 0);
            return;
        }
        QCOMPARE(quit.count(), 0);
        // Zero now and one a little later: the request for the dialog comes from the event loop,
        // not from within the call. After a plain close the window was hidden, so the visibility
        // check below also shows that it came back for the question.
        QCOMPARE(dialog.count(), 0);
        QTRY_COMPARE(dialog.count(), 1);
        QCOMPARE(quit.count(), 0);
        QVERIFY(window.isVisible());
        QVERIFY(!window.isMinimized());

        emit window.qmlApp()->acceptedExit();
        QCOMPARE(quit.count(), 1);
    }

    void quitOnceThenIdle()
    {
        Rig rig;
        MainWindow& window = *rig.window;
        window.onQarnStateChanged(QarnProcess::Connected);
        QSignalSpy quit(&window, &MainWindow::quitRequest);
        LogCapture log;

        window.requestToQuitApp();
        window.requestToQuitApp();
        QCOMPARE(quit.count(), 1);
        // The filter matches substrings, so the second call's "already in progress" line is not
        // counted and one match means one start.
        QCOMPARE(
            log.texts().filter("{MainWindow} Exit handler (system quit / user request),  started").size(), 1);
        QVERIFY(log.contains("{MainWindow} Exit handler (system quit / user request) already in progress"));

        // Quitting: nothing brings the window back, and a close goes through.
        window.hide();
        window.showOnTop();
        QVERIFY(!window.isVisible());
        // The same kind of close event is refused in quitWays; here it is accepted because
        // quitting has already begun.
        QCloseEvent event;
        QApplication::sendEvent(&window, &event);
        QVERIFY(event.isAccepted());
    }

    void minimisingWithoutTrayKeepsTheWindow_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("line");
        QTest::newRow("Ctrl+M") << int(Qt::Key_M) << "{MainWindow} Qt::ControlModifier + Qt::Key_M";
        QTest::newRow("Ctrl+W") << int(Qt::Key_W) << "{MainWindow} Qt::ControlModifier + Qt::Key_W";
    }
    void minimisingWithoutTrayKeepsTheWindow()
    {
        QFETCH(int, key);
        QFETCH(QString, line);
        Rig rig;
        QVERIFY(rig.active());
        MainWindow& window = *rig.window;
        // Stored on, but offscreen there is no tray to come back from.
        rig.settings->setRunClientInTray(true);
        QVERIFY(!window.findChild<QMenuBar*>());
        LogCapture log;

        QTest::keyClick(&window, Qt::Key(key), Qt::ControlModifier);
        QVERIFY(log.contains(line));
        QVERIFY(window.isMinimized());
        // A minimised widget still counts as visible to Qt while a hidden one does not, so the two
        // checks together tell minimising from hiding.
        QVERIFY(window.isVisible());
        QVERIFY(MacOSFunctions::dockIconVisible());
        QVERIFY(window.qmlApp()->minimizedState());
    }

    void trayBringsTheWindowBack()
    {
        Rig rig;
        MainWindow& window = *rig.window;
        QSystemTrayIcon* icon = rig.tray->systemTrayIcon();

        window.hide();
        rig.tray->showAction()->trigger();
        QVERIFY(window.isVisible());

        window.minimizeWindow();
        // Of the three activation reasons tried, Context and DoubleClick must leave the window
        // minimised, and only Trigger restores it.
        emit icon->activated(QSystemTrayIcon::Context);
        emit icon->activated(QSystemTrayIcon::DoubleClick);
        QVERIFY(window.isMinimized());
        emit icon->activated(QSystemTrayIcon::Trigger);
        QVERIFY(!window.isMinimized());
        QVERIFY(window.isVisible());
    }

    void minimisedStateFollowsChangesOnly()
    {
        Rig rig;
        MainWindow& window = *rig.window;
        QSignalSpy changed(window.qmlApp(), &QmlApp::minimizedStateChanged);

        window.minimizeWindow();
        QCOMPARE(changed.count(), 1);
        // The state is already minimised, so neither this call nor setBackground(true) may signal
        // again. The count goes 1, 1, then 2 on showOnTop, and setBackground(false) leaves it at
        // 2.
        window.minimizeWindow();
        window.setBackground(true);
        QCOMPARE(changed.count(), 1);

        window.showOnTop();
        QVERIFY(!window.isMinimized());
        QCOMPARE(changed.count(), 2);
        QCOMPARE(changed.last().first().toBool(), false);
        window.setBackground(false);
        QCOMPARE(changed.count(), 2);
    }

    void adjustedSize_data()
    {
        QTest::addColumn<int>("available");
        QTest::addColumn<int>("frameExtra");
        QTest::addColumn<QSize>("expected");
        // Below the wanted 650 the frame is taken off: 600 - 30 = 570. From 650 upwards the wanted
        // height is kept whatever the frame, and the width stays 500 throughout.
        QTest::newRow("600 high") << 600 << 30 << QSize(500, 570);
        QTest::newRow("600 high, no frame") << 600 << 0 << QSize(500, 600);
        QTest::newRow("exactly 650") << 650 << 30 << QSize(500, 650);
        QTest::newRow("900 high") << 900 << 30 << QSize(500, 650);
    }
    void adjustedSize()
    {
        QFETCH(int, available);
        QFETCH(int, frameExtra);
        QFETCH(QSize, expected);
        QCOMPARE(MainWindow::adjustedSize(available, frameExtra, QSize(500, 650)), expected);
    }

    void formAndTheme()
    {
        Rig rig;
        MainWindow& window = *rig.window;
        QCOMPARE(window.objectName(), QStringLiteral("MainWindow"));
        QCOMPARE(window.windowTitle(), QStringLiteral("QARN"));
        QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(window.centralWidget(), static_cast<QWidget*>(window.qmlApp()->quickWidget()));
        QCOMPARE(rig.settings->themeDark(), window.isDarkTheme());

        QPalette dark = window.palette();
        // Only the Light role changes between the two palettes, so it alone decides the theme:
        // #202020 gives dark, #ffffff gives light. The setting must follow within the setPalette
        // call, as nothing waits here.
        dark.setColor(QPalette::Light, QColor("#202020"));
        window.setPalette(dark);
        QVERIFY(rig.settings->themeDark());
        dark.setColor(QPalette::Light, QColor("#ffffff"));
        window.setPalette(dark);
        QVERIFY(!rig.settings->themeDark());
    }
};

QTEST_MAIN(TestMainWindow)
#include "test_mainwindow.moc"
