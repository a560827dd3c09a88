// The single-instance guard through the probe program: the instance lock in a private runtime
// folder, the wake-up of the running instance and the signals that quit it.
#include <QFile>
#include <QProcess>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <memory>

namespace {

// Runs one probe process and gathers everything it prints. Tests wait for texts in that output,
// send signals and look at how the process ended.
class Probe
{
public:
    explicit Probe(const QString& runtimeDir)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The runtime folder decides which probes see each other: those given the same folder
        // compete for one lock.
        env.insert("XDG_RUNTIME_DIR", runtimeDir);
        m_process.setProcessEnvironment(env);
        // Joins standard output and standard error, so that the probe's own lines and its log
        // messages can be searched in one text.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(QStringLiteral(RUNGUARD_PROBE), {});
    }
    // A failed check returns from the test at once. Killing here keeps such a test from leaving a
    // probe behind.
    ~Probe()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Returns true as soon as the text has appeared, even in output read earlier. It gives up at
    // the deadline or when the process ends, with one last look at the output, because the text
    // may have arrived just before the exit.
    bool waitFor(const QString& text, int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!output().contains(text)) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return output().contains(text);
            m_process.waitForReadyRead(50);
        }
        return true;
    }
    bool finishes(int timeoutMs = 10000)
    {
        const bool done = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
        // Collects what was printed up to the end, so the text is complete for the checks that
        // follow.
        output();
        return done;
    }
    QString output()
    {
        // readAll hands out each byte once, so the text is kept in m_output. Without that, a
        // second search would miss what the first had read.
        m_output += QString::fromUtf8(m_process.readAll());
        return m_output;
    }
    // Call this only while the process runs: processId is 0 otherwise, and kill with 0 addresses
    // the caller's whole process group.
    void signal(int number) { ::kill(static_cast<pid_t>(m_process.processId()), number); }
    bool running() const { return m_process.state() == QProcess::Running; }
    int exitCode() const { return m_process.exitCode(); }
    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }

private:
    QProcess m_process;
    QString m_output;
};

} // namespace

class TestRunGuard : public QObject
{
    Q_OBJECT

private slots:
    void secondStartWakesTheFirstAndLeaves()
    {
        QTemporaryDir runtime;
        Probe first(runtime.path());
        QVERIFY(first.waitFor("probe: ready"));

        Probe second(runtime.path());
        QVERIFY(second.finishes());
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.output().contains("probe: second instance"), qPrintable(second.output()));
        QVERIFY(second.output().contains("other app instance  'runguard_probe' is running with pid"));

