// The OpenVPN management server, driven by a scripted client that talks as openvpn 2.6 does
// (CR LF line ends, the password prompt without one).
#include "vpn/openvpnmanager.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Qarnet::Qarn::OpenVpnManager;
using Qarnet::Qarn::VpnManagerBase;

namespace {

const QString kUser = QStringLiteral("qarn tester");
// Holds a space, an apostrophe, a backslash and a double quote. The answer wraps it in double
// quotes and escapes the last two with a backslash.
const QString kPassword = QStringLiteral("te st'pa\\ss\"word");

// Any credentials request makes the manager answer the user name: sent after a dialogue, its
// answer shows that everything before it was handled.
const QByteArray kProbe = QByteArrayLiteral(">PASSWORD:Need 'Auth' username/password\r\n");
// The request asks for name and password, but the manager answers with the name first; the
// password follows when openvpn reports the name as entered.
const QByteArray kProbeAnswer = QByteArrayLiteral("username 'Auth' \"qarn tester\"\n");
// Written as one block when a hold is released. hold release comes last, so the state, log and
// byte count reports are asked for before openvpn goes on.
const QByteArray kRelease = QByteArrayLiteral("state on\nstate\nlog on\nbytecount 1\nhold release\n");
const QByteArray kHold = QByteArrayLiteral(">HOLD:Waiting for hold release:0\r\n");

// The debounce's clock; it only moves forward, as the hold time is the process's.
QDateTime fakeNow = QDateTime::currentDateTimeUtc();

std::unique_ptr<OpenVpnManager> makeManager(const QString& user = kUser, const QString& password = kPassword)
{
    OpenVpnManager::Options options;
    // The Client objects run in this process, so its own user id is the one to be served.
    options.peerUid = ::getuid();
    // Real milliseconds, unlike the debounce: long enough for a probe to be answered first, short
    // enough for QTRY_COMPARE to see the late release.
    options.holdReleaseDelayMs = 300;
    options.relistenDelayMs = 10;
    options.clock = [] { return fakeNow; };
    return std::make_unique<OpenVpnManager>(user, password, options);
}

// The manager's signals as text, lineReaded apart.
struct Recorder
{
    QStringList events;
    QStringList lines;

    void attach(OpenVpnManager* m, QObject* context)
    {
        auto add = [this](const QString& e) { events << e; };
        QObject::connect(m, &VpnManagerBase::bytecount, context, [add](qlonglong in, qlonglong out) {
            add(QStringLiteral("bytecount %1 %2").arg(in).arg(out));
        });
        QObject::connect(m, &VpnManagerBase::bytecountActivated, context,
                         [add] { add(QStringLiteral("bytecountActivated")); });
        QObject::connect(m, &VpnManagerBase::assignIpV4, context,
                         [add](const QString& ip) { add(QStringLiteral("assignIpV4 ") + ip); });
        QObject::connect(m, &VpnManagerBase::assignIpError, context,
                         [add] { add(QStringLiteral("assignIpError")); });
        QObject::connect(m, &VpnManagerBase::assignRouteGateway, context,
                         [add](const QString& ip) { add(QStringLiteral("assignRouteGateway ") + ip); });
        QObject::connect(m, &VpnManagerBase::stateChanged, context, [add, m](VpnManagerBase::State s) {
            add(QStringLiteral("state ") + m->stateString(s));
        });
        QObject::connect(m, &VpnManagerBase::lineReaded, context,
                         [this](const QString& line) { lines << line; });
    }
};

// Plays openvpn's end of the management connection.
struct Client
{
    QTcpSocket socket;
    QByteArray received;

    Client()
    {
        // Runs only while the event loop turns, so the waits in these tests use qWait or QTRY
        // rather than a sleep.
        QObject::connect(&socket, &QTcpSocket::readyRead, [this] { received += socket.readAll(); });
    }

    bool connect()
    {
        socket.connectToHost(QStringLiteral("127.0.0.1"), OpenVpnManager::kPort);
        return socket.waitForConnected(5000);
    }

    void send(const QByteArray& bytes)
    {
        socket.write(bytes);
        // Hands the bytes to the kernel now; partialReadsWaitForTheRest relies on it to get its
        // halves sent apart.
        socket.flush();
    }

