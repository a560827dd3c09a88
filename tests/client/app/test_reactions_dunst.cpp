// The kill switch's notification from the application reaches a real notification server (dunst
// on a display of the test's own, in a private D-Bus session), seen on the bus with dbus-monitor.
#include "app/application.h"
#include "foundation/desktop/linux/desktopnotifier.h"
#include "foundation/ipc/daemonproxybase.h"
#include "support/tempxdghome.h"
#include "support/xvfbdisplay.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

using Qarnet::Application;
using Qarnet::DesktopNotifier;

// Follows one notification along its whole way: the application raises it, DesktopNotifier reports
// it as delivered, and the bus monitor shows that the text was really sent.
class TestReactionsDunst : public QObject
{
    Q_OBJECT

private slots:
    void killSwitchNotificationReachesTheServer()
    {
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QProcess monitor;
        // Started before anything can notify, since dbus-monitor shows only calls made after it
        // has subscribed. The filter leaves only Notify calls.
        monitor.start(
            QStringLiteral("dbus-monitor"),
            {"--session", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"});
        QVERIFY(monitor.waitForStarted(5000));
        QTRY_VERIFY_WITH_TIMEOUT(monitor.bytesAvailable() > 0, 5000); // subscribed

        QProcess dunst;
        // An empty configuration keeps the user's own dunst rules out of the test.
        dunst.start(QStringLiteral("dunst"), {"-config", "/dev/null"});
        QVERIFY(dunst.waitForStarted(5000));
        auto* bus = QDBusConnection::sessionBus().interface();
        // A started process isn't yet a server: the notification can be delivered only once dunst
        // owns the service name on the bus.
        QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QLatin1String(DesktopNotifier::kService)).value(),
                                 15000);

        // No daemon here: the components come on the link's failure.
        Application* app = Application::instance();
        app->start();
        QTRY_VERIFY_WITH_TIMEOUT(app->componentsCreated(), 10000);
        app->settings().setEnableNotifications(true);

        QSignalSpy delivered(DesktopNotifier::instance(), &DesktopNotifier::delivered);
        app->onKillswitchState(QStringLiteral("killswitchactive"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, 5000);
        QByteArray seen;
        // The macro evaluates this expression again and again. Each pass appends what has arrived,
        // so a message split over several reads is still found.
        QTRY_VERIFY_WITH_TIMEOUT((seen += monitor.readAllStandardOutput()).contains("Killswitch activated!"),
                                 5000);
        QVERIFY(seen.contains("Internet access has been temporarily disabled to prevent exposure."));

        dunst.terminate();
        dunst.waitForFinished(5000);
        monitor.kill();
        monitor.waitForFinished(2000);
    }
};

int main(int argc, char** argv)
{
    TempXdgHome home;
    XvfbDisplay display;
    // The display has to be up before the application is built, because a GUI application connects
    // to it in its constructor.
    if (!display.start()) {
        qCritical() << "Xvfb did not start";
        return 1;
    }
    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    // The arguments need writable storage that outlives the application. Qt keeps a reference to
    // the count and uses the array for as long as the application exists, so all of them are
    // locals declared before it.
    std::string program = argv[0];
    std::string option = "--daemon-socket";
    // Nothing listens at this path in the temporary home, so the link to the daemon fails, which
    // is what the test builds on.
    std::string socket = home.dataHome().toStdString() + "/no-daemon.sock";
    std::vector<char*> appArgs{program.data(), option.data(), socket.data(), nullptr};
    int appArgc = 3;
    Application app(appArgc, appArgs.data());
    QString error;
    if (!app.parseCommandLine(&error))
        return 1;
    TestReactionsDunst test;
    // The test runner gets the real command line. The application has parsed only its own list, so
    // the options of the two don't mix.
    return QTest::qExec(&test, argc, argv);
}

#include "test_reactions_dunst.moc"