        // The wake-up crosses processes, so its effect on the first probe is waited for and not
        // just checked after the second has left.
        QVERIFY2(first.waitFor("probe: show hook"), qPrintable(first.output()));
        QVERIFY(first.output().contains("RunGuard: Got USR1 signal"));
        QVERIFY(first.running());
    }

    // The two starts race, and either may win. The test therefore doesn't ask which one became
    // ready, only that exactly one did.
    void startsTogetherLeaveExactlyOne()
    {
        QTemporaryDir runtime;
        Probe a(runtime.path());
        Probe b(runtime.path());
        QVERIFY(a.waitFor("probe:") && b.waitFor("probe:"));
        // The winner prints its ready line and keeps running, so finishes would wait in vain for
        // it. The loser never prints that line and is waited for until it exits.
        QVERIFY(a.waitFor("probe: ready", 500) || a.finishes());
        QVERIFY(b.waitFor("probe: ready", 500) || b.finishes());
        const int ready = int(a.output().contains("probe: ready")) + int(b.output().contains("probe: ready"));
        QVERIFY2(ready == 1, qPrintable(a.output() + "\n--\n" + b.output()));
    }

    void privateFoldersNeverMeet()
    {
        QTemporaryDir one;
        QTemporaryDir two;
        Probe first(one.path());
        Probe second(two.path());
        QVERIFY(first.waitFor("probe: ready"));
        QVERIFY(second.waitFor("probe: ready"));
    }

    void killedHolderLeavesNoBlock()
    {
        QTemporaryDir runtime;
        {
            Probe first(runtime.path());
            QVERIFY(first.waitFor("probe: ready"));
            // SIGKILL can't be caught, so the holder gets no chance to clean up. The check below
            // confirms that its lock file really stays behind.
            first.signal(SIGKILL);
            QVERIFY(first.finishes());
        }
        QVERIFY(QFile::exists(runtime.filePath("Qarn.lock")));
        Probe second(runtime.path());
        QVERIFY2(second.waitFor("probe: ready"), qPrintable(second.output()));
    }

    void foreignLockSignalsNothing()
    {
        QTemporaryDir runtime;
        QProcess sleeper;
        sleeper.start("sleep", {"30"});
        QVERIFY(sleeper.waitForStarted());

        // A lock in Qt's form naming the unrelated process, held by nobody; the same under the
        // probe's name, which Qt alone would take for a live holder.
        for (const QString& application : {QStringLiteral("runguard_probe"), QStringLiteral("sleep")}) {
            QFile lock(runtime.filePath("Qarn.lock"));
            QVERIFY(lock.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Three lines: process id, application name and host name. The id belongs to the
            // living sleep process, so checking whether the process exists isn't enough to tell
            // that the lock is stale.
            lock.write(QByteArray::number(sleeper.processId()) + '\n' + application.toUtf8() + '\n' +
                       QSysInfo::machineHostName().toUtf8() + '\n');
            lock.close();

            Probe probe(runtime.path());
            QVERIFY2(probe.waitFor("probe: ready"), qPrintable(probe.output()));
            // SIGUSR1 ends a process that doesn't handle it. A sleeper still running after 200 ms
            // shows that the probe sent it no wake-up.
            QVERIFY(!sleeper.waitForFinished(200));
            // The lock is the probe's now.
            Probe later(runtime.path());
            QVERIFY(later.finishes());
            QVERIFY2(later.output().contains("probe: second instance"), qPrintable(later.output()));
            // The probe must be gone before the next round writes its own lock file into the same
            // folder.
            probe.signal(SIGTERM);
            QVERIFY(probe.finishes());
        }
        sleeper.kill();
        sleeper.waitForFinished();
    }

    // Pending signals of the same kind merge, so 100 sends may give fewer show hooks. The test
    // asks for at least one, and for exactly one quit after the burst.
    void burstOfShowsThenQuit()
    {
        QTemporaryDir runtime;
        Probe probe(runtime.path());
        QVERIFY(probe.waitFor("probe: ready"));
        for (int i = 0; i < 100; ++i)
            probe.signal(SIGUSR1);
        probe.signal(SIGTERM);
        QVERIFY2(probe.finishes(), qPrintable(probe.output()));
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QVERIFY(probe.output().contains("probe: show hook"));
        QCOMPARE(probe.output().count("probe: quit hook"), 1);
    }

    void quitSignalsReachTheHookOnce_data()
    {
        QTest::addColumn<int>("number");
        QTest::newRow("SIGTERM") << int(SIGTERM);
        QTest::newRow("SIGQUIT") << int(SIGQUIT);
        QTest::newRow("SIGINT") << int(SIGINT);
        QTest::newRow("SIGHUP") << int(SIGHUP);
    }
    void quitSignalsReachTheHookOnce()
    {
        QFETCH(int, number);
        QTemporaryDir runtime;
        Probe probe(runtime.path());
        QVERIFY(probe.waitFor("probe: ready"));
        probe.signal(number);
        QVERIFY(probe.finishes());
        // By default each of these signals would kill the process, which Qt reports as a crash
        // exit. A normal exit with code 0 shows that the guard handled the signal.
        QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(probe.exitCode(), 0);
        QVERIFY(probe.output().contains("RunGuard: Got TERM/QUIT signal"));
        QCOMPARE(probe.output().count("probe: quit hook"), 1);
    }
};

// No GUI is needed in this process, as the guard under test runs in the probe.
QTEST_GUILESS_MAIN(TestRunGuard)
#include "test_runguard.moc"