    // Sends the bytes and the probe; what the manager wrote before the probe's answer.
    QByteArray converse(const QByteArray& bytes)
    {
        // Drops what earlier exchanges left, or an old probe answer would end the wait too soon.
        received.clear();
        send(bytes + kProbe);
        // The bytes may hold the probe's text themselves. The row with quoted credentials does: it
        // waits for 1 + 1 = 2 answers, and cutting at the last one keeps the first as part of the
        // result.
        const qsizetype answers = bytes.count(kProbe) + 1;
        const QDeadlineTimer deadline(5000);
        while (received.count(kProbeAnswer) < answers && !deadline.hasExpired())
            QTest::qWait(5);
        return received.left(received.lastIndexOf(kProbeAnswer));
    }

    bool waitForClose()
    {
        const QDeadlineTimer deadline(5000);
        while (socket.state() == QAbstractSocket::ConnectedState && !deadline.hasExpired())
            QTest::qWait(5);
        received += socket.readAll();
        return socket.state() != QAbstractSocket::ConnectedState;
    }
};

QByteArray fileContent(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestOpenVpnManager : public QObject
{
    Q_OBJECT

private slots:
    void dialogue_data();
    void dialogue();
    void partialReadsWaitForTheRest();
    void holdDebounce_data();
    void holdDebounce();
    void holdDebounceAcrossManagers();
    void stopAndReset();
    void onlyOpenVpnsUserIsServed();
    void relistensThenGivesUp();
    void busyPortFailsTheListen();
    void passwordFiles();
};

// sent goes to the manager, written is what it must write back and events what its signals must
// say. closes marks the rows in which the manager ends the connection.
void TestOpenVpnManager::dialogue_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QByteArray>("written");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("closes");

    const QStringList none;
    QTest::newRow("byte counts") << kPassword << QByteArray(">BYTECOUNT:1234,5678\r\n") << QByteArray()
                                 << QStringList{"bytecount 1234 5678"} << false;
    // A count with one field or none is dropped without a signal rather than reported with a zero.
    QTest::newRow("byte count with one field")
        << kPassword << QByteArray(">BYTECOUNT:1234\r\n") << QByteArray() << none << false;
    QTest::newRow("byte count without fields")
        << kPassword << QByteArray(">BYTECOUNT:\r\n") << QByteArray() << none << false;
    QTest::newRow("byte counts switched on")
        << kPassword << QByteArray("SUCCESS: bytecount interval changed\r\n") << QByteArray()
        << QStringList{"bytecountActivated"} << false;
    // The fourth comma-separated field is the IPv4 address: time, ASSIGN_IP, an empty description,
    // then 10.8.0.2. The IPv6 address at the end is not reported.
    QTest::newRow("address assigned")
        << kPassword << QByteArray(">STATE:1766793600,ASSIGN_IP,,10.8.0.2,,,,,fd00:8::1000\r\n")
        << QByteArray() << QStringList{"assignIpV4 10.8.0.2"} << false;
    QTest::newRow("address field empty")
        << kPassword << QByteArray(">STATE:1766793600,ASSIGN_IP,,,,,,,fd00:8::1000\r\n") << QByteArray()
        << none << false;
    QTest::newRow("connected state changes nothing")
        << kPassword << QByteArray(">STATE:1766793600,CONNECTED,SUCCESS,10.8.0.2,10.200.0.1,1194,,\r\n")
        << QByteArray() << none << false;
    QTest::newRow("reconnecting") << kPassword
                                  << QByteArray(">STATE:1766793600,RECONNECTING,SIGUSR1,,,,,\r\n")
                                  << QByteArray() << QStringList{"state TunnelReconnecting"} << false;
    QTest::newRow("state error") << kPassword << QByteArray(">STATE:1766793600,EXITING,ERROR: bad,,,,,\r\n")
                                 << QByteArray() << QStringList{"state TunnelError"} << false;
    QTest::newRow("initialization completed")
        << kPassword << QByteArray(">LOG:1766793600,,Initialization Sequence Completed\r\n") << QByteArray()
        << QStringList{"state TunnelUp"} << false;
    // The text must match to its end: with more words after it the tunnel is not reported up.
    QTest::newRow("initialization completed with more words")
        << kPassword << QByteArray(">LOG:1766793600,,Initialization Sequence Completed With Errors\r\n")
        << QByteArray() << none << false;
    QTest::newRow("route gateway")
        << kPassword
        << QByteArray(">LOG:1766793600,,ROUTE_GATEWAY 10.200.0.1/255.255.255.0 IFACE=veth0 "
                      "HWADDR=02:00:00:00:00:01\r\n")
        << QByteArray() << QStringList{"assignRouteGateway 10.200.0.1"} << false;
    QTest::newRow("address not assignable")
        << kPassword
        << QByteArray(">LOG:1766793600,W,write UDPv4: Cannot assign requested address "
                      "(fd=5,code=99)\r\n")
        << QByteArray() << QStringList{"assignIpError"} << false;
    // openvpn sends the real prompt without a line end; with one it is an ordinary line and gets
    // no password.
    QTest::newRow("prompt with a line end is a line")
        << kPassword << QByteArray("ENTER PASSWORD:\r\n") << QByteArray() << none << false;
    QTest::newRow("credentials quoted and escaped")
        << kPassword
        << QByteArray(">PASSWORD:Need 'Auth' username/password\r\nSUCCESS: 'Auth' username "
                      "entered\r\n")
        << QByteArray("username 'Auth' \"qarn tester\"\npassword 'Auth' \"te st'pa\\\\ss\\\"word\"\n") << none
        << false;
    QTest::newRow("verification failed")
        << kPassword << QByteArray(">PASSWORD:Verification Failed: 'Auth'\r\n") << QByteArray("exit\n")
        << QStringList{"state TunnelError"} << true;
    // A line feed would end the command early, and openvpn would read the rest, here hold release,
    // as a command of its own. So the manager gives up at the request, before even the user name
    // goes out.
    QTest::newRow("password with a line feed is never sent")
        << QStringLiteral("pass\nhold release") << kProbe << QByteArray("exit\n")
        << QStringList{"state TunnelError"} << true;
    QTest::newRow("password with a NUL is never sent")
        << QStringLiteral("pass") + QChar(0) << kProbe << QByteArray("exit\n")
        << QStringList{"state TunnelError"} << true;
}

void TestOpenVpnManager::dialogue()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, written);
    QFETCH(QStringList, events);
    QFETCH(bool, closes);

    auto manager = makeManager(kUser, password);
    Recorder recorder;
    recorder.attach(manager.get(), this);
    manager->start();
    Client client;
    QVERIFY(client.connect());
    // A probe after the bytes would get no answer from a connection that is closing, so these rows
    // wait for the close instead.
    if (closes) {
        client.send(sent);
        QVERIFY(client.waitForClose());
        QCOMPARE(client.received, written);
    } else {
        QCOMPARE(client.converse(sent), written);
    }
    QCOMPARE(recorder.events, events);
}

