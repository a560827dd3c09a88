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
#include "vpn/openvpnprovider.h"
#include "vpn/tunnel/connection.h"
#include "vpn/wireguardprovider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkDatagram>
#include <QProcess>
#include <QTemporaryDir>
#include <QUdpSocket>
#include <QtTest>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>

using Qarnet::ConnectionStart;
using Qarnet::Debug;
using Qarnet::NetworkApi;
using Qarnet::NetworkApiConfig;
using Qarnet::Qarn::FireWallController;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::Statistic;
using Qarnet::Qarn::VpnManagerBase;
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

// The UDP servers tell their clients of a stop at once and notice a dead path in seconds; the
// client is told "ping 2", "ping-restart 8", the server gives a silent client twice that.
constexpr const char* kUdpKeepalive = "2 8";
constexpr int kPingRestartMs = 8000;
// The engine's network time-out while a cut path is being tried, in place of its 40 s.
constexpr int kShortNetworkTimeoutMs = 5000;
constexpr int kProductNetworkTimeoutMs = 40000;

// Runs on leaving the scope.
struct Finally
{
    std::function<void()> run;
    ~Finally() { run(); }
};

// What leaves the client's outer interface while a reconnect runs, with a pinger to another
// address trying to get out all along (the filter and flags of the kill switch's leak test).
class LeakWatch
{
public:
    LeakWatch(const QString& file, const QString& server, const QString& other)
        : m_file(file), m_server(server), m_other(other)
    {
    }
    ~LeakWatch() { stop(); }

    bool start()
    {
        m_capture.setProcessChannelMode(QProcess::MergedChannels);
        m_capture.start("tcpdump",
                        {"-i", "veth-cli", "-Q", "out", "-n", "-U", "--immediate-mode", "-w", m_file});
        if (!m_capture.waitForStarted(5000))
            return false;
        QByteArray output;
        QElapsedTimer clock;
        clock.start();
        while (!(output += m_capture.readAll()).contains("listening on") && clock.elapsed() < 5000)
            m_capture.waitForReadyRead(100);
        if (!output.contains("listening on"))
            return false;
        m_pinger.start("ping", {"-n", "-q", "-i", "0.2", "-w", "180", m_other});
        return m_pinger.waitForStarted(5000);
    }
    void stop()
    {
        for (QProcess* process : {&m_pinger, &m_capture}) {
            if (process->state() == QProcess::NotRunning)
                continue;
            process->terminate();
            if (!process->waitForFinished(5000)) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
    }
    // IP packets to anything but the server; IPv6 neighbour discovery aside.
    int leaks() const
    {
        return count("(ip and not dst host " + m_server +
                     ") or (ip6 and not (icmp6 and ip6[40] >= 133 and ip6[40] <= 137))");
    }
    int echoRequestsToServer() const { return count("icmp[icmptype] == icmp-echo and dst host " + m_server); }
    int packetsToServer() const { return count("ip and dst host " + m_server); }

private:
    int count(const QString& filter) const
    {
        QProcess reader;
        reader.start("tcpdump", {"-r", m_file, "-n", filter});
        if (!reader.waitForFinished(20000))
            return -1;
        return reader.readAllStandardOutput().count('\n');
    }

    QString m_file;
    QString m_server;
    QString m_other;
    QProcess m_capture;
    QProcess m_pinger;
};

struct Timed
{
    qint64 atMs;
    QString text;
};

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
    QList<qint64> m_wordTimes;
    QStringList m_killSwitchWords;
    // The lines openvpn's management interface sent, as the manager read them.
    QList<Timed> m_lines;
    QElapsedTimer m_clock;
    QByteArray m_originalResolvConf;
    int m_captures = 0;

