// The program's update check at start-up, against the provider emulator's repository (the
// ctest fixture on the development build's port): the repository's body reaches the client log.
#include "programhome.h"

#include <QProcess>
#include <QtTest>

#include <csignal>

using QarnTest::Home;
using QarnTest::kProgram;

class TestProgramUpdate : public QObject
{
    Q_OBJECT

private slots:
    void updateCheckReadsTheRepository()
    {
        Home home;
        QProcess qarn;
        qarn.setProcessEnvironment(home.env);
        qarn.start(kProgram, {"--daemon-socket", home.path("runtime/none.sock")});
        QVERIFY(qarn.waitForStarted(10000));
        QVERIFY2(home.waitForLog("{Updater} Output from maintenance tool:", 20000),
                 qPrintable(home.clientLog()));
        // The release repository offers the running version itself: nothing to update to.
        const QString log = home.clientLog();
        QVERIFY2(log.contains("<Version>2.5.0.5568</Version>"), qPrintable(log));
        QVERIFY(log.contains("{Updater} Current version : 2.5.0.5568"));

        ::kill(static_cast<pid_t>(qarn.processId()), SIGTERM);
        QVERIFY(qarn.waitForFinished(12000));
        QCOMPARE(qarn.exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(TestProgramUpdate)
#include "test_program_update.moc"
