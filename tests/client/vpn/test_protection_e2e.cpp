// The kill switch and the DNS controller through the real daemon in a test bed's client
// namespace, with the whole bundle as its program folder: nftables rules that let only the
// server through, and the namespace's resolv.conf set, watched, set again and given back.
#include "daemonharness.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/ipc/remoteprocess.h"
#include "foundation/settings/settings.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"

#include <QFile>
#include <QTemporaryDir>
#include <QWebSocket>
#include <QWebSocketServer>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::DnsController;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using QarnTest::DaemonHarness;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

namespace {

// Each test asks for a change through a controller, waits for the daemon's reply, and then checks
// the effect apart from the controller, by running ping and nft in the client namespace or reading
// its resolv.conf. The test bed, daemon and proxy are built once and shared, so both tests end
// with the network as they found it. The test thread itself enters the client namespace after the
// daemon is up, which lets a local listener hear the daemon's helper.
const char* const kKey = "Zq7PxR2mK9sLw4Tb";
const int kEventPort = 63345;

// An unreadable file and an empty one both give empty bytes, so a caller that needs the content
// has to check for that.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The members are declared in the order they are built, each resting on those before it, and are
// released the other way round.
class TestProtectionE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<DaemonHarness> m_daemon;
    std::unique_ptr<NetnsScope> m_scope;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Qarnet::Utils::DaemonProxyIPC> m_proxy;

    // One numeric ping with a one second wait, so a false answer for a silent address takes about
    // a second.
    bool reaches(const std::string& address) const
    {
        return m_testbed->runInClient("ping -n -q -c 1 -W 1 " + address + " >/dev/null 2>&1") == 0;
    }
    // nft exits with an error when the table does not exist, so the exit status is the answer.
    bool tableExists() const
    {
        return m_testbed->runInClient("nft list table inet qarn_killswitch >/dev/null 2>&1") == 0;
    }
    QString resolvConf() const
    {
        return QString::fromStdString(m_testbed->clientResolvConf());
    }

private slots:
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("protection-e2e");
        QVERIFY(m_testbed->up());
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        DaemonHarness::Options options;
        options.standIns = false;
        options.wholeBundle = true;
        options.netns = m_testbed->clientNs();
        // dnsward's saved copy goes to the scratch folder, never to the host's /var/lib.
        options.environment = {
            {"QARN_RESOLV_SAVED", m_scratch->filePath("saved/resolv.conf.saved").toStdString()}};
        m_daemon = std::make_unique<DaemonHarness>(options);
        QVERIFY2(m_daemon->start(), m_daemon->error().c_str());
        // The result is kept so that the daemon's log can be printed first; QVERIFY leaves the
        // function as soon as it fails.
        const bool closed = m_daemon->closeLink();
        if (!closed)
            qWarning().noquote() << QString::fromStdString(m_daemon->log());
        QVERIFY(closed);
        // The events listener belongs to the client namespace, where dnsward runs.
        m_scope = std::make_unique<NetnsScope>(m_testbed->clientNs());
        // Without this check a failed entry would let the listener open in the host's namespace,
        // and the DNS test would only time out.
        QVERIFY(m_scope->entered());

