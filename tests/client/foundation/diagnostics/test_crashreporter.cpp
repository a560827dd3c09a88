// The crash reporter: a fatal signal in a process that started it leaves exactly one report with
// a backtrace in the report folder and still ends the process by that signal; stopped, it leaves none.
#include "foundation/diagnostics/crashreporter.h"
#include "foundation/diagnostics/linux/machineid.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstdint>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs body in a child process and returns its wait status; the child never returns.
template <typename Body> int inChild(Body body)
{
    const pid_t pid = fork();
    if (pid == 0) {
        rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        alarm(20); // a child that hangs is ended rather than left behind
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

[[gnu::noinline]] void crashHere()
{
    // Read through a volatile, so the compiler cannot prove the address null and drop the store.
    static volatile uintptr_t nowhere = 0;
    *reinterpret_cast<volatile int*>(nowhere) = 1;
}

} // namespace

class TestCrashReporter : public QObject
{
    Q_OBJECT

private slots:
    void crashLeavesOneReport_data()
    {
        QTest::addColumn<int>("signal");
        QTest::newRow("segfault") << SIGSEGV;
        QTest::newRow("abort") << SIGABRT;
    }
    void crashLeavesOneReport()
    {
        QFETCH(int, signal);
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.filePath("QARN/coredumps"));
        const int status = inChild([&] {
            if (!Qarnet::startSentry(folder.constData(), "/nowhere/crashpad_handler", ""))
                _exit(3);
            if (signal == SIGSEGV)
                crashHere();
            else
                abort();
        });
        QVERIFY2(WIFSIGNALED(status), qPrintable(QString("status %1").arg(status)));
        QCOMPARE(WTERMSIG(status), signal);

        const QFileInfoList reports = QDir(QFile::decodeName(folder)).entryInfoList(QDir::Files);
        QCOMPARE(reports.size(), 1);
        QCOMPARE(int(reports.first().permissions() & 0x0777),
                 int(QFileDevice::ReadUser | QFileDevice::WriteUser));
        QFile report(reports.first().absoluteFilePath());
        QVERIFY(report.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(report.readAll());
        QVERIFY2(text.contains("release: 2.5.0.5568\n"), qPrintable(text));
        QVERIFY(text.contains("environment: development\n"));
        QVERIFY(text.contains(QString("signal: %1 ").arg(signal)));
        const QString id = Qarnet::Utils::MachineId::applicationSpecificId();
        if (!id.isEmpty())
            QVERIFY(text.contains("user id: " + id + "\n"));
        // A backtrace with frames of this program after the header.
        const QString trace = text.section("backtrace:\n", 1);
        QVERIFY2(trace.count('\n') >= 3, qPrintable(text));
        QVERIFY(trace.contains("test_crashreporter"));
    }

    void stoppedReporterWritesNothing()
    {
        QTemporaryDir dir;
        const QByteArray folder = QFile::encodeName(dir.filePath("coredumps"));
        const int status = inChild([&] {
            if (!Qarnet::startSentry(folder.constData(), "", ""))
                _exit(3);
            Qarnet::stopSentry();
            Qarnet::stopSentry();
            crashHere();
        });
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGSEGV);
        QCOMPARE(QDir(QFile::decodeName(folder)).entryList(QDir::Files), QStringList());
    }

    void unusableFolderFailsTheStart()
    {
        QTemporaryFile plain;
        QVERIFY(plain.open());
        const QByteArray below = QFile::encodeName(plain.fileName() + "/coredumps");
        const int status = inChild([&] { _exit(Qarnet::startSentry(below.constData(), "", "") ? 0 : 3); });
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
    }
};

QTEST_GUILESS_MAIN(TestCrashReporter)
#include "test_crashreporter.moc"
