// The daemon proxy against a real qarn-daemon over its socket: a process proxy sees started() and
// finished() with the child's real exit status; a daemon restart is reported once, the link comes
// back within one watchdog period and numbering goes on; a new run's first command (id 1 again)
// is carried out by a daemon that already served id 1.
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/ipc/remoteprocess.h"
#include "support/daemonprocess.h"
#include "support/logcapture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::DaemonProxyIPC;
using Qarnet::Utils::RemoteProcess;
using QarnTest::DaemonProcess;

namespace {

// A process proxy wired to the daemon proxy the way the engine wires its own.
struct Watched
{
    explicit Watched(DaemonProxyBase& proxy, const QString& tag) : process(tag, false, nullptr)
    {
        QObject::connect(&proxy, &DaemonProxyBase::processOutput, &process, &RemoteProcess::onProcessOutput,
                         Qt::DirectConnection);
        QObject::connect(&process, &RemoteProcess::executeCommand, &proxy, &DaemonProxyBase::sendCommand);
        QObject::connect(&process, &RemoteProcess::started, &process, [this] { events << "started"; });
        QObject::connect(&process, &RemoteProcess::finished, &process,
                         [this](int code) { events << QString("finished %1").arg(code); });
        QObject::connect(&process, &RemoteProcess::error, &process,
                         [this](int code) { events << QString("error %1").arg(code); });
    }
    RemoteProcess process;
    QStringList events;
};

std::unique_ptr<DaemonProxyIPC> proxyFor(const DaemonProcess& daemon)
{
    auto transport = std::make_shared<Qarnet::Utils::IPCLinux>(QString::fromStdString(daemon.socketPath()));
    return std::make_unique<DaemonProxyIPC>(transport, nullptr);
}

} // namespace

class TestDaemonLink : public QObject
{
    Q_OBJECT

private:
    DaemonProcess* m_daemon = nullptr;
    std::string m_updateScript;

    bool startDaemon() { return m_daemon->start({"--update-script", m_updateScript}); }

private slots:
    void init()
    {
        m_daemon = new DaemonProcess;
        m_updateScript = m_daemon->dir() + "/update.sh";
        // Harmless on the host: ends a moment later with the status "updates available".
        QarnTest::writeScript(m_updateScript, "sleep 0.2; exit 1");
        // The log-off script of the daemon's own program folder, a stand-in that ends the session of no one.
        QarnTest::writeScript(m_daemon->programDir() + "/signout.sh", "exit 3");
    }
    void cleanup()
    {
        delete m_daemon;
        m_daemon = nullptr;
    }

    void processSeesStartAndRealExitStatus()
    {
        QVERIFY(startDaemon());
        auto proxy = proxyFor(*m_daemon);
        QSignalSpy up(proxy.get(), &DaemonProxyBase::connected);
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);

        Watched updates(*proxy, "updates");
        Watched logoff(*proxy, "logoff");
        updates.process.start("updates check");
        QCOMPARE(updates.process.state(), RemoteProcess::Starting);
        QTRY_COMPARE_WITH_TIMEOUT(updates.events, (QStringList{"started", "finished 1"}), 10000);
        QCOMPARE(updates.process.state(), RemoteProcess::NotRunning);

        logoff.process.start("logoff");
        QTRY_COMPARE_WITH_TIMEOUT(logoff.events, (QStringList{"started", "finished 3"}), 10000);
        // Each proxy kept only its own replies.
        QCOMPARE(updates.events.size(), 2);
    }

    void restartsAreReportedOnceAndNumberingGoesOn()
    {
        QVERIFY(startDaemon());
        auto proxy = proxyFor(*m_daemon);
        QSignalSpy up(proxy.get(), &DaemonProxyBase::connected);
        QSignalSpy down(proxy.get(), &DaemonProxyBase::disconnect);
        QSignalSpy initial(proxy.get(), &DaemonProxyBase::initialConnectionStatusChanged);
        QSignalSpy routed(proxy.get(), &DaemonProxyBase::processOutput);
        LogCapture log;
        // Marks each disconnect() among the log lines, so that what came just before tells why.
        const QString downMark = QStringLiteral("[test] disconnect()");
        connect(proxy.get(), &DaemonProxyBase::disconnect, this,
                [&downMark] { qDebug().noquote() << downMark; });
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        Watched updates(*proxy, "updates");

        for (int round = 1; round <= 3; ++round) {
            m_daemon->stop();
            QTRY_COMPARE_WITH_TIMEOUT(down.count(), round, 5000);
            QVERIFY(!proxy->isConnected());
            QVERIFY(startDaemon());
            // Back within one watchdog period (and a little for the attempt itself).
            QTRY_COMPARE_WITH_TIMEOUT(up.count(), round + 1, DaemonProxyBase::kDefaultInterval + 1000);

            updates.events.clear();
            const int before = routed.count();
            updates.process.start("updates check");
            QTRY_COMPARE_WITH_TIMEOUT(updates.events, (QStringList{"started", "finished 1"}), 10000);
            QTest::qWait(100);
            QCOMPARE(routed.count(), before + 2); // one emission per reply line, no doubled wiring
        }
        QCOMPARE(initial.count(), 1);
        const QStringList sent = log.texts().filter("{DaemonProxyBase} Send command:");
        QCOMPARE(sent, (QStringList{"{DaemonProxyBase} Send command: \"1,updates check\"",
                                    "{DaemonProxyBase} Send command: \"2,updates check\"",
                                    "{DaemonProxyBase} Send command: \"3,updates check\""}));
        // Each loss is reported once; beyond that only an attempt that failed (a tick that fell
        // while the daemon was away) says disconnect(), once, and a successful one never does.
        QCOMPARE(log.textsOfType(QtCriticalMsg).count("{DaemonProxyBase} Connection with daemon lost"), 3);
        const QStringList texts = log.texts();
        const QString lost = QStringLiteral("{DaemonProxyBase} Connection with daemon lost");
        const QString failed = QStringLiteral("{IPCLinux} XPC version: null");
        int losses = 0;
        int failures = 0;
        for (int i = 0; i < texts.size(); ++i) {
            if (texts[i] != downMark)
                continue;
            QVERIFY2(i > 0 && (texts[i - 1] == lost || texts[i - 1] == failed),
                     qPrintable("disconnect() after: " + texts.value(i - 1)));
            ++(texts[i - 1] == lost ? losses : failures);
        }
        QCOMPARE(losses, 3);
        QCOMPARE(failures, texts.count(failed));
        QCOMPARE(down.count(), losses + failures);
    }

    // A run that sent exactly one command, then a new run: its first command carries id 1 again
    // and must still be carried out.
    void newRunStartsAtOneAgain()
    {
        QVERIFY(startDaemon());
        for (int run = 1; run <= 2; ++run) {
            auto proxy = proxyFor(*m_daemon);
            QSignalSpy up(proxy.get(), &DaemonProxyBase::connected);
            QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
            Watched updates(*proxy, "updates");
            updates.process.start("updates check");
            QTRY_COMPARE_WITH_TIMEOUT(updates.events, (QStringList{"started", "finished 1"}), 10000);
        }
    }
};

QTEST_GUILESS_MAIN(TestDaemonLink)
#include "test_daemonlink.moc"
