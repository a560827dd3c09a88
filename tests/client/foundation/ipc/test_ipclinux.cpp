// The GUI transport against the real daemon: version wait, reply order, refusal of a non-root
// daemon, reconnects, counts.
#include "foundation/ipc/linux/ipclinux.h"
#include "support/daemonprocess.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTest>

#include <filesystem>

using Qarnet::Utils::IPCLinux;
using QarnTest::DaemonProcess;

namespace {

// Context of one link: start() gets its address as a void pointer and both callbacks cast it back.
// The tests read it after spinning the event loop.
struct Received
{
    QStringList lines;
    int disconnects = 0;
    bool onMainThread = true;
};

bool onMessage(void* context, const char* line)
{
    auto* r = static_cast<Received*>(context);
    r->lines << QString::fromUtf8(line);
    // Latches: one line delivered off the main thread leaves it false, whatever thread later lines
    // use.
    r->onMainThread = r->onMainThread && QThread::currentThread() == qApp->thread();
    return true;
}

bool onDisconnect(void* context)
{
    ++static_cast<Received*>(context)->disconnects;
    return true;
}

// A global, because qInstallMessageHandler takes a plain function pointer and passes no context to
// it.
QStringList g_messages;
void collect(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages << message;
}

// The iterator holds a descriptor on /proc/self/fd while it counts, so the result is one too high.
// Each call has the same surplus, so two counts can be compared with each other but not with an
// absolute number.
int ownFdCount()
{
    int count = 0;
    for (auto it = std::filesystem::directory_iterator("/proc/self/fd");
         it != std::filesystem::directory_iterator(); ++it) {
        ++count;
    }
    return count;
}

} // namespace

