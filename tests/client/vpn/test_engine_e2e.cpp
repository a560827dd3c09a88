// The whole engine as the application wires it, against every real component in a test bed of
// its own: the daemon in the client namespace with the whole bundle, openvpn, wgward on
// wireguard-go, the kill-switch rules on nftables and dnsward on the namespace's resolv.conf.
#include "api/networkapi.h"
#include "api/networkapiconfig.h"
#include "daemonharness.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/settings/settings.h"
#include "support/engineassembly.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "support/wireguardkeyhook.h"
#include "vpn/tunnel/connection.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Qarnet::ConnectionStart;
using Qarnet::Debug;
using Qarnet::NetworkApi;
using Qarnet::NetworkApiConfig;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::Statistic;
using Qarnet::Qarn::Tunnel::Connection;
using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::DaemonProxyIPC;
using Qarnet::Utils::IPCLinux;
using QarnTest::DaemonHarness;
using QarnTest::EngineAssembly;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool anyAboveZero(const QVariantList& values)
{
    for (const QVariant& value : values)
        if (value.toULongLong() > 0)
            return true;
    return false;
}

} // namespace

class TestEngineE2E : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<QTemporaryDir> m_scratch;
    std::unique_ptr<DaemonHarness> m_daemon;
    std::unique_ptr<NetnsScope> m_scope;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<DaemonProxyIPC> m_link;
    std::unique_ptr<EngineAssembly> m_assembly;
    QStringList m_words;
    QStringList m_killSwitchWords;
    QByteArray m_originalResolvConf;

    QString value(const char* key) const { return QString::fromStdString(m_testbed->value(key)); }
    QString resolvConf() const
    {
        return QString::fromStdString(m_testbed->clientResolvConf());
    }
    QString failure() const
    {
        return m_words.join(", ") + " | " + m_killSwitchWords.join(", ") + "\n" +
               QString::fromStdString(m_daemon->log());
    }
    bool waitFor(const QStringList& list, const QString& word, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (!list.contains(word) && clock.elapsed() < timeoutMs)
            QTest::qWait(50);
        return list.contains(word);
    }
    bool inClient(const QString& command) const { return m_testbed->runInClient(command.toStdString()) == 0; }

    // Traffic through the tunnel to this address, seen in the statistics' speeds.
    void checkTrafficCounted(const QString& address)
    {
        Statistic& statistic = m_assembly->statistic();
        statistic.runSpeedPolling(1);
        QSignalSpy speeds(&statistic, &Statistic::currentSpeed);
        QProcess pinger;
        pinger.start("ping", {"-n", "-q", "-c", "200", "-i", "0.2", "-s", "1000", address});
        QVERIFY(pinger.waitForStarted(5000));
        auto anySpeed = [&speeds] {
            for (const QList<QVariant>& speed : speeds)
                if (speed.at(0).toUInt() > 0 || speed.at(1).toUInt() > 0)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(anySpeed(), 30000);
        const QVariantMap latest = statistic.latest10MinSpeed();
        QVERIFY(anyAboveZero(latest.value("input").toList()) ||
                anyAboveZero(latest.value("output").toList()));
        pinger.kill();
        pinger.waitForFinished(5000);
        statistic.stopSpeedPolling();
    }

    // Starts as the controller does (DNS, start, poller) and waits for the start to be taken.
    bool connectTo(ConnectionStart::Values start)
    {
        start.eventsKey = QStringLiteral("engine-e2e-events");
        ConnectionStart& connection = m_assembly->connection();
        QSignalSpy accepted(&connection, &ConnectionStart::finished);
        return connection.begin(m_assembly->engine(), start) && accepted.wait(20000) &&
               accepted.first().first().toBool();
    }

    // Stops and waits for the kill switch to settle and DNS to come back.
    void stopAndCheckNothingLeft()
    {
        QSignalSpy restored(m_assembly.get(), &EngineAssembly::dnsRestored);
        m_words.clear();
        QVERIFY(m_assembly->stop());
        QVERIFY2(waitFor(m_words, "stopped", 30000), qPrintable(failure()));
        QCOMPARE(m_words.first(), QString("disconnecting"));
        QVERIFY2(restored.count() > 0 || restored.wait(20000), qPrintable(failure()));
        QVERIFY(restored.first().first().toBool());
        QCOMPARE(readFile(resolvConf()), m_originalResolvConf);
    }

private slots:
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("engine-e2e");
        QVERIFY2(m_testbed->up(), "the test bed did not come up");
        m_scratch = std::make_unique<QTemporaryDir>();
        QVERIFY(m_scratch->isValid());
        QVERIFY(QDir(m_scratch->path()).mkpath("tmp"));
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
        m_settings = std::make_unique<Settings>();
        m_settings->setKillSwitch(1);
        // The keyring is reached over the test's own session bus: its first use, which opens the bus
        // connection, comes before the thread moves to the client namespace.
        m_settings->setWireguardKeyPair(QString(), QString());

        DaemonHarness::Options options;
        options.standIns = false;
        // The whole bundle holds wgward and its helpers; openvpn is Debian's.
        options.wholeBundle = true;
        options.realOpenVpn = true;
        options.netns = m_testbed->clientNs();
        // dnsward's saved copy goes to the scratch folder, never to the host's /var/lib.
        options.environment = {
            {"QARN_RESOLV_SAVED", m_scratch->filePath("saved/resolv.conf.saved").toStdString()}};
        m_daemon = std::make_unique<DaemonHarness>(options);
        QVERIFY2(m_daemon->start(), m_daemon->error().c_str());
        // The engine's own files (the management password) go where the test can look for them.
        qputenv("TMPDIR", m_scratch->filePath("tmp").toLocal8Bit());

        m_scope = std::make_unique<NetnsScope>(m_testbed->clientNs());
        QVERIFY(m_scope->entered());
        m_originalResolvConf = readFile(resolvConf());
        QVERIFY(!m_originalResolvConf.isEmpty());

        // The daemon answers its most recent connection: this link comes after the harness's.
        auto transport = std::make_shared<IPCLinux>(QString::fromStdString(m_daemon->socketPath()));
        m_link = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_link->isConnected(), 10000);
        bool killed = false;
        connect(m_link.get(), &DaemonProxyBase::processOutput, this,
                [&killed](QString process, QString payload) {
                    if (process == "killqarn" && payload.startsWith("FINISHED"))
                        killed = true;
                });
        m_assembly = std::make_unique<EngineAssembly>(*m_settings, m_link.get());
        connect(&m_assembly->engine(), &QarnProcess::stateChanged, this,
                [this](QString word) { m_words << word; });
        connect(&m_assembly->killSwitch(), &FireWallController::killswitchState, this,
                [this](const QString& word) { m_killSwitchWords << word; });
        // The start-up WireGuard tear-down finishes before the first connection.
        QTRY_VERIFY_WITH_TIMEOUT(killed, 20000);
        disconnect(m_link.get(), &DaemonProxyBase::processOutput, this, nullptr);
    }

    void cleanupTestCase()
    {
        if (m_assembly && m_assembly->engine().nativeState() != QarnProcess::Stopped) {
            m_assembly->stop();
            QTest::qWait(3000);
        }
        m_assembly.reset();
        m_link.reset();
        m_scope.reset();
        m_daemon.reset();
        m_settings.reset();
        m_home.reset();
        m_scratch.reset();
        m_testbed.reset();
    }

    void openVpnOverUdpWithKillSwitch()
    {
        const QString server = value("SERVER_ADDR");
        const QString tunnelDns = value("OVPN_UDP_TUNNEL_DNS");
        m_words.clear();
        m_killSwitchWords.clear();
        ConnectionStart::Values start;
        start.ip = server;
        start.ports = QVariantList{value("OVPN_UDP_PORT").toInt()};
        start.username = value("OVPN_USER");
        start.password = value("OVPN_PASSWORD");
        start.ipv4DNS = {tunnelDns};
        QVERIFY2(connectTo(start), qPrintable(failure()));
        QVERIFY2(waitFor(m_words, "connected", 40000), qPrintable(failure()));
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));

        // The block is up, and lets the server through.
        QVERIFY2(waitFor(m_killSwitchWords, "ks_activate_ok", 15000), qPrintable(failure()));
        QProcess nft;
        nft.start("nft", {"list", "table", "inet", "qarn_killswitch"});
        QVERIFY(nft.waitForFinished(10000));
        QVERIFY2(nft.readAllStandardOutput().contains(server.toLatin1()), qPrintable(failure()));

        QVERIFY(Connection::instance()->ipv4().startsWith("10.8.0."));
        QVERIFY(readFile(resolvConf()).contains("nameserver " + tunnelDns.toLatin1()));

        // Traffic through the tunnel, counted by the statistics.
        QVERIFY(inClient("ping -n -q -c 1 -W 3 " + tunnelDns + " >/dev/null 2>&1"));
        checkTrafficCounted(tunnelDns);

        m_killSwitchWords.clear();
        stopAndCheckNothingLeft();
        QVERIFY2(waitFor(m_killSwitchWords, "ks_deactivate_ok", 15000), qPrintable(failure()));
        QVERIFY(!inClient("nft list table inet qarn_killswitch >/dev/null 2>&1"));
        QVERIFY(inClient("test -z \"$(ip -o link show type tun)\""));
        QCOMPARE(QDir(m_scratch->filePath("tmp")).entryList({"qarn-management-*"}, QDir::Files),
                 QStringList());
        QVERIFY(inClient("ping -n -q -c 1 -W 2 " + value("PUBLIC_DNS_ADDR") + " >/dev/null 2>&1"));
    }

    void wireGuardWithARegisteredKey()
    {
        // The provider emulator, whose hook makes each registered key a peer of the server.
        const QString hookLog = m_scratch->filePath("hook.log");
        const QString hook = m_scratch->filePath("hook.sh");
        QVERIFY(writeWireGuardKeyHook(hook, hookLog, value("SERVER_NS"), value("WG_SERVER_IF")));
        QProcess emulator;
        emulator.setProcessChannelMode(QProcess::MergedChannels);
        emulator.start(qEnvironmentVariable("QARN_PROVIDER_EMULATOR"),
                       {"--key-hook", hook, "--tunnel-ipv4", "10.66.0.0/24", "--tunnel-first", "10",
                        "--idle-timeout", "120"});
        QVERIFY(emulator.waitForStarted(10000));
        QByteArray emulatorLog;
        QTRY_VERIFY_WITH_TIMEOUT((emulatorLog += emulator.readAll()).contains("listening"), 15000);

        // As the application will: the engine asks for a key registration, the web API answers it.
        const QString user = value("OVPN_USER");
        const QString password = value("OVPN_PASSWORD");
        QarnProcess& engine = m_assembly->engine();
        NetworkApi api(NetworkApiConfig::fromBuild());
        connect(&engine, &QarnProcess::setKey, &api, [&](const QString& prev, const QString& next) {
            api.requestWireguardKeySet(user, password, prev, next);
        });
        // The device limit only matters on a refusal, which this scenario does not meet.
        connect(&api, &NetworkApi::requestWireguardKeyAddFinished, &engine,
                [&engine](bool success, int code, QString key, QString ipv4, QString ipv6) {
                    engine.setKeyInfo(success, code, key, ipv4, ipv6, 0);
                });
        engine.onPrepareWireguard(QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(!m_settings->wireguardIPv4().isEmpty(), 30000);
        const QString publicKey = m_settings->wireguardPub();
        const QString tunnelAddress = m_settings->wireguardIPv4();
        QVERIFY(!m_settings->wireguardPriv().isEmpty());
        QCOMPARE(QString::fromUtf8(readFile(hookLog)).section(' ', 0, 2),
                 QString("add %1 %2").arg(publicKey, tunnelAddress));

        // A start within 3 s of the last stop would be held back.
        QTest::qWait(3000);
        m_words.clear();
        ConnectionStart::Values start;
        start.ip = value("SERVER_ADDR");
        start.ports = QVariantList{};
        start.username = user;
        start.password = password;
        start.useWireguard = true;
        start.wireguardKey = value("WG_SERVER_PUBKEY");
        start.wireguardPorts = {value("WG_PORT").toInt()};
        start.ipv4DNS = {value("WG_SERVER_ADDR")};
        QVERIFY2(connectTo(start), qPrintable(failure()));
        // Nothing arrives before the first handshake: a ping brings it about.
        const QString ping = "ping -n -q -c 1 -W 1 " + value("WG_SERVER_ADDR") + " >/dev/null 2>&1";
        for (int i = 0; i < 60 && !m_words.contains("connected"); ++i) {
            inClient(ping);
            QTest::qWait(200);
        }
        QVERIFY2(m_words.contains("connected"), qPrintable(failure()));
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));
        QTRY_COMPARE_WITH_TIMEOUT(Connection::instance()->ipv4(), tunnelAddress.section('/', 0, 0), 10000);
        checkTrafficCounted(value("WG_SERVER_ADDR"));

        stopAndCheckNothingLeft();
        // wgward removes the interface as it ends, which may come just after "stopped".
        QTRY_VERIFY_WITH_TIMEOUT(!inClient("ip link show wg-qarn >/dev/null 2>&1"), 15000);
        QCOMPARE(m_assembly->engine().getState(), QString("stopped"));

        emulator.terminate();
        emulator.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestEngineE2E)
#include "test_engine_e2e.moc"
