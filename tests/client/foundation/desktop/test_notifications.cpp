// Notifications: one reaches a real notification server (dunst on a virtual display, seen on the
// bus with dbus-monitor); without a server, or without a bus, the call returns at once and the
// tray icon's message stands in.
#include "foundation/desktop/linux/desktopnotifier.h"
#include "foundation/desktop/macosfunctions.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <signal.h>
#include <unistd.h>

using Qarnet::DesktopNotifier;

namespace {

// Ends the dunst that xvfb-run started; xvfb-run then stops its display and cleans up itself.
void stopDunst(QProcess& xvfbRun)
{
    // A process that has ended reports id 0, and the group kill below would then hit the test's
    // own process group.
    if (xvfbRun.state() == QProcess::NotRunning)
        return;
    const QString children = QStringLiteral("/proc/%1/task/%1/children").arg(xvfbRun.processId());
    QFile list(children);
    if (list.open(QIODevice::ReadOnly)) {
        for (const auto& pid : QString::fromLatin1(list.readAll()).split(' ', Qt::SkipEmptyParts)) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
            // comm ends in a newline, hence trimmed. Other children, such as the display server,
            // are left to xvfb-run.
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == "dunst")
                ::kill(pid.toInt(), SIGTERM);
        }
    }
    if (!xvfbRun.waitForFinished(10000)) {
        ::kill(-static_cast<pid_t>(xvfbRun.processId()), SIGKILL);
        xvfbRun.waitForFinished(2000);
    }
}

} // namespace

class TestNotifications : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void noBusFallsBackAtOnce();
    void noServerFallsBackWithoutWaiting();
    void reachesTheNotificationServer();

private:
    bool m_expectBus = false;
};

void TestNotifications::initTestCase()
{
    // Being set counts, even with an empty value. If it disagrees with the real state of the bus,
    // this function fails and Qt Test runs none of the tests.
    m_expectBus = qEnvironmentVariableIsSet("QARN_TEST_EXPECT_BUS");
    QCOMPARE(QDBusConnection::sessionBus().isConnected(), m_expectBus);
}

void TestNotifications::noBusFallsBackAtOnce()
{
    if (m_expectBus)
        QSKIP("runs without a session bus");
    QSignalSpy fellBack(DesktopNotifier::instance(), &DesktopNotifier::fellBack);
    MacOSFunctions::postNotificationWithPopup(QStringLiteral("Title"), QStringLiteral("Text"), QPixmap());
    // Checked without turning the event loop: the signal must have come before the call returned.
    QCOMPARE(fellBack.count(), 1);
}

void TestNotifications::noServerFallsBackWithoutWaiting()
{
    if (!m_expectBus)
        QSKIP("needs a session bus");
    // No display here, so the bus cannot start a notification server on demand either.
    QSignalSpy fellBack(DesktopNotifier::instance(), &DesktopNotifier::fellBack);
    QSignalSpy delivered(DesktopNotifier::instance(), &DesktopNotifier::delivered);
    QElapsedTimer clock;
    clock.start();
    MacOSFunctions::postNotificationWithPopup(QStringLiteral("Title"), QStringLiteral("Text"), QPixmap());
    // The return and the outcome are timed apart: the call may not block, while the fallback may
    // take up to the call timeout.
    QVERIFY2(clock.elapsed() < 1000, "posting waited on the bus");
    QTRY_COMPARE_WITH_TIMEOUT(fellBack.count(), 1, DesktopNotifier::kCallTimeoutMs + 2000);
    QCOMPARE(delivered.count(), 0);
}

void TestNotifications::reachesTheNotificationServer()
{
    if (!m_expectBus)
        QSKIP("needs a session bus");
    QProcess monitor;
    monitor.start(
        QStringLiteral("dbus-monitor"),
        {"--session", "type='method_call',interface='org.freedesktop.Notifications',member='Notify'"});
    QVERIFY(monitor.waitForStarted(5000));
    // A Notify sent before the monitor listens would be missed, so its first output is awaited.
    QTRY_VERIFY_WITH_TIMEOUT(monitor.bytesAvailable() > 0, 5000); // subscribed

    QProcess xvfbRun;
    xvfbRun.setProcessChannelMode(QProcess::ForwardedChannels);
    // Runs in the child before exec. The new session makes xvfb-run the leader of a group numbered
    // by its own pid, which stopDunst can kill whole without touching the test.
    xvfbRun.setChildProcessModifier([] { ::setsid(); });
    xvfbRun.start(QStringLiteral("xvfb-run"), {"-a", "dunst", "-config", "/dev/null"});
    QVERIFY(xvfbRun.waitForStarted(5000));
    auto* bus = QDBusConnection::sessionBus().interface();
    // Until dunst owns the service name, a posted notification has no server and would fall back.
    QTRY_VERIFY_WITH_TIMEOUT(bus->isServiceRegistered(QLatin1String(DesktopNotifier::kService)).value(),
                             15000);

    QSignalSpy delivered(DesktopNotifier::instance(), &DesktopNotifier::delivered);
    QSignalSpy fellBack(DesktopNotifier::instance(), &DesktopNotifier::fellBack);
    MacOSFunctions::postNotificationWithPopup(QStringLiteral("Qarn test title"),
                                              QStringLiteral("Connected to Stockholm"), QPixmap());
    QTRY_COMPARE_WITH_TIMEOUT(delivered.count(), 1, 5000);
    QVERIFY(delivered.at(0).at(0).toUInt() > 0);
    QCOMPARE(fellBack.count(), 0);

    QByteArray seen;
    // The macro evaluates the expression again on each try and each read returns only new output,
    // so seen collects the pieces and a text split between two reads is still found.
    QTRY_VERIFY_WITH_TIMEOUT((seen += monitor.readAllStandardOutput()).contains("Connected to Stockholm"),
                             5000);
    // Notify carries the title before the body, so once the body has been seen the title is in the
    // buffer too.
    QVERIFY(seen.contains("string \"Qarn test title\""));

    stopDunst(xvfbRun);
    monitor.kill();
    monitor.waitForFinished(2000);
}

// The tests pass a QPixmap, which needs a GUI application object, so a guiless main would not do.
QTEST_MAIN(TestNotifications)
#include "test_notifications.moc"
