// The GUI transport against a scripted peer, for what the daemon cannot be made to do: replies
// before the version answer, a NAK, silence, a late answer, a frame over the limit, and listeners
// that stop the link from inside a callback. Built with AddressSanitizer, so a use after free aborts.
#include "foundation/ipc/linux/ipclinux.h"
#include "support/logcapture.h"
#include "support/scriptedsocketserver.h"

#include <QEventLoop>
#include <QTest>
#include <QTimer>

#include <memory>
#include <unistd.h>

using Qarnet::Utils::IPCLinux;
using QarnTest::ScriptedSocketServer;
using Step = ScriptedSocketServer::Step;

namespace {

struct Listener
{
    enum Mode
    {
        Collect,
        Stop,
        StopInNestedLoop,
        StopAndStartAgain
    };

    IPCLinux* ipc = nullptr;
    Mode mode = Collect;
    QStringList lines;
    int disconnects = 0;
    bool restarted = false;
};

bool onDisconnect(void* context)
{
    ++static_cast<Listener*>(context)->disconnects;
    return true;
}

bool onMessage(void* context, const char* line)
{
    auto* listener = static_cast<Listener*>(context);
    listener->lines << QString::fromUtf8(line);
    if (listener->lines.size() > 1)
        return true;
    switch (listener->mode) {
    case Listener::Collect:
        break;
    case Listener::Stop:
        listener->ipc->stop();
        break;
    case Listener::StopInNestedLoop: {
        // What a keychain job does: a local event loop, in which a queued abort of the link runs.
        IPCLinux* ipc = listener->ipc;
        QTimer::singleShot(0, [ipc] { ipc->stop(); });
        QEventLoop loop;
        QTimer::singleShot(50, &loop, &QEventLoop::quit);
        loop.exec();
        break;
    }
    case Listener::StopAndStartAgain:
        listener->ipc->stop();
        listener->restarted = listener->ipc->start(listener, onMessage, onDisconnect);
        break;
    }
    return true;
}

const std::string kVersion = "VERSION 1.0\n";
const std::string kThreeReplies =
    "REPLY 1,a::STARTED::status::0\nREPLY 1,a::FINISHED::status::0\nREPLY 2,b::STARTED::status::0\n";

} // namespace

class TestIPCTransport : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        IPCLinux(QString()).stop(); // no client is left for the next case
    }

    void keepsRepliesThatComeBeforeTheVersionInOrderAndLogsANak()
    {
        ScriptedSocketServer server(
            {{"REPLY 1,a::STARTED::status::0\nREPLY 1,a::FINISHED::status::0\n" + kVersion},
             {"NAK 500 There is no callback to process command\nREPLY 2,late::STARTED::status::0\n"}});
        QVERIFY(server.ok());
        LogCapture log;
        IPCLinux ipc(QString::fromStdString(server.path()), ::geteuid());
        Listener r;
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(r.lines.isEmpty()); // handed over from the event loop, not inside start
        ipc.processCommand("2,x");
        QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 3, 5000);
        QCOMPARE(r.lines, (QStringList{"1,a::STARTED::status::0", "1,a::FINISHED::status::0",
                                       "2,late::STARTED::status::0"}));
        QTRY_VERIFY(log.contains("{IPCLinux} QARN command error: 500"));
    }

    // The peer accepts but never answers, or answers after the wait: start fails, and the late
    // answer is not taken for this or a later start.
    void aSilentOrLateDaemonFailsTheStart_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::newRow("silent") << -1;
        QTest::newRow("late") << 2 * IPCLinux::kVersionWaitMs;
    }
    void aSilentOrLateDaemonFailsTheStart()
    {
        QFETCH(int, delayMs);
        std::vector<Step> script;
        if (delayMs >= 0)
            script.push_back({kVersion, delayMs});
        ScriptedSocketServer server(script);
        QVERIFY(server.ok());
        LogCapture log;
        IPCLinux ipc(QString::fromStdString(server.path()), ::geteuid());
        Listener r;
        QVERIFY(!ipc.start(&r, onMessage, onDisconnect));
        QVERIFY(!ipc.isReady());
        QVERIFY(log.texts().contains("{IPCLinux} XPC version: null"));
        QTest::qWait(3 * IPCLinux::kVersionWaitMs);
        QVERIFY(!ipc.isReady());
        QVERIFY(r.lines.isEmpty());
        QCOMPARE(server.received(), std::vector<std::string>{"VERSION"});
    }

    // A frame over 64 KiB closes the link as a loss; the reply before it in the same read still
    // goes out, nothing of the long one does.
    void aFrameOverTheLimitClosesTheLink()
    {
        const std::string huge = "REPLY 1,x::STARTED::status::" + std::string(70 * 1024, '0') + "\n";
        ScriptedSocketServer server({{kVersion}, {"ACK\nREPLY 1,a::STARTED::status::0\n" + huge}});
        QVERIFY(server.ok());
        LogCapture log;
        IPCLinux ipc(QString::fromStdString(server.path()), ::geteuid());
        Listener r;
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        ipc.processCommand("1,x");
        QTRY_COMPARE_WITH_TIMEOUT(r.disconnects, 1, 5000);
        QCOMPARE(r.lines, QStringList{"1,a::STARTED::status::0"});
        QVERIFY(log.contains("over 64 KiB"));
        QTRY_COMPARE_WITH_TIMEOUT(server.closedConnections(), 1, 5000);
    }

    // A listener may end the link from its callback, directly or from a nested event loop, and may
    // start it again there: the old link delivers nothing more and nothing touches freed memory.
    void aCallbackMayStopTheLink_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("beforeVersion");
        const struct
        {
            const char* name;
            Listener::Mode mode;
        } modes[] = {{"stop", Listener::Stop},
                     {"nested loop", Listener::StopInNestedLoop},
                     {"stop and start", Listener::StopAndStartAgain}};
        for (const auto& m : modes) {
            QTest::addRow("%s, replies with the version", m.name) << int(m.mode) << true;
            QTest::addRow("%s, replies in one read", m.name) << int(m.mode) << false;
        }
    }
    void aCallbackMayStopTheLink()
    {
        QFETCH(int, mode);
        QFETCH(bool, beforeVersion);
        // The last step answers the version request of a start made again from the callback.
        std::vector<Step> script = beforeVersion
                                       ? std::vector<Step>{{kThreeReplies + kVersion}, {kVersion}}
                                       : std::vector<Step>{{kVersion}, {"ACK\n" + kThreeReplies}, {kVersion}};
        ScriptedSocketServer server(script);
        QVERIFY(server.ok());
        IPCLinux ipc(QString::fromStdString(server.path()), ::geteuid());
        Listener r;
        r.ipc = &ipc;
        r.mode = Listener::Mode(mode);
        QVERIFY(ipc.start(&r, onMessage, onDisconnect));
        if (!beforeVersion)
            ipc.processCommand("1,x");
        QTRY_COMPARE_WITH_TIMEOUT(r.lines.size(), 1, 5000);
        QTest::qWait(200);
        QCOMPARE(r.lines, QStringList{"1,a::STARTED::status::0"});
        QCOMPARE(r.disconnects, 0);
        if (r.mode == Listener::StopAndStartAgain) {
            QVERIFY(r.restarted);
            QVERIFY(ipc.isReady());
            QCOMPARE(server.received().back(), std::string("VERSION"));
        } else {
            QCOMPARE(ipc.processCommand("2,y"), qint64(0));
        }
    }
};

QTEST_GUILESS_MAIN(TestIPCTransport)
#include "test_ipctransport.moc"