class TestIPCLinux : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        g_messages.clear();
        qInstallMessageHandler(collect);
    }
    // Qt Test runs this even after a failed check has returned early from a test, so the handler
    // and the client go in that case too.
    void cleanup()
    {
        qInstallMessageHandler(nullptr);
        IPCLinux(QString()).stop(); // no client is left for the next case
    }

    void startsAgainstTheDaemonAndRoutesReplies()
    {
        DaemonProcess daemon;
        // A status other than 0 shows that the script's own exit code reaches the FINISHED line,
        // here as status::5.
        QarnTest::writeScript(daemon.dir() + "/update.sh", "exit 5");
        QVERIFY(daemon.start({"--update-script", daemon.dir() + "/update.sh"}));
        IPCLinux ipc(QString::fromStdString(daemon.socketPath()));
        Received r;
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(ipc.isReady());
        QVERIFY(g_messages.contains("{IPCLinux} XPC version: 1.0"));

        // A second start while the client exists is refused without asking the version.
        g_messages.clear();
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(!g_messages.join('\n').contains("XPC version"));

        // A positive result means the command was sent and numbers it: if this one gives 7, the
        // next gives 8. Commands that are not sent give 0.
        const qint64 first = ipc.processCommand("1,updates check");
        QVERIFY(first > 0);
        QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 2, 5000);
        QCOMPARE(r.lines, (QStringList{"1,updates::STARTED::status::0", "1,updates::FINISHED::status::5"}));
        QVERIFY(r.onMainThread);
        QCOMPARE(ipc.processCommand("2,updates nothing"), first + 1);

        // stop() is not a remote close: no disconnect callback, and nothing is sent afterwards.
        QVERIFY(ipc.stop());
        QCOMPARE(ipc.processCommand("3,updates check"), qint64(0));
        // Gives a wrongly queued disconnect time to arrive; without the wait the check for 0 would
        // prove nothing.
        QTest::qWait(100);
        QCOMPARE(r.disconnects, 0);
    }

    void refusesADaemonThatIsNotTheExpectedUser()
    {
        DaemonProcess daemon;
        QVERIFY(daemon.start());
        // The second argument is the user id the daemon must run under. A daemon is listening
        // here, so the failed start comes from the mismatch and not from a missing socket.
        IPCLinux ipc(QString::fromStdString(daemon.socketPath()), 4242);
        Received r;
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(!ipc.isReady());
        QVERIFY(g_messages.join('\n').contains("refused"));
        QVERIFY(g_messages.contains("{IPCLinux} XPC version: null"));
    }

    void withNoDaemonStartFailsWithinTheWait()
    {
        IPCLinux ipc("/tmp/qarn-no-such-daemon.sock");
        Received r;
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(g_messages.contains("{IPCLinux} XPC version: null"));
        // The client exists until stop: the proxy stops before each new attempt.
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(ipc.stop());
        // With the old client gone this is a real new attempt, and it fails because there is still
        // no daemon.
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
    }

    void aRemoteCloseIsReportedAndTheNextCommandReconnects()
    {
        DaemonProcess daemon;
        QarnTest::writeScript(daemon.dir() + "/update.sh", "exit 0");
        const std::vector<std::string> args = {"--update-script", daemon.dir() + "/update.sh"};
        QVERIFY(daemon.start(args));
        IPCLinux ipc(QString::fromStdString(daemon.socketPath()));
        Received r;
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        QCOMPARE(daemon.stop(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(r.disconnects, 1, 5000);
        QVERIFY(g_messages.contains("{IPCLinux} connection interrupted"));

        // Restarts the same DaemonProcess, since ipc keeps the socket path it was built with.
        QVERIFY(daemon.start(args));
        g_messages.clear();
        // The link is down at this point, so the command itself has to bring it back; the two
        // reply lines prove that it arrived.
        ipc.processCommand("1,updates check");
        QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 2, 5000);
        QCOMPARE(r.lines.first(), QString("1,updates::STARTED::status::0"));
        QVERIFY(!g_messages.join('\n').contains("XPC version")); // no version wait on a reconnect
        QCOMPARE(r.disconnects, 1);
    }

    void refusesToSendALineHoldingALineBreak()
    {
        DaemonProcess daemon;
        QVERIFY(daemon.start());
        IPCLinux ipc(QString::fromStdString(daemon.socketPath()));
        Received r;
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        // Each frame ends at a line break, so the text after it would reach the daemon as a second
        // command, 2,logoff. The result 0 means nothing was sent, not even the first half.
        QCOMPARE(ipc.processCommand("1,updates check\nCMD 2,logoff"), qint64(0));
        QCOMPARE(ipc.processCommand(QString("1,a") + QChar('\r')), qint64(0));
    }

    void aThousandStartsAndStopsLeaveNoDescriptorBehind()
    {
        DaemonProcess daemon;
        QVERIFY(daemon.start());
        IPCLinux ipc(QString::fromStdString(daemon.socketPath()));
        Received r;
        // One cycle before the baseline, so descriptors that are opened once and then kept are
        // already in both counts.
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        ipc.stop();
        // Objects released with deleteLater() are freed only by a DeferredDelete event. The loop
        // below never returns to the event loop, so without this call they would pile up over the
        // cycles.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(100);
        const int ours = ownFdCount();
        const int theirs = daemon.openFdCount();
        // Replaces collect, which would otherwise store the messages of all 1000 cycles; cleanup()
        // removes this handler.
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        for (int i = 0; i < 1000; ++i) {
            QVERIFY2(ipc.start(&r, onMessage, onDisconnect), qPrintable(QString("cycle %1").arg(i)));
            ipc.stop();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QTest::qWait(100);
        QCOMPARE(ownFdCount(), ours);
        // The daemon closes its ends in its own time, hence the polling. Fewer than the baseline
        // is fine, as that count may include a connection still closing.
        QTRY_VERIFY_WITH_TIMEOUT(daemon.openFdCount() <= theirs, 5000);
        QCOMPARE(r.disconnects, 0);
    }
};

QTEST_GUILESS_MAIN(TestIPCLinux)
#include "test_ipclinux.moc"
