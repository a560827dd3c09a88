// The management server against the real openvpn 2.6 in the namespace test bed: the daemon in the
// client namespace starts openvpn with the configuration writer's file, and the manager, listening
// in the same namespace, brings the tunnel up, resets it, and stops it.
#include "daemonharness.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/settings.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "vpn/openvpnmanager.h"
#include "vpn/openvpnprovider.h"
#include "vpn/tunnel/connection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <chrono>
#include <fstream>
#include <memory>

using namespace std::chrono_literals;
using Qarnet::Qarn::OpenVpnManager;
using Qarnet::Qarn::OpenVpnProvider;
using Qarnet::Qarn::Settings;
using Qarnet::Qarn::VpnManagerBase;
using QarnTest::DaemonHarness;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

namespace {

const QRegularExpression kTunnelAddress(QStringLiteral("^10\\.8\\.0\\.\\d+$"));

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string quotedWord(const QString& s)
{
    return "\"" + s.toStdString() + "\"";
}

// What one manager did, with the time of each line openvpn sent.
struct Watch
{
    QList<VpnManagerBase::State> states;
    QStringList addresses;
    QList<qlonglong> bytesIn;
    QStringList lines;
    QList<qint64> lineTimes;
    QElapsedTimer clock;

    void attach(OpenVpnManager* m, QObject* context)
    {
        clock.start();
        QObject::connect(m, &VpnManagerBase::stateChanged, context,
                         [this](VpnManagerBase::State s) { states << s; });
        QObject::connect(m, &VpnManagerBase::assignIpV4, context,
                         [this](const QString& ip) { addresses << ip; });
        QObject::connect(m, &VpnManagerBase::bytecount, context,
                         [this](qlonglong in, qlonglong) { bytesIn << in; });
        QObject::connect(m, &VpnManagerBase::lineReaded, context, [this](const QString& line) {
            lines << line;
            lineTimes << clock.elapsed();
        });
    }

    // The index of the first line from `from` on that starts with the prefix, or -1.
    int lineIndex(const QString& prefix, int from = 0) const
    {
        for (int i = from; i < lines.size(); ++i)
            if (lines.at(i).startsWith(prefix))
                return i;
        return -1;
    }

    // The index of the last line before `before` that starts with the prefix, or -1.
    int lastLineIndex(const QString& prefix, int before) const
    {
        for (int i = before - 1; i >= 0; --i)
            if (lines.at(i).startsWith(prefix))
                return i;
        return -1;
    }
};

} // namespace

class TestOpenVpnManagerEndToEnd : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<DaemonHarness> m_daemon;
    std::unique_ptr<NetnsScope> m_scope;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<OpenVpnProvider> m_provider;
    QString m_config;
    std::uint64_t m_request = 0;

    QString user() const { return QString::fromStdString(m_testbed->value("OVPN_USER")); }
    QString password() const { return QString::fromStdString(m_testbed->value("OVPN_PASSWORD")); }

    // Starts openvpn through the daemon for the manager, as the engine does on listenStarted.
    std::uint64_t startOpenVpn(OpenVpnManager& manager, const char* logName)
    {
        manager.generateAuthFile();
        const std::string log = m_daemon->workDir() + "/" + logName;
        std::ofstream(log).close();
        const std::uint64_t id = ++m_request;
        const bool sent = m_daemon->send(id, "startqarn openvpn " + quotedWord(m_config) + " " +
                                                 quotedWord(manager.passwordPath()) + " " +
                                                 quotedWord(QString::fromStdString(log)));
        return sent ? id : 0;
    }

    std::string diagnostics(const char* logName) const
    {
        return readFile(m_daemon->workDir() + "/" + logName) + m_daemon->log();
    }

    bool waitForFinished(std::uint64_t id, const std::string& status)
    {
        const std::string reply = std::to_string(id) + ",openvpn::FINISHED::status::" + status;
        for (int i = 0; i < 600; ++i) {
            for (const auto& r : m_daemon->replies())
                if (r.rfind(reply, 0) == 0)
                    return true;
            QTest::qWait(50);
        }
        return false;
    }

