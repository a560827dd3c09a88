// The Qarn program beside a real daemon (in a network namespace of its own): the components come
// on the link's answer, and SIGTERM from Stopped quits through the normal procedure.
#include "programhome.h"
#include "support/daemonprocess.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

using QarnTest::Home;
using QarnTest::kProgram;

class TestProgramDaemon : public QObject
{
    Q_OBJECT

private slots:
    void startsOnTheLinkAndQuitsFromStopped()
    {
        QarnTest::DaemonProcess daemon;
        QVERIFY(daemon.start({"--allow-client", kProgram.toStdString()}));

        Home home;
        QProcess qarn;
        qarn.setProcessEnvironment(home.env);
        qarn.start(kProgram, {"--daemon-socket", QString::fromStdString(daemon.socketPath())});
        QVERIFY(home.waitForLog("{Application} qarn-daemon is running: true", 15000));
        // Once only, whatever the link reports later.
        QCOMPARE(home.clientLog().count("{Application} Got answer from DaemonProxy, continue"), 1);

        ::kill(static_cast<pid_t>(qarn.processId()), SIGTERM);
        QVERIFY(qarn.waitForFinished(12000));
        QCOMPARE(qarn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qarn.exitCode(), 0);
        const QString log = home.clientLog();
        QVERIFY2(log.contains("{Application} Current state"), qPrintable(log));
        QVERIFY(log.contains("{Application} Do quit"));
        QVERIFY(!log.contains("Quit guard timer event"));
    }
};

QTEST_GUILESS_MAIN(TestProgramDaemon)
#include "test_program_daemon.moc"