        m_home = std::make_unique<TempXdgHome>();
        m_settings = std::make_unique<Settings>();
        auto transport =
            std::make_shared<Qarnet::Utils::IPCLinux>(QString::fromStdString(m_daemon->socketPath()));
        m_proxy = std::make_unique<Qarnet::Utils::DaemonProxyIPC>(transport, nullptr);
        // The proxy connects in the background, and the tests send requests without checking the
        // link again.
        QTRY_VERIFY_WITH_TIMEOUT(m_proxy->isConnected(), 10000);
    }

    void cleanupTestCase()
    {
        // The proxy goes before the daemon it talks to, and the thread leaves the namespace before
        // the test bed is taken down. Resetting an empty pointer does nothing, so a set-up that
        // stopped halfway can pass through here too.
        m_proxy.reset();
        m_settings.reset();
        m_home.reset();
        m_scope.reset();
        m_daemon.reset();
        m_scratch.reset();
        m_testbed.reset();
    }

    void killSwitchLetsOnlyTheServerThrough()
    {
        const std::string server = m_testbed->value("SERVER_ADDR");
        const std::string other = m_testbed->value("PUBLIC_DNS_ADDR");
        // The starting point: both addresses answer and there is no table. Otherwise a later
        // failure to reach the other address would prove nothing.
        QVERIFY(reaches(server));
        QVERIFY(reaches(other));
        QVERIFY(!tableExists());

        m_settings->setKillSwitch(1);
        FireWallController controller(m_proxy.get(), m_settings.get());
        QStringList words;
        connect(&controller, &FireWallController::killswitchState, this,
                [&words](const QString& word) { words << word; });
        // The server's address goes in before the states that switch the rules on, as it is the
        // one address they must let through.
        controller.setIPv4ServerQarn(QString::fromStdString(server));
        // The test plays the connection engine and reports the states by hand; no tunnel is
        // started.
        controller.onNativeQarnStateChanged(QarnProcess::Prepare);
        controller.onNativeQarnStateChanged(QarnProcess::Started);
        QTRY_VERIFY2_WITH_TIMEOUT(words.contains("ks_activate_ok"), m_daemon->log().c_str(), 10000);
        QVERIFY(controller.killSwitchActivated());
        QVERIFY(tableExists());
        QVERIFY(reaches(server));
        QVERIFY(!reaches(other));

        controller.onNativeQarnStateChanged(QarnProcess::Disconnecting);
        controller.onNativeQarnStateChanged(QarnProcess::Stopped);
        QTRY_VERIFY2_WITH_TIMEOUT(words.contains("ks_deactivate_ok"), m_daemon->log().c_str(), 10000);
        // Exact equality also shows that each word came once and in this order.
        QCOMPARE(words, (QStringList{"ks_activate_ok", "ks_deactivate_ok"}));
        QVERIFY(!tableExists());
        QVERIFY(reaches(other));
    }

    void dnsSetWatchedSetAgainAndRestored()
    {
        const QByteArray original = readFile(resolvConf());
        // An empty original would let the last comparison pass on a file that could not be read.
        QVERIFY(!original.isEmpty());

        QWebSocketServer events(QStringLiteral("events"), QWebSocketServer::NonSecureMode);
        QVERIFY(events.listen(QHostAddress::LocalHost, kEventPort));
        // Text and binary frames both count, as the test only needs to know that the poller
        // reached this listener.
        int frames = 0;
        connect(&events, &QWebSocketServer::newConnection, this, [&] {
            while (QWebSocket* socket = events.nextPendingConnection()) {
                connect(socket, &QWebSocket::textMessageReceived, this, [&frames] { ++frames; });
                connect(socket, &QWebSocket::binaryMessageReceived, this, [&frames] { ++frames; });
            }
        });

        DnsController controller(m_proxy.get());
        QFuture<bool> set = controller.setServers({"10.8.0.1", "10.8.0.2"}, true);
        // The wait runs the event loop that brings the reply. Asking an unfinished future for its
        // result would block that loop.
        QTRY_VERIFY2_WITH_TIMEOUT(set.isFinished(), m_daemon->log().c_str(), 15000);
        QVERIFY(set.result());
        // The order matters as well: the first server given has to be the first line.
        QVERIFY(readFile(resolvConf()).contains("nameserver 10.8.0.1\nnameserver 10.8.0.2"));

        controller.startPoller({"10.8.0.1", "10.8.0.2"}, kEventPort, kKey, true);
        QTRY_VERIFY2_WITH_TIMEOUT(frames > 0, m_daemon->log().c_str(), 10000);
        QCOMPARE(controller.pollerProcess()->state(), Qarnet::Utils::RemoteProcess::Running);

        // The daemon ends the poller before this set runs; the set waits for its own reply.
        QFuture<bool> again = controller.setServers({"10.8.0.3"}, false);
        QTRY_VERIFY2_WITH_TIMEOUT(again.isFinished(), m_daemon->log().c_str(), 15000);
        QVERIFY(again.result());
        // Checked without a wait, because the poller's end must already be known when the reply to
        // the set arrives.
        QCOMPARE(controller.pollerProcess()->state(), Qarnet::Utils::RemoteProcess::NotRunning);
        QVERIFY(readFile(resolvConf()).contains("nameserver 10.8.0.3"));

        QFuture<bool> restore = controller.restoreDns();
        QTRY_VERIFY2_WITH_TIMEOUT(restore.isFinished(), m_daemon->log().c_str(), 15000);
        QVERIFY(restore.result());
        QCOMPARE(readFile(resolvConf()), original);
    }
};

// Gives the tests an event loop without needing a display.
QTEST_GUILESS_MAIN(TestProtectionE2E)
#include "test_protection_e2e.moc"
