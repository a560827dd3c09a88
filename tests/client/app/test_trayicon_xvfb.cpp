// The tray icon on a real X display with a tray: available and visible.
#include "app/trayicon.h"
#include "support/xvfbdisplay.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QtTest>

// Checks that the icon is visible once constructed, stays visible through a state change and
// disappears when hidden. main() replaces the usual test macro because the display must be running
// before the application object is made.
class TestTrayIconXvfb : public QObject
{
    Q_OBJECT

private slots:
    void visibleInARealTray()
    {
        QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
        Qarnet::TrayIcon tray;
        QVERIFY(tray.systemTrayIcon()->isVisible());
        tray.onQarnStateChanged(Qarnet::Qarn::QarnProcess::Connected);
        QCOMPARE(tray.iconName(), QString("tray-connected"));
        QVERIFY(tray.systemTrayIcon()->isVisible());
        tray.hideSystemTrayIcon();
        QVERIFY(!tray.systemTrayIcon()->isVisible());
    }
};

int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it.
    XvfbDisplay display;
    if (!display.start()) {
        qCritical("Xvfb did not start");
        return 1;
    }
    QApplication app(argc, argv);
    // The tray is started and awaited here because the test requires one at once.
    if (!display.startTray() || !XvfbDisplay::waitForTray()) {
        qCritical("no tray on %s", qPrintable(display.display()));
        return 1;
    }
    TestTrayIconXvfb test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_trayicon_xvfb.moc"
