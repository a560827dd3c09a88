// The daemon proxy's own rules over a stand-in link: numbering, silent drops, hold-back of a start
// behind a kill and of an IPv6 firewall line behind an IPv4 one, routing of reply lines, the
// watchdog, and the events key kept out of the log. Also the reply parser and the process proxy.
#include "foundation/diagnostics/debug.h"
#include "foundation/diagnostics/logscleaner.h"
#include "foundation/ipc/daemonproxybase.h"
#include "foundation/ipc/message.h"
#include "foundation/ipc/remoteprocess.h"
#include "foundation/utils.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::Message;
using Qarnet::Utils::RemoteProcess;

namespace {

// A link that comes up when told to, and records the lines handed to it.
class StandInProxy : public DaemonProxyBase
{
public:
    // Decides the outcome of the next attempt in _initialize(). Changing it does not touch a link
    // that is already up.
    bool daemonUp = true;
    // Returned by _isValid(), so a script can have a link that counts as connected while its
    // transport refuses lines.
    bool valid = true;
    // Counts calls of _initialize(), the first one and the watchdog's alike. runStep() also reads
    // it to tell a first "up" from a later one.
    int attempts = 0;
    // Full lines as the transport would get them, id and comma included, in sending order. Dropped
    // and held commands never appear here, which is what the tests measure.
    QStringList sent;

    // Brings the link down as a lost transport would.
    void loseLink() { abortConnection(); }

protected:
    // A failed attempt emits disconnect() before returning, while a successful one only queues its
    // work. The caller therefore sees a failure at once but has to let the event loop run before
    // the link is up.
    bool _initialize() override
    {
        ++attempts;
        if (daemonUp) {
            // As the real link does: both from the event loop, the link-up work first.
            QMetaObject::invokeMethod(this, &DaemonProxyBase::onConnected, Qt::QueuedConnection);
            // Queued calls to one object are delivered in the order they were posted, so whoever
            // receives connected() already finds the link-up work done. Swapping the two lines
            // would break that.
            QMetaObject::invokeMethod(this, &DaemonProxyBase::connected, Qt::QueuedConnection);
        } else
            emit disconnect();
        return daemonUp;
    }
    void _disconnect() override
    {
        // Silent when the link is already down. Without this check a failed _reconnect() would
        // emit disconnect() twice, here and in _initialize(), and the watchdog test's count of one
        // per attempt would not hold.
        if (m_linkUp)
            emit disconnect();
    }
    void _emergencyDisconnect() override {}
    bool _reconnect() override
    {
        // Closes first, so a link that was still up reports its loss before the new attempt
        // begins.
        _disconnect();
        return _initialize();
    }
    void _onConnected() override {}
    bool _isValid() override { return valid; }
    qint64 _sendMessage(const QString& line) override
    {
        sent << line;
        // The number of lines so far, which is at least 1 after the append, so a send here never
        // looks like one that wrote nothing.
        return sent.size();
    }
};

// Runs one step of a script against the stand-in: "up", "down", "invalid", "valid",
// "send <command>" (a lone "send" sends an empty command) and "reply <line>".
void runStep(StandInProxy& proxy, const QString& step)
{
    // The verb ends at the first space and the rest keeps its own spaces and quotes, so "send
    // firewall ipv4 on" passes on "firewall ipv4 on". With no space the rest is empty, which is
    // how a lone "send" sends an empty command.
    const QString verb = step.section(' ', 0, 0);
    const QString rest = step.section(' ', 1);
    if (verb == "up") {
        proxy.daemonUp = true;
        // The first "up" goes through initialize(). Later ones call the link-up slot directly, so
        // a script comes back without waiting for a watchdog tick, and neither attempts nor
        // connected() moves.
        if (proxy.attempts == 0)
            proxy.initialize();
        else
            QMetaObject::invokeMethod(&proxy, &DaemonProxyBase::onConnected);
        // Spins the event loop, which the queued calls of _initialize() need in order to arrive.
        // On a timeout the macro returns from this helper alone, so the calling test goes on
        // unless it checks for the failure.
        QTRY_VERIFY_WITH_TIMEOUT(proxy.isConnected(), 5000);
    } else if (verb == "down") {
        proxy.loseLink();
        // Checked without running the event loop, so losing the link has to take effect inside the
        // call itself.
        QVERIFY(!proxy.isConnected());
    } else if (verb == "invalid") {
        proxy.valid = false;
    } else if (verb == "valid") {
        proxy.valid = true;
    } else if (verb == "send") {
        proxy.sendCommand(rest);
    } else if (verb == "reply") {
        // Fed straight to the receiving slot, whatever the link state, so a script can also
        // deliver a reply while the link is down.
        proxy.onTextMessageReceived(rest);
    } else {
        QFAIL(qPrintable("unknown step " + step));
    }
}

const QString kKill = "killqarn openvpn";
// Differs from the second start in its file names alone, which lets an expected list tell which of
// two held starts went out.
const QString kStartA = "startqarn openvpn \"/tmp/a.conf\" \"/tmp/a.pass\" \"/tmp/a.log\"";
const QString kStartB = "startqarn openvpn \"/tmp/b.conf\" \"/tmp/b.pass\" \"/tmp/b.log\"";
// Carries id 1 because the kill is the first command sent in each script that uses this reply.
const QString kKillDone = "1,killqarn::FINISHED::status::0";

} // namespace

