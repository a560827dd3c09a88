// The Qarn program itself, offscreen, with private HOME and XDG folders and no daemon: the version
// option, the logging failure, the command-line errors, the quit by SIGTERM and a second start;
// and the language choice.
#include "app/application.h"
#include "programhome.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

using QarnTest::Home;
using QarnTest::kProgram;

// A daemon socket that nothing listens on.
QStringList noDaemon(const Home& home)
{
    return {"--daemon-socket", home.path("runtime/none.sock")};
}

} // namespace

class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void languageChoice_data()
    {
        QTest::addColumn<QByteArray>("marker");
        QTest::addColumn<QString>("forced");
        QTest::newRow("sv") << QByteArray("sv") << "project_sv.qm";
        QTest::newRow("no with a line end") << QByteArray("no\n") << "project_no.qm";
        QTest::newRow("de and more") << QByteArray("delta") << "project_de.qm";
        QTest::newRow("fr is not offered") << QByteArray("fr") << QString();
        QTest::newRow("upper case") << QByteArray("SV") << QString();
        QTest::newRow("one letter") << QByteArray("e") << QString();
        QTest::newRow("empty") << QByteArray() << QString();
    }
    void languageChoice()
    {
        QFETCH(QByteArray, marker);
        QFETCH(QString, forced);
        QCOMPARE(Qarnet::Application::forcedTranslationFile(marker), forced);
    }

    void localeLanguage()
    {
        using Qarnet::Application;
        QCOMPARE(Application::localeTranslationFile(QLocale(QLocale::NorwegianNynorsk, QLocale::Norway)),
                 QStringLiteral("project_no.qm"));
        QCOMPARE(Application::localeTranslationFile(QLocale(QLocale::NorwegianBokmal, QLocale::Norway)),
                 QStringLiteral("project_no.qm"));
        // Left to the locale-based load.
        QCOMPARE(Application::localeTranslationFile(QLocale(QLocale::French, QLocale::France)), QString());
    }

    void versionAfterTheStartupReport()
    {
        Home home;
        QProcess qarn;
        qarn.setProcessEnvironment(home.env);
        qarn.start(kProgram, {"--version"});
        QVERIFY(qarn.waitForFinished(30000));
        QCOMPARE(qarn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qarn.exitCode(), 0);
        // The last line: earlier parts of the start may print their own.
        QCOMPARE(QString::fromUtf8(qarn.readAllStandardOutput()).trimmed().split('\n').last(),
                 QStringLiteral("QARN " QARN_RELEASE_TEXT));
        QVERIFY(home.clientLog().contains("{Application} Version:"));
    }

    void badStartsEndWithoutAWindow_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("dataBelowAFile");
        QTest::addColumn<QString>("message");
        QTest::newRow("unknown option") << QStringList{"--no-such-option"} << false << "no-such-option";
        QTest::newRow("logging fails") << QStringList{} << true << "Initialization of debug subsystem failed";
    }
    void badStartsEndWithoutAWindow()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, dataBelowAFile);
        QFETCH(QString, message);
        Home home;
        QProcessEnvironment env = home.env;
        if (dataBelowAFile) {
            // A folder below a regular file cannot be made, whoever runs the test.
            QFile blocker(home.path("blocker"));
            QVERIFY(blocker.open(QIODevice::WriteOnly));
            env.insert("XDG_DATA_HOME", home.path("blocker/data"));
        }
        QProcess qarn;
        qarn.setProcessEnvironment(env);
        qarn.start(kProgram, arguments + noDaemon(home));
        QVERIFY(qarn.waitForFinished(30000));
        QCOMPARE(qarn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qarn.exitCode(), 1);
        QVERIFY2(QString::fromUtf8(qarn.readAllStandardError()).contains(message), qPrintable(message));
    }

    void sigtermQuitsCleanlyWithoutADaemon()
    {
        Home home;
        QProcess qarn;
        qarn.setProcessEnvironment(home.env);
        qarn.start(kProgram, noDaemon(home));
        QVERIFY(qarn.waitForStarted(10000));
        // Without a daemon the link fails at once and the window follows.
        // The line that ends the component creation, after the window.
        QVERIFY2(home.waitForLog("{Application} qarn-daemon is running: false", 15000),
                 qPrintable(home.clientLog()));
        QVERIFY(home.clientLog().contains("{Application} Created main window"));

        ::kill(static_cast<pid_t>(qarn.processId()), SIGTERM);
        QVERIFY(qarn.waitForFinished(12000));
        QCOMPARE(qarn.exitStatus(), QProcess::NormalExit);
        QCOMPARE(qarn.exitCode(), 0);
        const QString log = home.clientLog();
        QVERIFY(log.contains("{Application} Do quit"));
        QVERIFY(!log.contains("Quit guard timer event"));
    }

    void secondStartWakesTheFirst()
    {
        Home home;
        QProcess first;
        first.setProcessEnvironment(home.env);
        first.start(kProgram, noDaemon(home));
        QVERIFY(home.waitForLog("{Application} Created main window", 15000));

        QProcess second;
        second.setProcessEnvironment(home.env);
        second.start(kProgram, noDaemon(home));
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(home.waitForLog("RunGuard: Got USR1 signal", 5000));
        QCOMPARE(first.state(), QProcess::Running);

        // A clean beside it would steal its link's replies: refused.
        QProcess clean;
        clean.setProcessEnvironment(home.env);
        clean.start(kProgram, QStringList{"--clean"} + noDaemon(home));
        QVERIFY(clean.waitForFinished(15000));
        QVERIFY(clean.exitCode() != 0);
        QVERIFY(QString::fromUtf8(clean.readAllStandardError()).contains("another QARN is running"));

        ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
        QVERIFY(first.waitForFinished(12000));
        QCOMPARE(first.exitCode(), 0);
    }

    void cleanWithoutADaemonFails()
    {
        Home home;
        QProcess clean;
        clean.setProcessEnvironment(home.env);
        clean.start(kProgram, QStringList{"-c"} + noDaemon(home));
        QVERIFY(clean.waitForFinished(15000));
        QCOMPARE(clean.exitStatus(), QProcess::NormalExit);
        QCOMPARE(clean.exitCode(), 1);
        QVERIFY(QString::fromUtf8(clean.readAllStandardError()).contains("the daemon could not be reached"));
        // The link's failure is no start of the GUI here: its components would set the kill
        // switch's mode again.
        QVERIFY2(!home.clientLog().contains("Got answer from DaemonProxy"), qPrintable(home.clientLog()));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "test_program.moc"
