// The quit procedure of an application built over a real daemon (in a network namespace of its
// own), the event loop run as the program runs it. Each case runs in a process of its own (the
// procedure ends the application for good): ctest names the case on the command line.
#include "app/application.h"
#include "applicationondaemon.h"
#include "app/trayicon.h"
#include "foundation/ipc/daemonproxybase.h"
#include "support/daemonprocess.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

using Qarnet::Application;
using Qarnet::Qarn::QarnProcess;

namespace {

QarnTest::DaemonProcess* g_daemon = nullptr;
TempXdgHome* g_home = nullptr;

// Runs the event loop from a queued request until the application ends it; its status and time.
struct Run
{
    int status = -1;
    qint64 ms = 0;
};
Run runUntilQuit(const std::function<void()>& request)
{
    QTimer::singleShot(0, request);
    QElapsedTimer clock;
    clock.start();
    QTimer::singleShot(30000, [] { QCoreApplication::exit(99); }); // a test that hangs fails instead
    Run run;
    run.status = QCoreApplication::exec();
    run.ms = clock.elapsed();
    return run;
}

QString statisticsFile(const char* name)
{
    return QDir(g_home->dataHome()).filePath(QStringLiteral("QARN/") + QLatin1String(name));
}

} // namespace

class TestQuit : public QObject
{
    Q_OBJECT

private slots:
    void componentsWithoutDaemon();
    void fromStopped();
    void linkDownSendsNothing();
    void secondRequestOnlyLogs();
    void guardSettlesThePersistentKillSwitch();
    void guardRestoresDns();

private:
    Application* app() const { return Application::instance(); }
    bool startWithDaemon();
    Run quitUntilTheGuard(const LogCapture& log);
    QStringList sentLines(const LogCapture& log) const
    {
        return log.texts().filter(QStringLiteral("Start remote process, args"));
    }
};

bool TestQuit::startWithDaemon()
{
    if (!g_daemon->start())
        return false;
    app()->start();
    return QTest::qWaitFor(
        [this] { return app()->componentsCreated() && app()->daemonProxy()->isConnected(); }, 10000);
}

void TestQuit::componentsWithoutDaemon()
{
    // No daemon: the link's failure is its first answer, and the window comes without waiting.
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    app()->start();
    QTRY_VERIFY_WITH_TIMEOUT(app()->componentsCreated(), 10000);
    QVERIFY2(clock.elapsed() < 4000, "waited for the link's time-out");
    QVERIFY(app()->mainWindow());
    QVERIFY(log.contains("{Application} qarn-daemon is running: false"));
    QTest::qWait(1000);
    QCOMPARE(log.texts().filter("{Application} Got answer from DaemonProxy, continue").size(), 1);
}

void TestQuit::fromStopped()
{
    QVERIFY(startWithDaemon());
    app()->settings().setKillSwitch(2);
    QFile::remove(QString::fromStdString(g_daemon->logDir()) + "/killswitch.persistent");
    LogCapture log;
    QSignalSpy actions(app()->trayIcon(), &Qarnet::TrayIcon::action);
    const Run run = runUntilQuit([this] { app()->onQuitRequest(); });
    QCOMPARE(run.status, 0);
    // After the quit's delay (a coarse timer), well before the guard.
    QVERIFY2(run.ms >= 1800 && run.ms < 10000, qPrintable(QString::number(run.ms)));
    QVERIFY(log.contains("{Application} Do quit"));
    QVERIFY(!log.contains("Quit guard timer event"));
    QCOMPARE(actions.count(), 0);
    // The persistent kill switch is put back by its mode for the daemon's next start.
    QTRY_VERIFY_WITH_TIMEOUT(
        QFile::exists(QString::fromStdString(g_daemon->logDir()) + "/killswitch.persistent"), 5000);
    QVERIFY(QFile::exists(statisticsFile("statistics.day")));
    QVERIFY(QFile::exists(statisticsFile("statistics.speed")));
}