// QtTest runs each slot once per row of the slot with the same name plus _data. Tests that need a
// proxy build a fresh one, so ids begin at 1 in every row and no held command leaks into the next.
class TestDaemonProxy : public QObject
{
    Q_OBJECT

private slots:
    // Each row is a script for runStep() and the exact lines that must have reached the transport
    // by its end. A command missing from the second list was either dropped or is still held.
    void numberingHoldBackAndDrops_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("ids count from 1")
            << QStringList{"up", "send a", "send b"} << QStringList{"1,a", "2,b"};
        // The empty command leaves no gap: "a" still gets 1.
        QTest::newRow("empty command takes no id")
            << QStringList{"up", "send", "send a"} << QStringList{"1,a"};
        // "a" is sent before any link exists and "c" after the loss. Neither is queued for later
        // nor uses up a number, and the new link does not restart the count, so "d" gets 2.
        QTest::newRow("dropped while down, ids go on across links")
            << QStringList{"send a", "up", "send b", "down", "send c", "up", "send d"}
            << QStringList{"1,b", "2,d"};
        // Here the link stays up and the transport alone turns invalid. The command is lost rather
        // than kept, and "b" gets 1.
        QTest::newRow("dropped while the transport is not valid")
            << QStringList{"up", "invalid", "send a", "valid", "send b"} << QStringList{"1,b"};
        QTest::newRow("start held behind a kill")
            << QStringList{"up", "send " + kKill, "send " + kStartA, "reply " + kKillDone}
            << QStringList{"1," + kKill, "2," + kStartA};
        // STARTED says no more than that the kill has begun. Letting the start go then could have
        // the kill hit the new process, so it waits for FINISHED.
        QTest::newRow("a kill's STARTED does not release")
            << QStringList{"up", "send " + kKill, "send " + kStartA, "reply 1,killqarn::STARTED::status::0"}
            << QStringList{"1," + kKill};
        // There is room for one held start and the newer replaces the older. Start A is never sent
        // and takes no number, so B goes out as 2.
        QTest::newRow("two held starts: the second goes")
            << QStringList{"up", "send " + kKill, "send " + kStartA, "send " + kStartB, "reply " + kKillDone}
            << QStringList{"1," + kKill, "2," + kStartB};
        // Start A was held before the loss, yet the late kill reply does not bring it out once
        // start B has been given. Only B follows the kill, as 2.
        QTest::newRow("reconnection clears the kill in flight")
            << QStringList{"up", "send " + kKill,   "send " + kStartA,   "down",
                           "up", "send " + kStartB, "reply " + kKillDone}
            << QStringList{"1," + kKill, "2," + kStartB};
        // The loss forgets the kill but not the command waiting behind it. The kill's FINISHED,
        // arriving on the new link, still sends start A as 2.
        QTest::newRow("a held start survives reconnection")
            << QStringList{"up", "send " + kKill, "send " + kStartA, "down", "up", "reply " + kKillDone}
            << QStringList{"1," + kKill, "2," + kStartA};
        // The first FINISHED comes while nothing can be sent. The start must not be used up by
        // that failed release, so the second FINISHED, after the link is back, still finds it and
        // sends it.
        QTest::newRow("released while down it stays held")
            << QStringList{"up", "send " + kKill,     "send " + kStartA, "down", "reply " + kKillDone,
                           "up", "reply " + kKillDone}
            << QStringList{"1," + kKill, "2," + kStartA};
        // The replies name the process firewall-ipv4-on, not the command word firewall, so the
        // release has to match that longer name.
        QTest::newRow("IPv6 firewall held behind IPv4")
            << QStringList{"up", "send firewall ipv4 on", "send firewall ipv6 on",
                           "reply 1,firewall-ipv4-on::STARTED::status::0",
                           "reply 1,firewall-ipv4-on::FINISHED::status::0"}
            << QStringList{"1,firewall ipv4 on", "2,firewall ipv6 on"};
        // A line that names both families is held just like a pure IPv6 one. No reply follows in
        // this script, so it is still waiting at the end.
        QTest::newRow("both families count as IPv6")
            << QStringList{"up", "send firewall ipv4 on", "send firewall ipv4 ipv6 on"}
            << QStringList{"1,firewall ipv4 on"};
        // Neither line contains ipv4 or ipv6, so neither waits for the other: both leave with no
        // reply in between.
        QTest::newRow("the kill-switch forms go at once")
            << QStringList{"up", "send firewall all enable killswitch 10.0.0.1 10.0.0.2 1",
                           "send firewall mode 2 killswitch 0.0.0.0 0.0.0.0 1"}
            << QStringList{"1,firewall all enable killswitch 10.0.0.1 10.0.0.2 1",
                           "2,firewall mode 2 killswitch 0.0.0.0 0.0.0.0 1"};
        // A running kill holds back starts, not every command. Setdns goes out as 2 before the
        // kill has answered.
        QTest::newRow("setdns goes at once while a kill runs")
            << QStringList{"up", "send " + kKill, "send setdns --dns 10.0.0.1"}
            << QStringList{"1," + kKill, "2,setdns --dns 10.0.0.1"};
    }
    void numberingHoldBackAndDrops()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, sent);
        StandInProxy proxy;
        proxy.daemonUp = false;
        LogCapture log;
        for (const QString& step : steps) {
            // Comparing sizes before and after the step shows whether this very step put a line on
            // the transport.
            const int before = proxy.sent.size();
            runStep(proxy, step);
            // A failed check inside runStep() returns from that helper alone, so the loop has to
            // stop itself or later steps would run on a broken script.
            if (QTest::currentTestFailed())
                return;
            // The sender's view of its own line: its id when it went out now, else 0.
            if (step.startsWith("send")) {
                // In "start held behind a kill" the kill gives "1,killqarn openvpn" and so 1,
                // while the held start adds no line and must read 0, not the kill's id left over
                // from before.
                const qint64 expected =
                    proxy.sent.size() > before ? proxy.sent.last().section(',', 0, 0).toLongLong() : 0;
                QCOMPARE(proxy.lastSentId(), expected);
            }
        }
        QCOMPARE(proxy.sent, sent);
        // Matches a whole step, so this applies just to the script with the lone "send", not to
        // those with "send a".
        if (steps.contains("send"))
            QVERIFY(log.texts().contains("{DaemonProxyBase} Command is empty, skipping"));
        // Fewer lines than non-empty sends means a start stayed held or was replaced. With two
        // held starts there are three sends and two lines, so the log must mention buffering.
        // Where the start was released in the end, the counts match and this is skipped.
        if (steps.contains("send " + kStartA) && sent.size() < steps.filter("send ").size())
            QVERIFY(log.texts().contains("{DaemonProxyBase} Startqarn command is buffered") ||
                    log.texts().contains("{DaemonProxyBase} Firewall command is buffered"));
    }

    // An empty process column means the line must not be routed at all. An empty warning column
    // leaves the warnings unchecked; it does not demand that there are none.
    void replyRouting_data()
    {
        QTest::addColumn<bool>("killInFlight");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("process"); // empty: not routed
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("warning");
        QTest::newRow("start") << false << "7,openvpn::STARTED::status::0"
                               << "openvpn"
                               << "STARTED::status::0"
                               << "";
        // The name is what follows the last slash, so a daemon that reports a full path still
        // reaches the process proxy tagged openvpn.
        QTest::newRow("path as name") << false << "7,/opt/QARN/openvpn::FINISHED::status::1"
                                      << "openvpn"
                                      << "FINISHED::status::1"
                                      << "";
        // Without "::" the whole rest is the name and the payload is empty. The line is still
        // routed; judging the payload is left to the receiver.
        QTest::newRow("no payload") << false << "7,setdns"
                                    << "setdns"
                                    << ""
                                    << "";
        // Zero parses as a number but is refused as an id, the same as text that does not parse.
        QTest::newRow("id 0") << false << "0,openvpn::STARTED::status::0"
                              << ""
                              << ""
                              << "";
        QTest::newRow("id not a number") << false << "x7,openvpn::STARTED::status::0"
                                         << ""
                                         << ""
                                         << "";
        QTest::newRow("no comma") << false << "openvpn::STARTED::status::0"
                                  << ""
                                  << ""
                                  << "";
        QTest::newRow("nothing after the comma") << false << "7,"
                                                 << ""
                                                 << ""
                                                 << "";
        // The id is good, so the line gets as far as the name check. The warning then quotes what
        // follows the comma, without the id.
        QTest::newRow("empty name") << false << "7,::STARTED::status::0"
                                    << ""
                                    << ""
                                    << "Message: unknown command: \"::STARTED::status::0\"";
        // Taking the part after the last slash leaves an empty name here, so the line ends up in
        // the same warning as one that began without a name.
        QTest::newRow("name ends in a slash") << false << "7,/opt/::STARTED::status::0"
                                              << ""
                                              << ""
                                              << "Message: unknown command: \"/opt/::STARTED::status::0\"";
        // With no kill in flight a STARTED from killqarn is dropped, and the test also looks for
        // the log line that says so.
        QTest::newRow("stray kill reply skipped") << false << "5,killqarn::STARTED::status::0"
                                                  << ""
                                                  << ""
                                                  << "";
        // The kill sent first has id 1 while this reply carries 5: what counts is that a kill is
        // running, not whose id the reply bears.
        QTest::newRow("kill reply while a kill runs") << true << "5,killqarn::STARTED::status::0"
                                                      << "killqarn"
                                                      << "STARTED::status::0"
                                                      << "";
        // FINISHED passes even with no kill in flight. The scripts above depend on this, since a
        // start held across a reconnection is released by such a reply.
        QTest::newRow("kill FINISHED always routed") << false << "5,killqarn::FINISHED::status::0"
                                                     << "killqarn"
                                                     << "FINISHED::status::0"
                                                     << "";
    }
    void replyRouting()
    {
        QFETCH(bool, killInFlight);
        QFETCH(QString, line);
        QFETCH(QString, process);
        QFETCH(QString, payload);
        QFETCH(QString, warning);
        StandInProxy proxy;
        runStep(proxy, "up");
        // Sent before the spy and the log capture exist, so that neither records anything of this
        // command.
        if (killInFlight)
            proxy.sendCommand(kKill);
        QSignalSpy routed(&proxy, &DaemonProxyBase::processOutput);
        LogCapture log;
        proxy.onTextMessageReceived(line);
        if (process.isEmpty()) {
            QCOMPARE(routed.count(), 0);
        } else {
            QCOMPARE(routed.count(), 1);
            QCOMPARE(routed.first().at(0).toString(), process);
            QCOMPARE(routed.first().at(1).toString(), payload);
            // The third argument is the id from the line, which lets a process proxy pick out the
            // replies to its own request.
            QCOMPARE(routed.first().at(2).toLongLong(), line.section(',', 0, 0).toLongLong());
        }
        if (!warning.isEmpty())
            QCOMPARE(log.textsOfType(QtWarningMsg), QStringList{warning});
        if (QTest::currentDataTag() == QLatin1String("stray kill reply skipped"))
            QVERIFY(log.contains("{DaemonProxyBase} Killqarn reply already got, skipping:"));
    }

    // The option itself stays in the logged text and just its value goes, so the log still shows
    // that a key was passed.
    void eventsKeyNeverLogged_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("logged");
        QTest::newRow("--key V") << "setdns --dns 10.0.0.1 -c --port 63345 --key Ab3dEf7hIj9kLm1n"
                                 << "2,setdns --dns 10.0.0.1 -c --port 63345 --key";
        // With an equals sign the value ends at the next blank, so "--key=" stays and the options
        // after it are untouched.
        QTest::newRow("--key=V") << "setdns --key=Ab3dEf7hIj9kLm1n --port 63345"
                                 << "2,setdns --key= --port 63345";
        QTest::newRow("-k V") << "setdns -k Ab3dEf7hIj9kLm1n -c"
                              << "2,setdns -k -c";
        // The separator may be a tab and the value may be in quotes. Both quotes and the blank
        // before the value disappear with it.
        QTest::newRow("tab and quotes") << "setdns\t--key\t\"Ab3dEf7hIj9kLm1n\"\t-c"
                                        << "2,setdns\t--key\t-c";
    }
    void eventsKeyNeverLogged()
    {
        QFETCH(QString, command);
        QFETCH(QString, logged);
        StandInProxy proxy;
        runStep(proxy, "up");
        // Takes id 1 before the capture starts, so the command under test is number 2 and its log
        // line is the only one captured.
        proxy.sendCommand("a");
        LogCapture log;
        proxy.sendCommand(command);
        // The daemon gets the key, the log does not.
        QCOMPARE(proxy.sent.last(), "2," + command);
        QVERIFY(!log.contains("Ab3dEf7hIj9kLm1n"));
        // The logged command is printed in quotes with its tabs escaped, so the expected text
        // needs a backslash and a t in place of each real tab. Comparing the whole list also rules
        // out a second line that would show the command another way.
        QCOMPARE(log.texts(), QStringList{"{DaemonProxyBase} Send command: \"" +
                                          QString(logged).replace('\t', "\\t") + "\""});
    }

    // With the daemon absent: disconnect() at once, the initial status after one period, then one
    // attempt with its log line per period; after an emergency quit no more attempts.
    void watchdogWhileTheDaemonIsAbsent()
    {
        StandInProxy proxy;
        proxy.daemonUp = false;
        // A short period keeps the test quick. It is set before initialize() so that the first
        // period already uses it.
        proxy.setInterval(100);
        QSignalSpy disconnected(&proxy, &DaemonProxyBase::disconnect);
        QSignalSpy initial(&proxy, &DaemonProxyBase::initialConnectionStatusChanged);
        QSignalSpy up(&proxy, &DaemonProxyBase::connected);
        LogCapture log;
        proxy.initialize();
        // No event loop has run yet, so this signal comes from within initialize() itself, while
        // the initial status is still outstanding.
        QCOMPARE(disconnected.count(), 1);
        QCOMPARE(initial.count(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(initial.count(), 1, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(proxy.attempts >= 3, 5000);
        // The first attempt comes from initialize() and logs no such line; each later one does.
        // With three attempts there are two lines.
        QCOMPARE(
            log.texts().count("{DaemonProxyBase} Connection to qarn-daemon is not valid, reconnection..."),
            proxy.attempts - 1);
        // One disconnect() per failed attempt. No event loop runs since the wait above, so no tick
        // can slip in between these comparisons.
        QCOMPARE(disconnected.count(), proxy.attempts);

        proxy.daemonUp = true;
        // Nothing but the watchdog can bring the link up here: the test merely flips the flag and
        // waits for the next tick.
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        QVERIFY(proxy.isConnected());
        // The status was already given while the daemon was absent, so the later success must not
        // give it a second time.
        QCOMPARE(initial.count(), 1);

        proxy.emergencyQuit();
        QVERIFY(!proxy.isConnected());
        const int attempts = proxy.attempts;
        // More than three periods of 100 ms, so a watchdog still running would have made at least
        // one attempt by now.
        QTest::qWait(350);
        QCOMPARE(proxy.attempts, attempts);
        QVERIFY(log.texts().contains("{DaemonProxyBase} Emergency quit"));
    }

    void initialStatusOnFirstLink()
    {
        StandInProxy proxy;
        QSignalSpy initial(&proxy, &DaemonProxyBase::initialConnectionStatusChanged);
        proxy.initialize();
        QTRY_COMPARE_WITH_TIMEOUT(initial.count(), 1, 2000);
        // The initial status may be given only once the link counts as up, or a listener asking at
        // that moment would be told otherwise.
        QVERIFY(proxy.isConnected());
        // The timed report after the period adds nothing.
        proxy.sendInitialConnectionStatus();
        QCOMPARE(initial.count(), 1);
    }

    // ---- reply payloads and process proxies

    void payloadEvents_data()
    {
        QTest::addColumn<QString>("payload");
        // Kind 0 also means that isValid() must be false.
        QTest::addColumn<int>("kind"); // 0 none, 1 started, 2 finished
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("warned");
        QTest::newRow("started") << "STARTED::status::0" << 1 << 0 << false;
        QTest::newRow("finished") << "FINISHED::status::1" << 2 << 1 << false;
        QTest::newRow("signal number") << "FINISHED::status::-9" << 2 << -9 << false;
        // A bad code does not spoil the message: it still counts as finished, with status 0.
        // Dropping it would leave a process proxy waiting for an end that has already come.
        QTest::newRow("code not a number") << "FINISHED::status::x" << 2 << 0 << false;
        // The value is above 2147483647, the largest 32-bit int, so it fails to convert and gives
        // 0 instead of a wrapped number.
        QTest::newRow("code too large") << "FINISHED::status::99999999999" << 2 << 0 << false;
        QTest::newRow("two fields") << "FINISHED::status" << 0 << 0 << true;
        QTest::newRow("four fields") << "STARTED::status::0::more" << 0 << 0 << true;
        QTest::newRow("empty") << "" << 0 << 0 << true;
        // Also just two fields, but the unknown first word makes it invalid without a warning. The
        // warning is for known words with the wrong number of fields and for an empty payload.
        QTest::newRow("other word") << "RUNNING::x" << 0 << 0 << false;
        QTest::newRow("case matters") << "started::status::0" << 0 << 0 << false;
    }
    void payloadEvents()
    {
        QFETCH(QString, payload);
        QFETCH(int, kind);
        QFETCH(int, status);
        QFETCH(bool, warned);
        LogCapture log;
        const Message message = Message::parsePayloadToMessage(payload);
        QCOMPARE(message.isValid(), kind != 0);
        QCOMPARE(message.started(), kind == 1);
        QCOMPARE(message.finished(), kind == 2);
        // Invalid messages are compared too, so their status has to be 0 and not left unset.
        QCOMPARE(message.status(), status);
        QCOMPARE(log.textsOfType(QtWarningMsg).size(), warned ? 1 : 0);
        if (warned)
            QVERIFY(log.texts().first().startsWith("Message: wrong output payload:"));
    }

    void processProxy_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("process");
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QString>("signal"); // "" none, "started", "error N", "finished N"
        QTest::addColumn<int>("state");
        QTest::newRow("started") << "openvpn"
                                 << "openvpn"
                                 << "STARTED::status::0"
                                 << "started" << int(RemoteProcess::Running);
        // STARTED with a status other than 0 means the start failed. The proxy emits error with
        // that status instead of started and goes back to NotRunning, without waiting for a
        // FINISHED.
        QTest::newRow("refused start") << "openvpn"
                                       << "openvpn"
                                       << "STARTED::status::2"
                                       << "error 2" << int(RemoteProcess::NotRunning);
        // No STARTED comes first here, so FINISHED has to end the run from Starting as well. A
        // status other than 0 is passed on through finished, not as an error.
        QTest::newRow("finished") << "openvpn"
                                  << "openvpn"
                                  << "FINISHED::status::1"
                                  << "finished 1" << int(RemoteProcess::NotRunning);
        QTest::newRow("finished, code not a number") << "openvpn"
                                                     << "openvpn"
                                                     << "FINISHED::status::x"
                                                     << "finished 0" << int(RemoteProcess::NotRunning);
        // Names are compared exactly, case included, so the reply is ignored and the proxy goes on
        // waiting in Starting.
        QTest::newRow("other case") << "setdns"
                                    << "Setdns"
                                    << "FINISHED::status::0"
                                    << "" << int(RemoteProcess::Starting);
        QTest::newRow("longer name") << "setdns"
                                     << "setdns2"
                                     << "FINISHED::status::0"
                                     << "" << int(RemoteProcess::Starting);
        // The name matches but the payload is empty. The proxy neither signals nor changes state,
        // so a garbled line cannot end a run.
        QTest::newRow("malformed payload") << "cleaner"
                                           << "cleaner"
                                           << ""
                                           << "" << int(RemoteProcess::Starting);
    }
    void processProxy()
    {
        QFETCH(QString, tag);
        QFETCH(QString, process);
        QFETCH(QString, payload);
        QFETCH(QString, signal);
        QFETCH(int, state);
        RemoteProcess remote(tag, false, nullptr);
        QCOMPARE(remote.state(), RemoteProcess::NotRunning);
        QStringList seen;
        connect(&remote, &RemoteProcess::executeCommand, this,
                [&seen](QString cmd) { seen << "execute " + cmd; });
        connect(&remote, &RemoteProcess::started, this, [&seen] { seen << "started"; });
        connect(&remote, &RemoteProcess::error, this,
                [&seen](int code) { seen << QString("error %1").arg(code); });
        connect(&remote, &RemoteProcess::finished, this,
                [&seen](int code) { seen << QString("finished %1").arg(code); });
        // The connections are direct, so the command is recorded and the state is Starting by the
        // time start() returns.
        remote.start("some command");
        QCOMPARE(remote.state(), RemoteProcess::Starting);
        remote.onProcessOutput(process, payload);
        QStringList expected{"execute some command"};
        if (!signal.isEmpty())
            expected << signal;
        // The whole list is compared, so an extra signal fails the test as much as a missing one.
        QCOMPARE(seen, expected);
        QCOMPARE(int(remote.state()), state);

        // Stopping just sends the given command. The state changes when the daemon replies, so a
        // Running proxy stays Running here, and a stopped one still passes the command on.
        remote.stop("stop it");
        QCOMPARE(seen.last(), QString("execute stop it"));
        QCOMPARE(int(remote.state()), state);
    }

    // A proxy that knows its request id takes only that request's replies; id 0 takes any.
    void processProxyByRequestId_data()
    {
        QTest::addColumn<qint64>("own");
        QTest::addColumn<qint64>("reply");
        QTest::addColumn<bool>("taken");
        QTest::newRow("own reply") << qint64(7) << qint64(7) << true;
        QTest::newRow("another request") << qint64(7) << qint64(6) << false;
        QTest::newRow("the daemon's own line") << qint64(7) << qint64(100001) << false;
        QTest::newRow("id unknown") << qint64(0) << qint64(100001) << true;
    }
    void processProxyByRequestId()
    {
        QFETCH(qint64, own);
        QFETCH(qint64, reply);
        QFETCH(bool, taken);
        StandInProxy proxy;
        runStep(proxy, "up");
        RemoteProcess remote("setdns", false, nullptr);
        // This slot also takes the id argument of processOutput, unlike onProcessOutput, which the
        // previous test calls with name and payload alone.
        connect(&proxy, &DaemonProxyBase::processOutput, &remote, &RemoteProcess::onProcessReply);
        QSignalSpy finished(&remote, &RemoteProcess::finished);
        remote.setRequestId(own);
        proxy.onTextMessageReceived(QString("%1,setdns::FINISHED::status::15").arg(reply));
        // The right id with another name must not count either. For own id 7 the name is what
        // stops it; for own id 0 the line starts with "0," and is already dropped by the daemon
        // proxy.
        proxy.onTextMessageReceived(QString("%1,other::FINISHED::status::0").arg(own));
        QCOMPARE(finished.count(), taken ? 1 : 0);
    }

    // ---- log cleaning

    void cleanerNamesTheClientLogFolder()
    {
        TempXdgHome home;
        QCoreApplication::setApplicationName("QARN Client");
        QVERIFY(Qarnet::Debug::init());
        // Puts Qt's default message handler back, whatever init() installed, before the log
        // capture below begins.
        qInstallMessageHandler(nullptr);
        const QString folder = Qarnet::Debug::getPathToLogsDir();
        StandInProxy proxy;
        runStep(proxy, "up");
        // Held by pointer so that the test can destroy it halfway and then send a late reply.
        auto cleaner = std::make_unique<Qarnet::Qarn::LogsCleaner>(&proxy, nullptr);
        cleaner->clean();
        cleaner->clean();
        // The path is sent in double quotes so that a folder name with spaces stays one argument.
        QCOMPARE(proxy.sent, (QStringList{"1,cleaner \"" + folder + "\"", "2,cleaner \"" + folder + "\""}));
        // The second request replaced the first process proxy: the reply reaches one proxy only,
        // where a leaked first one, still waiting, would take it too.
        LogCapture log;
        proxy.onTextMessageReceived("2,cleaner::STARTED::status::0");
        proxy.onTextMessageReceived("2,cleaner::FINISHED::status::0");
        QCOMPARE(log.texts().count("Logs cleaning finished"), 1);
        // With the cleaner its process proxy goes: a late reply reaches nothing.
        cleaner.reset();
        // Clears the message of the successful run above, which would otherwise be found by the
        // next check.
        log.clear();
        // The proxy still routes this line, since its id and name are well formed. What must be
        // gone is the receiver.
        proxy.onTextMessageReceived("3,cleaner::FINISHED::status::0");
        QVERIFY(!log.texts().contains("Logs cleaning finished"));
    }

    // Both refusals are silent towards the daemon: no line is sent and no id is used. The folder
    // is missing in the first half and has a name that cannot be quoted in the second.
    void cleanerRefusesUnsafeOrUnknownFolders()
    {
        TempXdgHome home;
        StandInProxy proxy;
        runStep(proxy, "up");
        Qarnet::Qarn::LogsCleaner cleaner(&proxy, nullptr);
        LogCapture log;

        // No logs folder: nothing to name, nothing sent.
        cleaner.clean();
        QVERIFY(proxy.sent.isEmpty());

        // A folder whose path holds a double quote would be split apart by the daemon.
        const QString quoted = home.path() + "/odd\"name";
        QVERIFY(QDir().mkpath(quoted));
        // Set before init(), so that the log folder is created under the odd path.
        qputenv("XDG_DATA_HOME", QFile::encodeName(quoted));
        QVERIFY(Qarnet::Debug::init());
        qInstallMessageHandler(nullptr);
        // Makes sure the quote really got into the path. Without this, the empty list below could
        // just mean that there was still no folder, as in the first half.
        QVERIFY(Qarnet::Debug::getPathToClientLog().contains('"'));
        cleaner.clean();
        QVERIFY(proxy.sent.isEmpty());
    }
};

// Gives the tests a QCoreApplication, whose event loop the queued calls and the watchdog need,
// without requiring a display.
QTEST_GUILESS_MAIN(TestDaemonProxy)
#include "test_daemonproxy.moc"