private slots:
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("ovpn-manager-e2e");
        QVERIFY(m_testbed->up());
        DaemonHarness::Options options;
        options.standIns = false;
        options.realOpenVpn = true;
        options.netns = m_testbed->clientNs();
        m_daemon = std::make_unique<DaemonHarness>(options);
        QVERIFY2(m_daemon->start(), m_daemon->error().c_str());
        // The manager's server and its peer lookup belong to the client namespace: this thread
        // stays there for the whole test.
        m_scope = std::make_unique<NetnsScope>(m_testbed->clientNs());
        QVERIFY(m_scope->entered());

        m_home = std::make_unique<TempXdgHome>();
        // The configuration writer names the client log, which needs the log folder.
        QVERIFY(Qarnet::Debug::init());
        m_settings = std::make_unique<Settings>();
        m_provider = std::make_unique<OpenVpnProvider>(*m_settings);
        m_config = m_provider->createConfigurationFile(
            QString::fromStdString(m_testbed->value("SERVER_ADDR")),
            {std::stoi(m_testbed->value("OVPN_UDP_PORT"))}, false, user(), password(), false, {}, {}, 0);
        QVERIFY(!m_config.isEmpty());
    }

    void cleanupTestCase()
    {
        m_provider.reset();
        m_settings.reset();
        m_home.reset();
        m_scope.reset();
        m_daemon.reset();
        m_testbed.reset();
    }

    void upResetAndDown()
    {
        OpenVpnManager manager(user(), password());
        Watch watch;
        watch.attach(&manager, this);
        QSignalSpy listens(&manager, &VpnManagerBase::listenStarted);
        manager.start();
        QCOMPARE(listens.count(), 1);
        const std::uint64_t id = startOpenVpn(manager, "up.log");
        QVERIFY(id);

        QTRY_VERIFY2_WITH_TIMEOUT(manager.state() == VpnManagerBase::TunnelUp, diagnostics("up.log").c_str(),
                                  60000);
        QVERIFY(!watch.addresses.isEmpty());
        const QString address = watch.addresses.last();
        QVERIFY2(kTunnelAddress.match(address).hasMatch(), qPrintable(address));
        const auto* record = Qarnet::Qarn::Tunnel::Connection::instance();
        QVERIFY(record->valid());
        QCOMPARE(record->ipv4(), address);
        // openvpn has read the management password; its file is gone.
        QVERIFY(!QFile::exists(manager.passwordPath()));

        // A loaded machine can take tens of seconds for a reconnect, hence the wide bounds below.
        // Both resets restart the tunnel inside openvpn, on the same management connection,
        // without asking for the credentials again. The soft one comes right after the first
        // hold: its release waits 2000 ms. Between them, traffic shows in the byte counts.
        int delayedReleases = 0;
        for (const bool soft : {true, false}) {
            if (!soft) {
                QTRY_VERIFY_WITH_TIMEOUT(!watch.bytesIn.isEmpty(), 5000);
                const qlonglong before = watch.bytesIn.last();
                QCOMPARE(m_testbed->runInClient("ping -q -c 3 -i 0.2 -W 2 10.8.0.1 >/dev/null"), 0);
                QTRY_VERIFY_WITH_TIMEOUT(watch.bytesIn.last() > before, 5000);
            }
            const int from = watch.lines.size();
            watch.states.clear();
            QVERIFY(manager.softwareReset(soft));
            QTRY_VERIFY2_WITH_TIMEOUT(watch.states.contains(VpnManagerBase::TunnelReconnecting) &&
                                          manager.state() == VpnManagerBase::TunnelUp,
                                      diagnostics("up.log").c_str(), 60000);
            QCOMPARE(watch.states.first(), VpnManagerBase::TunnelReconnecting);
            QVERIFY(kTunnelAddress.match(watch.addresses.last()).hasMatch());

            const QString holdLine = QStringLiteral(">HOLD:Waiting for hold release");
            const int previousHold = watch.lastLineIndex(holdLine, from);
            const int hold = watch.lineIndex(holdLine, from);
            QVERIFY(previousHold >= 0 && hold > previousHold);
            const int released =
                watch.lineIndex(QStringLiteral("SUCCESS: real-time state notification set to ON"), hold);
            QVERIFY(released > hold);
            const qint64 gap = watch.lineTimes.at(hold) - watch.lineTimes.at(previousHold);
            const qint64 wait = watch.lineTimes.at(released) - watch.lineTimes.at(hold);
            // Within 3 whole seconds of the previous hold the release waits; near the edge the
            // two clocks may disagree.
            if (gap < 2900) {
                QVERIFY2(wait >= 1900, qPrintable(QString::number(wait)));
                ++delayedReleases;
            } else if (gap > 3100) {
                QVERIFY2(wait < 1900, qPrintable(QString::number(wait)));
            }
        }
        QVERIFY(delayedReleases >= 1);
        QCOMPARE(watch.lineIndex(QStringLiteral(">PASSWORD:Need 'Auth'"),
                                 watch.lineIndex(QStringLiteral(">PASSWORD:Need 'Auth'")) + 1),
                 -1);

        bool done = true;
        QVERIFY(manager.shutdownTunnel(done));
        QVERIFY(!done);
        QCOMPARE(manager.state(), VpnManagerBase::TunnelDown);
        QVERIFY2(waitForFinished(id, "0"), diagnostics("up.log").c_str());
    }

    void wrongPasswordIsATunnelError()
    {
        OpenVpnManager manager(user(), password() + QStringLiteral("x"));
        Watch watch;
        watch.attach(&manager, this);
        manager.start();
        const std::uint64_t id = startOpenVpn(manager, "wrong.log");
        QVERIFY(id);
        QTRY_VERIFY2_WITH_TIMEOUT(watch.states.contains(VpnManagerBase::TunnelError),
                                  diagnostics("wrong.log").c_str(), 60000);
        QCOMPARE(watch.states.first(), VpnManagerBase::TunnelError);
        QVERIFY(watch.lineIndex(QStringLiteral(">PASSWORD:Verification Failed: 'Auth'")) >= 0);
        QVERIFY2(waitForFinished(id, ""), diagnostics("wrong.log").c_str());
    }
};

QTEST_GUILESS_MAIN(TestOpenVpnManagerEndToEnd)
#include "test_openvpnmanager_e2e.moc"