void TestQuit::linkDownSendsNothing()
{
    QVERIFY(startWithDaemon());
    app()->settings().setKillSwitch(1);
    app()->onQarnStateChanged(QarnProcess::Connected);
    QCOMPARE(g_daemon->stop(), 0);
    QTRY_VERIFY_WITH_TIMEOUT(!app()->daemonProxy()->isConnected(), 10000);

    LogCapture log;
    QSignalSpy actions(app()->trayIcon(), &Qarnet::TrayIcon::action);
    const Run run = runUntilQuit([this] { app()->onQuitRequest(); });
    QCOMPARE(run.status, 0);
    QVERIFY(log.contains("{Application} Do quit"));
    // Neither the tunnel's stop nor the kill switch's settling is tried over a dead link.
    QCOMPARE(actions.count(), 0);
    QCOMPARE(sentLines(log), QStringList());
}

void TestQuit::secondRequestOnlyLogs()
{
    QVERIFY(startWithDaemon());
    LogCapture log;
    int skipped = 0;
    const Run run = runUntilQuit([this, &log, &skipped] {
        app()->onQuitRequest();
        app()->onQuitRequest();
        // Counted now: the loop's end brings one more request of its own (aboutToQuit).
        skipped = log.texts().filter("{Application} Quit procedure in progress, skipping..").size();
    });
    QCOMPARE(run.status, 0);
    QCOMPARE(skipped, 1);
    QCOMPARE(log.texts().filter("{Application} Do quit").size(), 1);
    QCOMPARE(log.texts().filter("{Application} Current state").size(), 1);
}

// Connected, and the disconnect the quit asks for never reports Stopped (nothing here answers the
// tray's action): the guard ends the run itself, 15 s after the request.
Run TestQuit::quitUntilTheGuard(const LogCapture& log)
{
    app()->onQarnStateChanged(QarnProcess::Connected);
    QSignalSpy actions(app()->trayIcon(), &Qarnet::TrayIcon::action);
    const Run run = runUntilQuit([this] { app()->onQuitRequest(); });
    [&] {
        QCOMPARE(run.status, 0);
        QVERIFY2(run.ms >= 14000, qPrintable(QString::number(run.ms))); // the guard's, a coarse timer
        QCOMPARE(actions.count(), 1);
        QCOMPARE(actions.at(0).at(0).toString(), QStringLiteral("disconnect"));
        QVERIFY(log.contains("{Application} Quit guard timer event <>"));
        QVERIFY(!log.contains("{Application} Do quit"));
        QVERIFY(log.contains("{Application} Finalizing child objects finished"));
        QVERIFY(QFile::exists(statisticsFile("statistics.day")));
        QVERIFY(QFile::exists(statisticsFile("statistics.speed")));
    }();
    return run;
}

void TestQuit::guardSettlesThePersistentKillSwitch()
{
    QVERIFY(startWithDaemon());
    app()->settings().setKillSwitch(2);
    const QString modeFile = QString::fromStdString(g_daemon->logDir()) + "/killswitch.persistent";
    QTRY_VERIFY(QFile::exists(modeFile));
    QFile::remove(modeFile);
    LogCapture log;
    quitUntilTheGuard(log);
    if (QTest::currentTestFailed())
        return;
    // Written out before the end: the daemon got the mode line. The provider's DNS stays.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(modeFile), 5000);
    QVERIFY(!log.contains("setdns restore"));
}

void TestQuit::guardRestoresDns()
{
    QVERIFY(startWithDaemon());
    app()->settings().setKillSwitch(1);
    LogCapture log;
    quitUntilTheGuard(log);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(log.contains("setdns restore"));
    QTRY_VERIFY_WITH_TIMEOUT(g_daemon->logText().find("setdns restore") != std::string::npos, 5000);
}

int main(int argc, char** argv)
{
    TempXdgHome home;
    g_home = &home;
    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    // The program's logging makes its data folder, where the statistics go.
    QDir().mkpath(home.dataHome() + QStringLiteral("/QARN"));
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QUICK_BACKEND", "software");
    QarnTest::DaemonProcess daemon;
    g_daemon = &daemon;

    return runApplicationTest<TestQuit>(argc, argv, daemon);
}

#include "test_quit.moc"