    QString value(const char* key) const { return QString::fromStdString(m_testbed->value(key)); }
    QString resolvConf() const { return QString::fromStdString(m_testbed->clientResolvConf()); }
    QString failure() const
    {
        return m_words.join(", ") + " | " + m_killSwitchWords.join(", ") + "\n" +
               managementLog().mid(std::max(0, int(m_lines.size()) - 60)).join('\n') + "\n" +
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
    bool reachable(const QString& address) const
    {
        return inClient("ping -n -q -c 1 -W 2 " + address + " >/dev/null 2>&1");
    }
    // One of the test bed's openvpn servers stopped (SIGTERM) or started again.
    bool openVpnServer(const QString& name, const QString& what) const
    {
        return QProcess::execute(QString::fromStdString(NetnsTestbed::script()),
                                 {"openvpn", value("ID"), name, what}) == 0;
    }
    int lineIndex(const QString& text, int from = 0) const
    {
        for (int i = from; i < m_lines.size(); ++i)
            if (m_lines.at(i).text.contains(text))
                return i;
        return -1;
    }
    bool waitForLine(const QString& text, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (lineIndex(text) < 0 && clock.elapsed() < timeoutMs)
            QTest::qWait(50);
        return lineIndex(text) >= 0;
    }
    QStringList managementLog() const
    {
        QStringList lines;
        for (const Timed& line : m_lines)
            lines << QString::number(line.atMs) + " " + line.text;
        return lines;
    }
    // A hold notice within 3 s of the one before is answered 2000 ms late, else at once. Returns
    // how many were held back.
    int checkHoldReleases()
    {
        int delayed = 0;
        qint64 previousHold = -1;
        for (int i = 0; i < m_lines.size(); ++i) {
            if (!m_lines.at(i).text.startsWith(">HOLD:Waiting for hold release"))
                continue;
            const qint64 hold = m_lines.at(i).atMs;
            const int release = lineIndex("SUCCESS: hold release succeeded", i + 1);
            if (release < 0) {
                previousHold = hold;
                continue;
            }
            const qint64 late = m_lines.at(release).atMs - hold;
            // The engine counts whole seconds between the notices; the edge itself is not tried.
            if (previousHold >= 0 && hold - previousHold < 2900) {
                if (late < 2000)
                    qWarning() << "hold" << hold << "after" << previousHold << "released after" << late
                               << "ms";
                if (late < 2000)
                    return -1;
                ++delayed;
            }
            previousHold = hold;
        }
        return delayed;
    }
    // Starts an OpenVPN tunnel with the kill switch (mode 1) and waits until it is up and blocking.
    void connectOpenVpn(bool tcp)
    {
        // A start within 3 s of the last hold notice would be held back.
        QTest::qWait(3000);
        m_words.clear();
        m_wordTimes.clear();
        m_killSwitchWords.clear();
        ConnectionStart::Values start;
        start.ip = value("SERVER_ADDR");
        start.ports = QVariantList{value(tcp ? "OVPN_TCP_PORT" : "OVPN_UDP_PORT").toInt()};
        start.tcp = tcp;
        start.username = value("OVPN_USER");
        start.password = value("OVPN_PASSWORD");
        start.ipv4DNS = {value(tcp ? "OVPN_TCP_TUNNEL_DNS" : "OVPN_UDP_TUNNEL_DNS")};
        QVERIFY2(connectTo(start), qPrintable(failure()));
        QVERIFY2(waitFor(m_words, "connected", 40000), qPrintable(failure()));
        QTRY_VERIFY_WITH_TIMEOUT(m_assembly->killSwitch().killSwitchActivated(), 15000);
    }
    // The tunnel is back in place: its DNS servers kept, traffic through it.
    void checkTunnelBack(const QString& tunnelDns)
    {
        QVERIFY2(readFile(resolvConf()).contains("nameserver " + tunnelDns.toLatin1()),
                 readFile(resolvConf()).constData());
        bool through = false;
        for (int i = 0; i < 5 && !through; ++i)
            through = reachable(tunnelDns);
        QVERIFY2(through, qPrintable(failure()));
        // The tunnel record holds the address of this session, which may differ from the last.
        QString address;
        for (const Timed& line : m_lines)
            if (line.text.contains(",CONNECTED,SUCCESS,"))
                address = line.text.section(',', 3, 3);
        QVERIFY2(address.startsWith("10.8."), qPrintable(managementLog().join('\n')));
        QCOMPARE(Connection::instance()->ipv4(), address);
        QCOMPARE(m_assembly->engine().internalIp(), address);
    }
    // Reconnect words only, ending in "connected".
    void checkReconnectWords()
    {
        QVERIFY2(m_words.contains("reconnecting"), qPrintable(failure()));
        QCOMPARE(m_words.last(), QString("connected"));
        for (const char* word : {"error", "stopped", "disconnecting", "prepare"})
            QVERIFY2(!m_words.contains(word), qPrintable(failure()));
    }
    void checkNoLeak(LeakWatch& watch, const QString& what, bool serverPinged)
    {
        watch.stop();
        const int leaks = watch.leaks();
        const int echoes = watch.echoRequestsToServer();
        std::printf("leak capture, %s: %d packets to other addresses, %d to the server, %d of them pings\n",
                    qPrintable(what), leaks, watch.packetsToServer(), echoes);
        std::fflush(stdout);
        QCOMPARE(leaks, 0);
        if (serverPinged)
            QVERIFY2(echoes > 0, "the engine did not ping the server");
    }
    std::unique_ptr<LeakWatch> startLeakWatch()
    {
        auto watch =
            std::make_unique<LeakWatch>(m_scratch->filePath(QString("capture-%1.pcap").arg(++m_captures)),
                                        value("SERVER_ADDR"), value("PUBLIC_DNS_ADDR"));
        return watch->start() ? std::move(watch) : nullptr;
    }
    // The pid of the openvpn that runs in the client namespace, or 0.
    pid_t clientOpenVpn() const
    {
        QProcess pids;
        pids.start("ip", {"netns", "pids", value("CLIENT_NS")});
        if (!pids.waitForFinished(5000))
            return 0;
        for (const QByteArray& pid : pids.readAllStandardOutput().split('\n')) {
            if (!pid.isEmpty() && readFile("/proc/" + QString::fromLatin1(pid) + "/comm") == "openvpn\n")
                return pid.toInt();
        }
        return 0;
    }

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
    // A scenario that failed half-way leaves no tunnel to the next.
    void init()
    {
        if (!m_assembly || m_assembly->engine().nativeState() == QarnProcess::Stopped)
            return;
        m_words.clear();
        if (m_assembly->stop())
            waitFor(m_words, "stopped", 30000);
    }

    void initTestCase()
    {
        qputenv("TESTBED_OVPN_UDP_KEEPALIVE", kUdpKeepalive);
        qputenv("TESTBED_OVPN_UDP_EXIT_NOTIFY", "1");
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
        m_clock.start();
        connect(&m_assembly->engine(), &QarnProcess::stateChanged, this, [this](QString word) {
            m_words << word;
            m_wordTimes << m_clock.elapsed();
        });
        connect(&m_assembly->engine(), &QarnProcess::managerCreated, this, [this](VpnManagerBase* manager) {
            connect(manager, &VpnManagerBase::lineReaded, this, [this](const QString& line) {
                m_lines.append({m_clock.elapsed(), line});
            });
        });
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

    void reconnectsAfterTheServerIsKilled_data()
    {
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<QString>("server");
        QTest::newRow("udp") << false << "udp";
        QTest::newRow("tcp") << true << "tcp";
    }

    void reconnectsAfterTheServerIsKilled()
    {
        QFETCH(bool, tcp);
        QFETCH(QString, server);
        const QString tunnelDns = value(tcp ? "OVPN_TCP_TUNNEL_DNS" : "OVPN_UDP_TUNNEL_DNS");
        connectOpenVpn(tcp);
        if (QTest::currentTestFailed())
            return;
        bool serverDown = false;
        Finally serverBack{[&] {
            if (serverDown)
                openVpnServer(server, "start");
        }};
        std::unique_ptr<LeakWatch> watch = startLeakWatch();
        QVERIFY(watch);

        m_words.clear();
        m_lines.clear();
        serverDown = true;
        QVERIFY(openVpnServer(server, "stop"));
        QVERIFY2(waitFor(m_words, "reconnecting", 30000), qPrintable(failure()));
        // The server's host answers the engine's ping: it resets the tunnel.
        QVERIFY2(waitForLine("SIGHUP", 15000), qPrintable(managementLog().join('\n')));
        QTest::qWait(2000);
        QVERIFY(openVpnServer(server, "start"));
        serverDown = false;
        QVERIFY2(waitFor(m_words, "connected", 60000), qPrintable(failure()));
        checkReconnectWords();
        checkTunnelBack(tunnelDns);
        // The statistics follow the new session.
        checkTrafficCounted(tunnelDns);
        if (QTest::currentTestFailed())
            return;
        checkNoLeak(*watch, "server killed over " + server, true);
        const int delayed = checkHoldReleases();
        QVERIFY2(delayed > 0, qPrintable(managementLog().join('\n')));

        stopAndCheckNothingLeft();
    }

    void reconnectsAfterThePathIsCut()
    {
        const QString server = value("SERVER_ADDR");
        connectOpenVpn(false);
        if (QTest::currentTestFailed())
            return;
        m_assembly->engine().ping().setNetworkTimeoutMs(kShortNetworkTimeoutMs);
        Finally restore{[&] {
            m_assembly->engine().ping().setNetworkTimeoutMs(kProductNetworkTimeoutMs);
            inClient("ip route del blackhole " + server + "/32 2>/dev/null");
        }};
        std::unique_ptr<LeakWatch> watch = startLeakWatch();
        QVERIFY(watch);

        m_words.clear();
        m_wordTimes.clear();
        m_lines.clear();
        QVERIFY(inClient("ip route replace blackhole " + server + "/32"));
        // The server's pings still come in until it gives the client up; openvpn notices its
        // ping-restart after that. The server is unreachable for the engine's ping too.
        QVERIFY2(waitFor(m_words, "reconnecting", 3 * kPingRestartMs + 15000), qPrintable(failure()));
        const qint64 reconnectingAt = m_wordTimes.at(m_words.indexOf("reconnecting"));
        QVERIFY2(waitFor(m_words, "pingfail", 10000), qPrintable(failure()));
        QVERIFY2(waitForLine("SIGHUP", kShortNetworkTimeoutMs + 10000),
                 qPrintable(managementLog().join('\n')));
        const qint64 resetAt = m_lines.at(lineIndex("SIGHUP")).atMs;
        QVERIFY2(resetAt - reconnectingAt >= kShortNetworkTimeoutMs - 100,
                 qPrintable(QString("reset %1 ms after reconnecting").arg(resetAt - reconnectingAt)));
        // The path stays cut past another ping of the engine.
        QTest::qWait(4000);
        QCOMPARE(m_words.count("pingfail"), 1);
        QVERIFY(!m_words.contains("connected"));

        QVERIFY(inClient("ip route del blackhole " + server + "/32"));
        QVERIFY2(waitFor(m_words, "connected", 40000), qPrintable(failure()));
        checkReconnectWords();
        QCOMPARE(m_words.count("pingfail"), 1);
        checkTunnelBack(value("OVPN_UDP_TUNNEL_DNS"));
        checkNoLeak(*watch, "path cut", false);

        stopAndCheckNothingLeft();
    }

    void connectionLostForGood()
    {
        const QString other = value("PUBLIC_DNS_ADDR");
        connectOpenVpn(false);
        if (QTest::currentTestFailed())
            return;
        std::unique_ptr<LeakWatch> watch = startLeakWatch();
        QVERIFY(watch);

        m_words.clear();
        m_killSwitchWords.clear();
        const pid_t openvpn = clientOpenVpn();
        QVERIFY(openvpn > 0);
        QCOMPARE(::kill(openvpn, SIGKILL), 0);
        QVERIFY2(waitFor(m_words, "error", 20000), qPrintable(failure()));
        QVERIFY2(waitFor(m_killSwitchWords, "killswitchactive", 10000), qPrintable(failure()));
        // The block outlives the tunnel: the pinger's packets keep being dropped.
        QTest::qWait(2000);
        QVERIFY(!reachable(other));
        checkNoLeak(*watch, "connection lost", false);

        m_killSwitchWords.clear();
        m_assembly->killSwitch().runTaskToRemoveKillSwitch();
        QVERIFY2(waitFor(m_killSwitchWords, "close_popup", 5000), qPrintable(failure()));
        QVERIFY2(waitFor(m_killSwitchWords, "ks_deactivate_ok", 15000), qPrintable(failure()));
        QVERIFY(!inClient("nft list table inet qarn_killswitch >/dev/null 2>&1"));
        QVERIFY(reachable(other));
        // The same capture does see the pinger's packets once nothing blocks them.
        std::unique_ptr<LeakWatch> control = startLeakWatch();
        QVERIFY(control);
        QTest::qWait(1000);
        control->stop();
        QVERIFY2(control->leaks() > 0, "the capture saw nothing without the kill switch");

        // The user's disconnect gives DNS back.
        stopAndCheckNothingLeft();
        QVERIFY(inClient("test -z \"$(ip -o link show type tun)\""));
    }

#ifdef QARN_ENGINE_BENCH
    // start() to "connected" through the engine, against the tunnel program without it: Debian's
    // openvpn with the engine's configuration file and a credentials file, until "Initialization
    // Sequence Completed"; wgward through the daemon, until its first ">CONNECTED:". Ten runs of
    // each, taking turns, every start at least 3 s after the last hold notice.
    void benchmark()
    {
        m_settings->setKillSwitch(0);
        QarnProcess& engine = m_assembly->engine();
        const QString server = value("SERVER_ADDR");
        const QString user = value("OVPN_USER");
        const QString password = value("OVPN_PASSWORD");
        const QString wgward =
            QString::fromStdString(m_daemon->programDir()) + "/vpn-controller/wgward/wgward";
        auto median = [](QList<double> values) {
            std::sort(values.begin(), values.end());
            return (values.at(values.size() / 2) + values.at((values.size() - 1) / 2)) / 2;
        };
        auto engineRun = [&](bool wireguard) -> double {
            QTest::qWait(3000);
            m_words.clear();
            QProcess pinger; // the first WireGuard handshake waits for traffic
            if (wireguard)
                pinger.start("ping", {"-n", "-q", "-i", "0.05", "-W", "1", value("WG_SERVER_ADDR")});
            QElapsedTimer clock;
            clock.start();
            const bool started =
                wireguard
                    ? engine.start(server, QVariantList{}, user, password, false, false, true,
                                   value("WG_SERVER_PUBKEY"), {value("WG_PORT").toInt()},
                                   {value("WG_SERVER_ADDR")}, {}, 0)
                    : engine.start(server, QVariantList{value("OVPN_UDP_PORT").toInt()}, user, password,
                                   false, false, false, QString(), {}, {value("OVPN_UDP_TUNNEL_DNS")}, {}, 0);
            const bool up = started && waitFor(m_words, "connected", 40000);
            const double ms = clock.nsecsElapsed() / 1e6;
            pinger.kill();
            pinger.waitForFinished(5000);
            engine.stop();
            waitFor(m_words, "stopped", 30000);
            for (int i = 0; i < 300 && !m_daemon->processesOf(wgward.toStdString()).empty(); ++i)
                QTest::qWait(50);
            return up ? ms : -1;
        };

        // The engine's own configuration files, kept for the direct runs.
        const QString bench = m_scratch->filePath("bench");
        QDir().mkpath(bench);
        const QString ovpnConfig = bench + "/client.ovpn";
        QVERIFY(QFile::copy(engine.openVpnProvider().createConfigurationFile(
                                server, {value("OVPN_UDP_PORT").toInt()}, false, user, password, false,
                                {value("OVPN_UDP_TUNNEL_DNS")}, {}, 0),
                            ovpnConfig));
        m_settings->setWireguardKeyPair(value("WG_CLIENT_PRIVKEY"), value("WG_CLIENT_PUBKEY"));
        m_settings->setWireguardKeyPairInfo(value("WG_CLIENT_PUBKEY"), value("WG_CLIENT_ADDR") + "/32",
                                            QString(), QDateTime::currentSecsSinceEpoch());
        const QString wgConfig = bench + "/wg-qarn.conf";
        QVERIFY(QFile::copy(engine.wireGuardProvider().createConfigurationFile(
                                false, server, {}, false, user, password, false, value("WG_SERVER_PUBKEY"),
                                {value("WG_PORT").toInt()}, {value("WG_SERVER_ADDR")}, {}, 0),
                            wgConfig));

        QList<double> engineOpenVpn, directOpenVpn, engineWireGuard, directWireGuard;
        std::uint64_t requestId = 900000;
        for (int run = 0; run < 10; ++run) {
            const double viaEngine = engineRun(false);
            QVERIFY2(viaEngine > 0, qPrintable(failure()));
            engineOpenVpn << viaEngine;

            const QString log = bench + QString("/direct-%1.log").arg(run);
            QProcess openvpn;
            QElapsedTimer clock;
            clock.start();
            openvpn.start("/usr/sbin/openvpn", {"--config", ovpnConfig, "--auth-user-pass",
                                                value("OVPN_CREDENTIALS_FILE"), "--log", log});
            while (!readFile(log).contains("Initialization Sequence Completed") && clock.elapsed() < 20000)
                QThread::usleep(500);
            const double direct = clock.nsecsElapsed() / 1e6;
            openvpn.terminate();
            QVERIFY(openvpn.waitForFinished(10000));
            QVERIFY2(readFile(log).contains("Initialization Sequence Completed"), readFile(log).constData());
            directOpenVpn << direct;

            const double wgViaEngine = engineRun(true);
            QVERIFY2(wgViaEngine > 0, qPrintable(failure()));
            engineWireGuard << wgViaEngine;

            // wgward reports to 127.0.0.1:2000, where the engine's manager would listen; the
            // daemon's replies to the harness's lines go to the engine's link, kept silent.
            QTest::qWait(3000);
            // The engine's last manager holds the port until the next start.
            engine.stopListeningServer();
            QUdpSocket sink;
            QVERIFY(sink.bind(QHostAddress::LocalHost, 2000));
            m_link->blockSignals(true);
            QProcess pinger;
            pinger.start("ping", {"-n", "-q", "-i", "0.05", "-W", "1", value("WG_SERVER_ADDR")});
            clock.restart();
            QVERIFY(m_daemon->send(++requestId, "startqarn wireguard \"" + wgConfig.toStdString() +
                                                    "\" \"no-need\" \"no-need\""));
            bool connected = false;
            while (!connected && clock.elapsed() < 40000) {
                if (!sink.waitForReadyRead(1))
                    continue;
                while (sink.hasPendingDatagrams())
                    connected = sink.receiveDatagram().data().startsWith(">CONNECTED:") || connected;
            }
            const double wgDirect = clock.nsecsElapsed() / 1e6;
            pinger.kill();
            pinger.waitForFinished(5000);
            m_daemon->send(++requestId, "stopqarn wireguard");
            QTRY_VERIFY_WITH_TIMEOUT(m_daemon->processesOf(wgward.toStdString()).empty(), 15000);
            m_link->blockSignals(false);
            QVERIFY2(connected, m_daemon->log().c_str());
            directWireGuard << wgDirect;
            std::printf("run %d: %.1f %.1f %.1f %.1f ms\n", run, viaEngine, direct, wgViaEngine, wgDirect);
            std::fflush(stdout);
        }
        const double e = median(engineOpenVpn), o = median(directOpenVpn);
        const double ew = median(engineWireGuard), w = median(directWireGuard);
        std::printf("connect-engine-openvpn-median: %.1f ms\n", e);
        std::printf("connect-engine-openvpn-direct-median: %.1f ms\n", o);
        std::printf("connect-engine-openvpn-ratio: %.3f ratio\n", e / o);
        std::printf("connect-engine-wireguard-median: %.1f ms\n", ew);
        std::printf("connect-engine-wireguard-direct-median: %.1f ms\n", w);
        std::printf("connect-engine-wireguard-ratio: %.3f ratio\n", ew / w);
        std::fflush(stdout);
    }
#endif
};

QTEST_GUILESS_MAIN(TestEngineE2E)
#include "test_engine_e2e.moc"
