// The DNS controller over the real daemon proxy on a stand-in transport: the setdns lines, what
// each reply makes of a waiting command, commands in turn, and the entries refused before root.
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/remoteprocess.h"
#include "logcapture.h"
#include "standintransport.h"
#include "vpn/dnscontroller.h"

#include <QPointer>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::DnsController;
using Qarnet::Test::StandInTransport;
using Qarnet::Utils::DaemonProxyIPC;

namespace {

// Runs the DnsController and the DaemonProxyIPC against a transport that only records commands and
// takes replies written by the test, so no name server is changed. Each slot builds its own Rig,
// calls the controller, reads the recorded lines and answers them by request id. A command goes
// out as "id,setdns ..." and its reply comes back as "id,setdns::payload"; the futures from
// setServers and restoreDns show what the controller made of it. This key is passed to the poller,
// and the log test searches for its text.
const char* const kKey = "Zq7PxR2mK9sLw4Tb";

struct Rig
{
    Rig()
    {
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        // The check runs the event loop for up to 5 s until the proxy is connected; the controller
        // is built only after that.
        QTRY_VERIFY_WITH_TIMEOUT(proxy->isConnected(), 5000);
        DnsController::Options options;
        // A short limit lets the rows without a reply of their own end well inside the 2000 ms
        // that outcomes waits.
        options.replyTimeoutMs = 200;
        controller = std::make_unique<DnsController>(proxy.get(), options);
    }
    // The controller holds a raw pointer to the proxy and so has to go first. The member order
    // keeps the same rule, since the last one declared is destroyed first.
    ~Rig() { controller.reset(); }

    QStringList lines() const
    {
        QStringList result;
        for (const QString& command : transport->commands)
            result << command.section(',', 1);
        return result;
    }
    // The index counts commands in the order they were sent and must be below the number recorded
    // so far.
    qint64 idOf(int index) const { return transport->commands.at(index).section(',', 0, 0).toLongLong(); }
    // For id 7 and payload "FINISHED::status::0" this delivers "7,setdns::FINISHED::status::0". A
    // failed check here marks the test as failed but returns only from this helper.
    void reply(qint64 id, const QString& payload)
    {
        QVERIFY(transport->deliver(QString("%1,setdns::%2").arg(id).arg(payload).toUtf8().constData()));
    }

    // Shared with the proxy, so the test reads commands from and delivers replies to the very
    // object the proxy uses.
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<DaemonProxyIPC> proxy;
    std::unique_ptr<DnsController> controller;
};

} // namespace