void TestOpenVpnManager::partialReadsWaitForTheRest()
{
    auto manager = makeManager();
    Recorder recorder;
    recorder.attach(manager.get(), this);
    manager->generateAuthFile();
    manager->start();
    Client client;
    QVERIFY(client.connect());

    client.send("ENTER PASS");
    // Lets the manager read the first half alone; without the pause both could arrive in one read.
    QTest::qWait(100);
    client.send("WORD:");
    const QByteArray answer = fileContent(manager->passwordPath()).trimmed() + "\r\n";
    QTRY_COMPARE(client.received, answer);

    client.send(">BYTECOUNT:12");
    QTest::qWait(100);
    client.send("34,56\r\n");
    QTRY_COMPARE(recorder.events, QStringList{"bytecount 1234 56"});
    // One line, without its line end: neither the half 12 nor the password prompt is reported as a
    // line.
    QCOMPARE(recorder.lines, QStringList{">BYTECOUNT:1234,56"});
}

void TestOpenVpnManager::holdDebounce_data()
{
    // The bound is 3 s: a second hold 2.9 s after the first is put off, one at 3.0 s is released
    // at once.
    QTest::addColumn<int>("gapMs");
    QTest::addColumn<bool>("delayed");
    QTest::newRow("1 s apart") << 1000 << true;
    QTest::newRow("2.9 s apart") << 2900 << true;
    QTest::newRow("3.0 s apart") << 3000 << false;
}

