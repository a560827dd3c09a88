// The connection engine with everything real: the daemon in the test bed's client namespace runs
// openvpn and wgward, and the engine, its link and its managers' sockets live in that namespace.
#include "daemonharness.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/settings/settings.h"
#include "support/netnsscope.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "vpn/qarnprocess.h"
#include "vpn/tunnel/connection.h"

#include <QDateTime>
#include <QtTest>

#include <memory>

using Qarnet::Debug;
using Qarnet::Qarn::QarnProcess;
using Qarnet::Qarn::Settings;
using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::DaemonProxyIPC;
using Qarnet::Utils::IPCLinux;
using QarnTest::DaemonHarness;
using QarnTest::NetnsScope;
using QarnTest::NetnsTestbed;

// Qt Test runs the private slots in declaration order, initTestCase() first and cleanupTestCase()
// last. Both tunnel tests share one engine, link and daemon, so each test must leave the engine
// stopped for the next.
class TestEngineLive : public QObject
{
    Q_OBJECT

    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<DaemonHarness> m_daemon;
    std::unique_ptr<NetnsScope> m_scope;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<DaemonProxyIPC> m_link;
    // Takes *m_settings and the raw m_link pointer, so it must be released before either of them.
    std::unique_ptr<QarnProcess> m_engine;
    // State words in order of arrival, appended by the stateChanged lambda. Tests clear it before
    // each start and stop, because a leftover word would satisfy waitForWord() at once.
    QStringList m_words;

    QString value(const char* key) const { return QString::fromStdString(m_testbed->value(key)); }

    // The words from the last "prepare" on, or after the last "disconnecting".
    bool waitForWord(const QString& word, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        // qWait() runs the event loop, which lets queued signals and socket data arrive while
        // polling. contains() matches whole entries, so "disconnecting" does not count as
        // "connected".
        while (!m_words.contains(word) && clock.elapsed() < timeoutMs)
            QTest::qWait(50);
        return m_words.contains(word);
    }

private slots:
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("enginelive");
        QVERIFY2(m_testbed->up(), "the test bed did not come up");
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
        m_settings = std::make_unique<Settings>();

        DaemonHarness::Options options;
        options.standIns = false;
        options.realOpenVpn = true;
        options.realWireGuard = true;
        options.netns = m_testbed->clientNs();
        m_daemon = std::make_unique<DaemonHarness>(options);
        QVERIFY2(m_daemon->start(), m_daemon->error().c_str());

        // The managers' sockets must be in the client namespace, where openvpn and wgward run.
        m_scope = std::make_unique<NetnsScope>(m_testbed->clientNs());
        QVERIFY(m_scope->entered());

        // The daemon answers its most recent connection: this link comes after the harness's.
        auto transport = std::make_shared<IPCLinux>(QString::fromStdString(m_daemon->socketPath()));
        m_link = std::make_unique<DaemonProxyIPC>(transport, nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(m_link->isConnected(), 10000);
        // Set by the lambda below, which is attached before the engine gets the link so that an
        // early FINISHED is not missed.
        bool killed = false;
        connect(m_link.get(), &DaemonProxyBase::processOutput, this,
                [&killed](QString process, QString payload) {
                    if (process == "killqarn" && payload.startsWith("FINISHED"))
                        killed = true;
                });
        m_engine = std::make_unique<QarnProcess>(*m_settings);
        connect(m_engine.get(), &QarnProcess::stateChanged, this, [this](QString word) { m_words << word; });
        m_engine->connectToDaemonProxy(m_link.get());
        // The start-up WireGuard tear-down finishes before the first connection.
        QTRY_VERIFY_WITH_TIMEOUT(killed, 15000);
        // The lambda refers to the local variable killed, so it must not outlive this function.
        // Only connections whose receiver is this test object are removed; the engine's own stay.
        disconnect(m_link.get(), &DaemonProxyBase::processOutput, this, nullptr);
    }

