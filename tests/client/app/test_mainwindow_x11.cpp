// The main window on a real X display: minimising unmaps it only while a tray exists to bring
// it back, and the tray's left click maps it again.
#include "app/mainwindow.h"
#include "app/qmlapp.h"
#include "app/trayicon.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"
#include "support/xvfbdisplay.h"

#include <QApplication>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;

namespace {

// Runs the window against an Xvfb server and asks that server, through xwininfo, whether the
// window is mapped, since Qt's own flags cannot show that. main starts the display, creates the
// application and, if the environment asks for it, a tray. The test then follows one of two
// branches, so covering both takes two runs.
XvfbDisplay* g_display = nullptr;
bool g_withTray = false;

// The X server's own view of the window: "IsViewable" or "IsUnMapped".
QString mapState(const QWidget& window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"), {QStringLiteral("-id"), QString::number(window.winId())});
    // Also false when xwininfo cannot be started. The empty result equals neither map state, so
    // the comparison fails instead of passing by accident.
    if (!info.waitForFinished(10000))
        return {};
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.trimmed().startsWith(QStringLiteral("Map State:")))
            return line.section(':', 1).trimmed();
    }
    return {};
}

} // namespace

class TestMainWindowX11 : public QObject
{
    Q_OBJECT

private slots:
    void minimiseAndTrayClick()
    {
        QCOMPARE(QSystemTrayIcon::isSystemTrayAvailable(), g_withTray);
        TempXdgHome home;
        auto transport = std::make_shared<StandInTransport>();
        Utils::DaemonProxyIPC proxy(transport, nullptr);
        Settings settings;
        settings.setRunClientInTray(true);
        QHash<QString, QObject*> objects{{"clientSettings", &settings}};
        TrayIcon tray;
        MainWindow window(&proxy, &tray, objects, false);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTRY_COMPARE(mapState(window), QStringLiteral("IsViewable"));

        window.minimizeWindow();
        QVERIFY(window.isMinimized());
        if (!g_withTray) {
            // No tray to come back from: the window stays on the display.
            QTest::qWait(300);
            // A retrying comparison would pass at once on the old state; the fixed wait gives a
            // late unmapping time to show.
            QCOMPARE(mapState(window), QStringLiteral("IsViewable"));
            QVERIFY(window.isVisible());
            return;
        }
        QTRY_COMPARE(mapState(window), QStringLiteral("IsUnMapped"));
        QVERIFY(window.qmlApp()->minimizedState());

        emit tray.systemTrayIcon()->activated(QSystemTrayIcon::Trigger);
        QTRY_COMPARE(mapState(window), QStringLiteral("IsViewable"));
        QVERIFY(!window.isMinimized());
        QVERIFY(!window.qmlApp()->minimizedState());
    }
};

int main(int argc, char** argv)
{
    // Declared before the application, so the server is there when Qt connects and is still there
    // when the application is destroyed.
    XvfbDisplay display;
    if (!display.start()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    g_display = &display;
    // An unset or non-numeric variable reads as 0, which means a run without a tray.
    g_withTray = qEnvironmentVariableIntValue("QARN_TEST_WITH_TRAY") == 1;
    QApplication app(argc, argv);
    if (g_withTray && (!display.startTray() || !XvfbDisplay::waitForTray())) {
        qCritical("trayer gave no tray");
        return 1;
    }
    TestMainWindowX11 test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_mainwindow_x11.moc"