void TestOpenVpnManager::holdDebounce()
{
    QFETCH(int, gapMs);
    QFETCH(bool, delayed);
    auto manager = makeManager();
    manager->start();
    Client client;
    QVERIFY(client.connect());

    // Takes the clock well past the bound, since the time of the last hold survives from the row
    // before.
    fakeNow = fakeNow.addSecs(60);
    QCOMPARE(client.converse(kHold), kRelease);
    fakeNow = fakeNow.addMSecs(gapMs);
    // converse returns at the probe's answer, so a delayed release is not in it yet.
    QCOMPARE(client.converse(kHold), delayed ? QByteArray() : kRelease);
    // received still starts with the probe's answer; the release comes behind it after the real
    // 300 ms, with fakeNow standing still.
    if (delayed)
        QTRY_COMPARE(client.received, kProbeAnswer + kRelease);
}

void TestOpenVpnManager::holdDebounceAcrossManagers()
{
    fakeNow = fakeNow.addSecs(60);
    {
        auto first = makeManager();
        first->start();
        Client client;
        QVERIFY(client.connect());
        QCOMPARE(client.converse(kHold), kRelease);
    }
    // The first manager and its client are gone, which frees the port, but not the hold time: 1 s
    // later the new manager's very first hold is put off.
    fakeNow = fakeNow.addSecs(1);
    auto second = makeManager();
    second->start();
    Client client;
    QVERIFY(client.connect());
    QCOMPARE(client.converse(kHold), QByteArray());
    QTRY_COMPARE(client.received, kProbeAnswer + kRelease);
}

void TestOpenVpnManager::stopAndReset()
{
    {
        auto idle = makeManager();
        QSignalSpy states(idle.get(), &VpnManagerBase::stateChanged);
        idle->start();
        bool done = false;
        // No client ever connected, so there is nothing to wait for: done comes back true and the
        // port is closed.
        QVERIFY(idle->shutdownTunnel(done));
        QVERIFY(done);
        Client late;
        QVERIFY(!late.connect());
    }

    auto manager = makeManager();
    manager->start();
    Client client;
    QVERIFY(client.connect());
    // Commands are written once the tunnel is up; before that onCommand is silent, as the last
    // part of this test shows.
    QCOMPARE(client.converse(">LOG:1766793600,,Initialization Sequence Completed\r\n"), QByteArray());
    manager->onCommand(QStringLiteral("status"));
    QVERIFY(manager->softwareReset(true));
    QVERIFY(manager->softwareReset(false));
    QTRY_COMPARE(client.received, kProbeAnswer + "status\nsignal SIGUSR1\nsignal SIGHUP\n");

    // Preset to true so that the false written by shutdownTunnel shows: with a client connected
    // the stop is still under way.
    bool done = true;
    QVERIFY(manager->shutdownTunnel(done));
    QVERIFY(!done);
    QCOMPARE(manager->state(), VpnManagerBase::TunnelDown);
    QVERIFY(client.waitForClose());
    QVERIFY(client.received.endsWith("signal SIGHUP\nsignal SIGTERM\n"));
    // After an orderly stop a socket error changes nothing.
    QMetaObject::invokeMethod(manager.get(), "onError", Qt::DirectConnection,
                              Q_ARG(QAbstractSocket::SocketError, QAbstractSocket::RemoteHostClosedError));
    QCOMPARE(manager->state(), VpnManagerBase::TunnelDown);

    auto notUp = makeManager();
    notUp->start();
    Client other;
    QVERIFY(other.connect());
    notUp->onCommand(QStringLiteral("status"));
    // With no bytes of its own this sends the probe alone; an empty result proves that status was
    // dropped, not just late.
    QCOMPARE(other.converse(QByteArray()), QByteArray());
}