    void cleanupTestCase()
    {
        // This slot also runs after a failed initTestCase(), when the engine may still be null,
        // and after a test that returned early with the tunnel up.
        if (m_engine && m_engine->nativeState() != QarnProcess::Stopped)
            m_engine->stop();
        // Reverse order of creation: users go before what they use, and the test bed that supplies
        // the namespace goes last.
        m_engine.reset();
        m_link.reset();
        m_scope.reset();
        m_daemon.reset();
        m_settings.reset();
        m_home.reset();
        m_testbed.reset();
    }

    void openVpnOverUdp()
    {
        m_words.clear();
        // For OpenVPN the port goes in the second argument, the seventh is false, and the server
        // key and its port list stay empty. wireGuard() reverses each of these.
        QVERIFY(m_engine->start(value("SERVER_ADDR"), QVariantList{value("OVPN_UDP_PORT").toInt()},
                                value("OVPN_USER"), value("OVPN_PASSWORD"), false, false, false, QString(),
                                {}, {value("OVPN_UDP_TUNNEL_DNS")}, {}, 0));
        QVERIFY2(waitForWord("connected", 30000),
                 qPrintable(m_words.join(", ") + "\n" + QString::fromStdString(m_daemon->log())));
        // Only the first three words are compared, so a repeated "prepare" fails but words after
        // "connected" are tolerated.
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));
        QVERIFY(m_engine->internalIp().startsWith("10.8.0."));
        // A zero exit status means one reply came back within three seconds from the tunnel's DNS
        // address, so traffic really flows.
        QVERIFY(m_testbed->runInClient("ping -c 1 -W 3 " + value("OVPN_UDP_TUNNEL_DNS").toStdString()) == 0);

        m_words.clear();
        QVERIFY(m_engine->stop());
        QVERIFY2(waitForWord("stopped", 20000), qPrintable(m_words.join(", ")));
        QCOMPARE(m_words.first(), QString("disconnecting"));
        QCOMPARE(m_engine->getState(), QString("stopped"));
        QCOMPARE(m_engine->internalIp(), QString("None"));
    }

    void wireGuard()
    {
        // start() is given only the server's public key, so the client's pair and address are
        // stored in the settings beforehand.
        m_settings->setWireguardKeyPair(value("WG_CLIENT_PRIVKEY"), value("WG_CLIENT_PUBKEY"));
        m_settings->setWireguardKeyPairInfo(value("WG_CLIENT_PUBKEY"), value("WG_CLIENT_ADDR"), QString(),
                                            QDateTime::currentSecsSinceEpoch());
        // The engine tells the daemon to stop a program it started; a fresh episode of words.
        QTest::qWait(3000);
        // Cleared after the wait, not before, so late words from the previous test cannot upset
        // the comparison of the first three.
        m_words.clear();
        QVERIFY(m_engine->start(value("SERVER_ADDR"), QVariantList{}, "user", "pass", false, false, true,
                                value("WG_SERVER_PUBKEY"), {value("WG_PORT").toInt()},
                                {value("OVPN_UDP_TUNNEL_DNS")}, {}, 0));
        QVERIFY2(waitForWord("connected", 30000),
                 qPrintable(m_words.join(", ") + "\n" + QString::fromStdString(m_daemon->log())));
        QCOMPARE(m_words.mid(0, 3), (QStringList{"prepare", "started", "connected"}));

        m_words.clear();
        QVERIFY(m_engine->stop());
        QVERIFY2(waitForWord("stopped", 20000), qPrintable(m_words.join(", ")));
        QCOMPARE(m_words.first(), QString("disconnecting"));
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->getState(), QString("stopped"), 5000);
        // The state must still be "stopped" a second later, which catches an engine that leaves it
        // again after the first match.
        QTest::qWait(1000);
        QCOMPARE(m_engine->getState(), QString("stopped"));
        // ip exits non-zero when the interface does not exist, so this checks that the tear-down
        // removed it.
        QVERIFY(m_testbed->runInClient("ip link show wg-qarn >/dev/null 2>&1") != 0);
    }
};

QTEST_GUILESS_MAIN(TestEngineLive)
#include "test_engine_live.moc"
