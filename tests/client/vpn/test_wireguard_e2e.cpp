// WireGuard end to end in the namespace test bed: the provider makes a real key pair, the web API
// client registers it with the provider emulator (whose key hook makes it a peer of the test
// bed's server), the daemon runs the real wgward with the written configuration, and the manager
// hears the tunnel come up, carry traffic and go down, past its sender check.
#include "api/networkapi.h"
#include "api/networkapiconfig.h"
#include "daemonharness.h"
#include "foundation/settings/settings.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "support/wireguardkeyhook.h"
#include "vpn/tunnel/connection.h"
#include "vpn/tunnel/parser.h"
#include "vpn/wireguardmanager.h"
#include "vpn/wireguardprovider.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <memory>

using namespace std::chrono_literals;
using Qarnet::NetworkApi;
using Qarnet::NetworkApiConfig;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::VpnManagerBase;
using Qarnet::Qarn::WireGuardManager;
using Qarnet::Qarn::WireGuardProvider;
using QarnTest::DaemonHarness;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

namespace {

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

QString value(const NetnsTestbed& testbed, const char* key)
{
    return QString::fromStdString(testbed.value(key));
}

} // namespace

class TestWireGuardEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void keyRegisteredTunnelUpAndDown()
    {
        TempXdgHome home;
        // The keyring is reached over the session bus of the test's own namespace: its first use,
        // which opens the bus connection, happens before the thread moves.
        Settings settings;
        settings.setWireguardKeyPair(QString(), QString());

        NetnsTestbed testbed("wg-e2e");
        QVERIFY(testbed.up());
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());

        // The emulator in the client namespace, on the development build's port there; its hook
        // makes each registered key a peer of the server.
        const QString hookLog = scratch.filePath(QStringLiteral("hook.log"));
        const QString hook = scratch.filePath(QStringLiteral("hook.sh"));
        QVERIFY(writeWireGuardKeyHook(hook, hookLog, value(testbed, "SERVER_NS"),
                                      value(testbed, "WG_SERVER_IF")));
        QProcess emulator;
        emulator.setProcessChannelMode(QProcess::MergedChannels);
        emulator.start(QStringLiteral("ip"),
                       {QStringLiteral("netns"), QStringLiteral("exec"), value(testbed, "CLIENT_NS"),
                        qEnvironmentVariable("QARN_PROVIDER_EMULATOR"), QStringLiteral("--key-hook"), hook,
                        QStringLiteral("--tunnel-ipv4"), QStringLiteral("10.66.0.0/24"),
                        QStringLiteral("--tunnel-first"), QStringLiteral("10"),
                        QStringLiteral("--idle-timeout"), QStringLiteral("120")});
        QVERIFY(emulator.waitForStarted());
        QByteArray emulatorLog;
        QTRY_VERIFY_WITH_TIMEOUT((emulatorLog += emulator.readAll()).contains("listening"), 10000);

        DaemonHarness::Options options;
        options.standIns = false;
        options.realWireGuard = true;
        options.netns = testbed.clientNs();
        DaemonHarness daemon(options);
        QVERIFY2(daemon.start(), daemon.error().c_str());

        // From here on this thread, and the threads it starts, live in the client namespace.
        NetnsScope scope(testbed.clientNs());
        QVERIFY(scope.entered());
        const QString user = value(testbed, "OVPN_USER");
        const QString password = value(testbed, "OVPN_PASSWORD");
        NetworkApi api(NetworkApiConfig::fromBuild());
        // The bundle's wg, as the GUI in the bundle finds it beside itself.
        WireGuardProvider provider(settings, qEnvironmentVariable("QARN_BUNDLE_DIR") + QStringLiteral("/wg"));
        // As the controller will: register what the provider asks for and hand the answer back.
        connect(&provider, &WireGuardProvider::setKey, &api, [&](const QString& prev, const QString& next) {
            api.requestWireguardKeySet(user, password, prev, next);
        });
        connect(&api, &NetworkApi::requestWireguardKeyAddFinished, &provider, &WireGuardProvider::setKeyInfo);
        provider.processKeys(QStringList());
        QTRY_VERIFY_WITH_TIMEOUT(provider.isReady(), 20000);
        const QString publicKey = settings.wireguardPub();
        const QString tunnelAddress = settings.wireguardIPv4();
        QVERIFY2(
            QRegularExpression(QStringLiteral("^10\\.66\\.0\\.\\d+/32$")).match(tunnelAddress).hasMatch(),
            qPrintable(tunnelAddress));
        QCOMPARE(QString::fromUtf8(readFile(hookLog.toStdString())).section(QLatin1Char(' '), 0, 2),
                 QStringLiteral("add %1 %2").arg(publicKey, tunnelAddress));

        // The manager listens in the client namespace, where wgward sends.
        WireGuardManager manager(user, password);
        QList<VpnManagerBase::State> states;
        QList<QPair<qlonglong, qlonglong>> counts;
        connect(&manager, &VpnManagerBase::stateChanged, this, [&](VpnManagerBase::State s) { states << s; });
        connect(&manager, &VpnManagerBase::bytecount, this,
                [&](qlonglong in, qlonglong out) { counts << qMakePair(in, out); });
        QSignalSpy started(&manager, &VpnManagerBase::listenStarted);
        manager.start();
        QCOMPARE(started.count(), 1);
        manager.generateAuthFile();

        const QString config = provider.createConfigurationFile(
            false, value(testbed, "SERVER_ADDR"), {}, false, user, password, false,
            value(testbed, "WG_SERVER_PUBKEY"), {value(testbed, "WG_PORT").toInt()},
            {value(testbed, "WG_SERVER_ADDR")}, {}, 0);
        QVERIFY(!config.isEmpty());
        QVERIFY(daemon.send(1, "startqarn wireguard \"" + config.toStdString() + "\" \"" +
                                   manager.passwordPath().toStdString() + "\" \"" +
                                   provider.logPath.toStdString() + "\""));
        QVERIFY(daemon.waitForReply("1,openvpn::STARTED::status::0", 5s));
        // The daemon works from its own copy.
        provider.removeConfigurationFile();
        QVERIFY(!QFile::exists(config));

        const auto wgwardLogs = [&] {
            return QByteArray::fromStdString(readFile(daemon.logDir() + "/wg-qarn-controller.log") +
                                             readFile(daemon.programDir() + "/wg-qarn-connection.log") +
                                             daemon.log());
        };
        // Nothing arrives before the first handshake: a ping brings it about.
        for (int i = 0; i < 30 && !states.contains(VpnManagerBase::TunnelUp); ++i) {
            testbed.runInClient("ping -q -c 1 -W 1 " + testbed.value("WG_SERVER_ADDR") + " >/dev/null 2>&1");
            QTest::qWait(100);
        }
        QVERIFY2(states.contains(VpnManagerBase::TunnelUp), wgwardLogs().constData());
        QTRY_VERIFY_WITH_TIMEOUT(Qarnet::Qarn::Tunnel::Connection::instance()->valid(), 5000);
        QCOMPARE(Qarnet::Qarn::Tunnel::Connection::instance()->ipv4(),
                 tunnelAddress.section(QLatin1Char('/'), 0, 0));

        // The counts grow while a ping crosses the tunnel.
        QTRY_VERIFY_WITH_TIMEOUT(!counts.isEmpty(), 5000);
        const auto before = counts.last();
        QCOMPARE(testbed.runInClient("ping -q -c 3 -i 0.2 -W 2 " + testbed.value("WG_SERVER_ADDR") +
                                     " >/dev/null"),
                 0);
        QTRY_VERIFY_WITH_TIMEOUT(counts.last().first > before.first && counts.last().second > before.second,
                                 5000);

        QVERIFY(daemon.send(2, "stopqarn wireguard"));
        QTRY_VERIFY_WITH_TIMEOUT(states.contains(VpnManagerBase::TunnelDown), 15000);
        QVERIFY2(daemon.waitForReply("1,openvpn::FINISHED::status::0", 10s), daemon.log().c_str());
        QVERIFY(!states.contains(VpnManagerBase::TunnelError));

        emulator.terminate();
        emulator.waitForFinished(5000);
    }
};

QTEST_GUILESS_MAIN(TestWireGuardEndToEnd)
#include "test_wireguard_e2e.moc"