void TestOpenVpnManager::onlyOpenVpnsUserIsServed()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run a client as another user");
    auto manager = makeManager();
    manager->generateAuthFile();
    manager->start();

    // A client of another user asks for the password and reads what comes back.
    QProcess intruder;
    // Exit code 3 means that the port could not be reached. timeout ends with code 124 if the
    // connection is still open after 10 s, so the check on cat=124 tells a closed connection from
    // one left hanging.
    intruder.start(QStringLiteral("setpriv"),
                   {"--reuid=65534", "--regid=65534", "--clear-groups", "bash", "-c",
                    "exec 3<>/dev/tcp/127.0.0.1/7505 || exit 3; printf 'ENTER PASSWORD:' >&3; "
                    "timeout 10 cat <&3; echo \"cat=$?\" >&2"});
    // Waiting by signal keeps the event loop turning: the manager lives in this thread and could
    // not close the connection under a blocking waitForFinished.
    QSignalSpy finished(&intruder, &QProcess::finished);
    QVERIFY(finished.wait(15000));
    QCOMPARE(intruder.exitCode(), 0);
    QCOMPARE(intruder.readAllStandardOutput(), QByteArray());
    QVERIFY2(!intruder.readAllStandardError().contains("cat=124"), "the intruder was not closed");

    Client openvpn;
    QVERIFY(openvpn.connect());
    openvpn.send("ENTER PASSWORD:");
    QTRY_COMPARE(openvpn.received, fileContent(manager->passwordPath()).trimmed() + "\r\n");

    // Once a client is served the port no longer listens, so another connection is refused by the
    // kernel.
    QTcpSocket second;
    QSignalSpy errors(&second, &QTcpSocket::errorOccurred);
    second.connectToHost(QStringLiteral("127.0.0.1"), OpenVpnManager::kPort);
    QVERIFY(errors.wait(5000));
    QCOMPARE(second.error(), QAbstractSocket::ConnectionRefusedError);
}

void TestOpenVpnManager::relistensThenGivesUp()
{
    auto manager = makeManager();
    QSignalSpy listens(manager.get(), &VpnManagerBase::listenStarted);
    manager->start();
    Client client;
    QVERIFY(client.connect());
    auto refused = [&] {
        QMetaObject::invokeMethod(
            manager.get(), "onError", Qt::DirectConnection,
            Q_ARG(QAbstractSocket::SocketError, QAbstractSocket::ConnectionRefusedError));
    };
    // start() gives the first listenStarted, so attempt 1 brings the count to 2 and attempt 11 to
    // 12. The twelfth refusal ends in ManagementInterfaceError.
    for (int attempt = 1; attempt <= 11; ++attempt) {
        refused();
        QTRY_COMPARE(listens.count(), attempt + 1);
        QCOMPARE(manager->state(), VpnManagerBase::TunnelDown);
    }
    refused();
    QCOMPARE(manager->state(), VpnManagerBase::ManagementInterfaceError);
    // Ten times the relisten delay of 10 ms, enough for a further listen to show up if one were
    // planned.
    QTest::qWait(100);
    QCOMPARE(listens.count(), 12);
}

void TestOpenVpnManager::busyPortFailsTheListen()
{
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress(QStringLiteral("127.0.0.1")), OpenVpnManager::kPort));
    auto manager = makeManager();
    QSignalSpy listens(manager.get(), &VpnManagerBase::listenStarted);
    QSignalSpy failures(manager.get(), &VpnManagerBase::listenFailed);
    manager->start();
    QCOMPARE(failures.count(), 1);
    QCOMPARE(listens.count(), 0);
}

void TestOpenVpnManager::passwordFiles()
{
    auto manager = makeManager();
    manager->generateAuthFile();
    const QString first = manager->passwordPath();
    const QByteArray firstContent = fileContent(first);
    struct stat st = {};
    QCOMPARE(::stat(first.toLocal8Bit().constData(), &st), 0);
    // 07777 keeps the permission bits and drops the file type; 0600 lets the owner alone read and
    // write.
    QCOMPARE(st.st_mode & 07777, mode_t(0600));
    QVERIFY(QRegularExpression(QStringLiteral("^[A-Za-z0-9]{64}\n$"))
                .match(QString::fromLatin1(firstContent))
                .hasMatch());

    manager->generateAuthFile();
    const QString second = manager->passwordPath();
    QVERIFY(second != first);
    QVERIFY(fileContent(second) != firstContent);
    QVERIFY(!QFile::exists(first));

    manager->start();
    Client client;
    QVERIFY(client.connect());
    client.send("ENTER PASSWORD:");
    QTRY_COMPARE(client.received, fileContent(second).trimmed() + "\r\n");
    // Sending the password does not delete the file; openvpn's word that it was correct does.
    QVERIFY(QFile::exists(second));
    client.converse("SUCCESS: password is correct\r\n");
    QVERIFY(!QFile::exists(second));

    manager->generateAuthFile();
    const QString third = manager->passwordPath();
    QVERIFY(QFile::exists(third));
    // This password was never used, so its file is left for the destructor to remove.
    manager.reset();
    QVERIFY(!QFile::exists(third));
}

QTEST_GUILESS_MAIN(TestOpenVpnManager)
#include "test_openvpnmanager.moc"