class TestDnsController : public QObject
{
    Q_OBJECT

private slots:
    void lines_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QStringList>("dns");
        QTest::addColumn<QString>("line");
        const QStringList both{"10.0.0.1", "2001:db8::53"};
        QTest::newRow("set") << "set" << QStringList() << "setdns set";
        QTest::newRow("set a list") << "set" << both << "setdns set --dns 10.0.0.1,2001:db8::53";
        // The comparison is exact, so the two blanks before --dns count, as does the blank at the
        // end of the next row's line.
        QTest::newRow("save and a list")
            << "set save" << both << "setdns set --save  --dns 10.0.0.1,2001:db8::53";
        QTest::newRow("save, no list") << "set save" << QStringList() << "setdns set --save ";
        QTest::newRow("restore") << "restore" << QStringList() << "setdns restore";
        QTest::newRow("poller") << "poll" << QStringList{"10.0.0.1"}
                                << QString("setdns set -c --key %1 --port 63345 --dns 10.0.0.1").arg(kKey);
        // An empty list leaves out --dns altogether, and custom adds -n.
        QTest::newRow("poller, custom, no list")
            << "poll custom" << QStringList() << QString("setdns set -c -n --key %1 --port 63345").arg(kKey);
    }
    void lines()
    {
        QFETCH(QString, operation);
        QFETCH(QStringList, dns);
        QFETCH(QString, line);
        Rig rig;
        // The operation's first word picks the call and its ending sets the flag: "set save"
        // becomes setServers(dns, true).
        if (operation.startsWith("set"))
            rig.controller->setServers(dns, operation.endsWith("save"));
        else if (operation == "restore")
            rig.controller->restoreDns();
        else
            rig.controller->startPoller(dns, 63345, kKey, operation.endsWith("custom"));
        // Read without waiting: the call itself must have sent exactly one line.
        QCOMPARE(rig.lines(), QStringList{line});
    }

    // What the replies to a waiting set make of its future. "own"/"other" name the request the
    // reply answers; "other" is the poller that the daemon kills before it runs the set.
    void outcomes_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<bool>("result");
        // STARTED with status 0 does not end the command; outcomes checks that the future is still
        // open before it delivers FINISHED.
        QTest::newRow("FINISHED 0") << QStringList{"own STARTED::status::0", "own FINISHED::status::0"}
                                    << true;
        QTest::newRow("FINISHED non-zero") << QStringList{"own FINISHED::status::3"} << false;
        QTest::newRow("STARTED non-zero") << QStringList{"own STARTED::status::2"} << false;
        QTest::newRow("no reply until the limit") << QStringList() << false;
        QTest::newRow("the killed poller's FINISHED is not ours")
            << QStringList{"other FINISHED::status::15", "own FINISHED::status::0"} << true;
        // Status 0 makes this the telling case: a controller that ignored request ids would report
        // success here.
        QTest::newRow("the killed poller's FINISHED alone")
            << QStringList{"other FINISHED::status::0"} << false;
    }
    void outcomes()
    {
        QFETCH(QStringList, replies);
        QFETCH(bool, result);
        Rig rig;
        // The poller starts first, so its command has index 0 and the set has index 1, which the
        // choice of id below relies on.
        rig.controller->startPoller({"10.0.0.1"}, 63345, kKey, false);
        QFuture<bool> future = rig.controller->setServers({"10.0.0.1"}, false);
        QCOMPARE(rig.lines().size(), 2);
        for (const QString& reply : replies) {
            // Checked before each reply, so an earlier one that wrongly ended the command is
            // caught here.
            QVERIFY(!future.isFinished());
            rig.reply(rig.idOf(reply.startsWith("own") ? 1 : 0), reply.section(' ', 1));
        }
        // Without a reply of its own it ends only at the limit.
        QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 2000);
        QCOMPARE(future.result(), result);
        // The poller's proxy saw its own reply and nothing of the set's.
        const bool pollerEnded =
            replies.contains("other FINISHED::status::15") || replies.contains("other FINISHED::status::0");
        // Compares two booleans: the poller has ended exactly in the rows that held a FINISHED for
        // it, and neither the set's replies nor its time limit may stop it.
        QCOMPARE(rig.controller->pollerProcess()->state() == Qarnet::Utils::RemoteProcess::NotRunning,
                 pollerEnded);
    }

    void commandsRunInTurn()
    {
        Rig rig;
        QFuture<bool> set = rig.controller->setServers({"10.0.0.1"}, true);
        QFuture<bool> restore = rig.controller->restoreDns();
        // The restore is queued and nothing of it is sent while the set still waits for its reply.
        QCOMPARE(rig.lines(), QStringList{"setdns set --save  --dns 10.0.0.1"});
        QPointer<Qarnet::Utils::RemoteProcess> first = rig.controller->commandProcess();
        rig.reply(rig.idOf(0), "FINISHED::status::0");
        // Delivery is handled within the call, so no event loop is needed. Testing isFinished
        // first also keeps result() from blocking.
        QVERIFY(set.isFinished() && set.result());
        QVERIFY(!restore.isFinished());
        // The same reply that ended the set must have sent the restore. The extra parentheses stop
        // the macro from splitting the list at its comma.
        QCOMPARE(rig.lines(), (QStringList{"setdns set --save  --dns 10.0.0.1", "setdns restore"}));
        // A late second FINISHED of the first command does not end the second.
        rig.reply(rig.idOf(0), "FINISHED::status::0");
        QVERIFY(!restore.isFinished());
        rig.reply(rig.idOf(1), "FINISHED::status::1");
        QVERIFY(restore.isFinished());
        QCOMPARE(restore.result(), false);
        // The first proxy went with the next command, on this thread.
        QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), 1000);
        // The last command's proxy stays after its end, until another command replaces it.
        QVERIFY(rig.controller->commandProcess());
    }

    void aSecondPollerReplacesTheFirst()
    {
        Rig rig;
        rig.controller->startPoller({}, 63345, kKey, true);
        QPointer<Qarnet::Utils::RemoteProcess> first = rig.controller->pollerProcess();
        rig.controller->startPoller({}, 63345, kKey, true);
        // Null with no event loop in between: the second startPoller deletes the old proxy itself.
        QVERIFY(first.isNull());
        // Only the two start lines go out; no command to stop the first poller is sent between
        // them.
        QCOMPARE(rig.lines().size(), 2);
    }

    void entriesThatAreNoAddressAreRefused_data()
    {
        QTest::addColumn<QString>("entry");
        // In an unchecked line the part after the blank would read as an option of its own.
        QTest::newRow("an option after a blank") << "10.0.0.1 --save";
        QTest::newRow("a quote") << "10.0.0.1\"";
        QTest::newRow("a name") << "dns.example";
        // A scope is refused even though it is ordinary notation for a link-local address.
        QTest::newRow("a scope") << "fe80::1%eth0";
        QTest::newRow("a leading blank") << " 10.0.0.1";
        // The comma separates addresses in the --dns list, so one entry could pass for two.
        QTest::newRow("a comma") << "10.0.0.1,10.0.0.2";
        QTest::newRow("empty") << "";
    }
    void entriesThatAreNoAddressAreRefused()
    {
        QFETCH(QString, entry);
        Rig rig;
        LogCapture log;
        // The first address is valid, so this shows that one bad entry refuses the whole list.
        QFuture<bool> future = rig.controller->setServers({"10.0.0.1", entry}, false);
        // A refusal is answered at once, with no reply and no time limit involved.
        QVERIFY(future.isFinished());
        QCOMPARE(future.result(), false);
        rig.controller->startPoller({entry}, 63345, kKey, false);
        QVERIFY(rig.lines().isEmpty());
        const QStringList warnings = log.textsOfType(QtWarningMsg);
        // One warning for each refused call: setServers and startPoller.
        QCOMPARE(warnings.size(), 2);
        for (const QString& warning : warnings)
            QVERIFY2(warning.endsWith(entry), qPrintable(warning));
    }

    void theEventsKeyNeverReachesTheLog()
    {
        Rig rig;
        LogCapture log;
        rig.controller->startPoller({"10.0.0.1"}, 63345, kKey, false);
        QFuture<bool> future = rig.controller->restoreDns();
        rig.reply(rig.idOf(1), "FINISHED::status::0");
        QVERIFY(future.isFinished());
        // The key does go out to the daemon, so its absence from the log is not just because it
        // was never used.
        QVERIFY(rig.lines().first().contains(kKey));
        QVERIFY(log.contains("        START : setdns set -c --key"));
        QVERIFY(log.contains("        DONE : setdns restore"));
        for (const QString& text : log.texts())
            QVERIFY2(!text.contains(kKey), qPrintable(text));
    }

    void aDestroyedControllerAnswersItsWaitingCallers()
    {
        Rig rig;
        // One command is waiting for its reply and the other is still queued; destroying the
        // controller must answer both with false.
        QFuture<bool> set = rig.controller->setServers({}, false);
        QFuture<bool> restore = rig.controller->restoreDns();
        rig.controller.reset();
        QVERIFY(set.isFinished() && restore.isFinished());
        QVERIFY(!set.result() && !restore.result());
    }
};

// Creates a QCoreApplication, whose event loop the timed waits above run on.
QTEST_GUILESS_MAIN(TestDnsController)
#include "test_dnscontroller.moc"
