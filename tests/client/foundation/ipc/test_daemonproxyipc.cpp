// The daemon proxy over a stand-in transport: the link signals over several losses (each once,
// no doubled wiring), replies from the transport's own thread, emergency quit and clean-up.
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/ipcbase.h"
#include "support/logcapture.h"
#include "support/standintransport.h"

#include <QSignalSpy>
#include <QtTest>

#include <atomic>
#include <memory>
#include <thread>

using Qarnet::Utils::DaemonProxyBase;
using Qarnet::Utils::DaemonProxyIPC;

using StandInTransport = Qarnet::Test::StandInTransport;

class TestDaemonProxyIpc : public QObject
{
    Q_OBJECT

private slots:
    void castByInterfaceIdentifier()
    {
        auto transport = std::make_shared<StandInTransport>();
        DaemonProxyIPC proxy(transport, nullptr);
        QObject* object = &proxy;
        QCOMPARE(qobject_cast<DaemonProxyBase*>(object), static_cast<DaemonProxyBase*>(&proxy));
        QVERIFY(object->qt_metacast("qarnix.DaemonProxyBase/1.0"));
    }

    // Construction does no I/O; the first attempt runs from the event loop.
    void firstLinkFromTheEventLoop()
    {
        auto transport = std::make_shared<StandInTransport>();
        DaemonProxyIPC proxy(transport, nullptr);
        QSignalSpy initial(&proxy, &DaemonProxyBase::initialConnectionStatusChanged);
        QSignalSpy up(&proxy, &DaemonProxyBase::connected);
        QCOMPARE(transport->starts.load(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        QCOMPARE(initial.count(), 1);
        QVERIFY(proxy.isConnected());
        proxy.sendCommand("logoff");
        QCOMPARE(transport->commands, QStringList{"1,logoff"});
    }

    void eachTransitionReportedOnceOverSeveralLosses()
    {
        auto transport = std::make_shared<StandInTransport>();
        DaemonProxyIPC proxy(transport, nullptr);
        proxy.setInterval(100);
        QSignalSpy up(&proxy, &DaemonProxyBase::connected);
        QSignalSpy down(&proxy, &DaemonProxyBase::disconnect);
        QSignalSpy routed(&proxy, &DaemonProxyBase::processOutput);
        // The loss's own reactions already see the link down, and their lines go nowhere.
        QList<bool> upWhenTold;
        QObject reactions; // goes first, with its connection: the proxy's own end reports a loss too
        connect(&proxy, &DaemonProxyBase::disconnect, &reactions, [&] {
            upWhenTold << proxy.isConnected();
            proxy.sendCommand("setdns restore");
        });
        LogCapture log;
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);

        for (int round = 1; round <= 3; ++round) {
            transport->lose();
            QTRY_VERIFY_WITH_TIMEOUT(!proxy.isConnected(), 5000);
            QCOMPARE(down.count(), round);
            transport->daemonUp = true;
            QTRY_COMPARE_WITH_TIMEOUT(up.count(), round + 1, 5000);
            QCOMPARE(down.count(), round);
            proxy.sendCommand(QString("updates check %1").arg(round));
        }
        QCOMPARE(log.textsOfType(QtCriticalMsg).count("{DaemonProxyBase} Connection with daemon lost"), 3);
        QCOMPARE(upWhenTold, QList<bool>(3, false));
        // Ids go on across the links.
        QCOMPARE(transport->commands,
                 (QStringList{"1,updates check 1", "2,updates check 2", "3,updates check 3"}));

        QVERIFY(transport->deliver("3,updates::STARTED::status::0"));
        QTRY_COMPARE_WITH_TIMEOUT(routed.count(), 1, 2000);
        QTest::qWait(50);
        QCOMPARE(routed.count(), 1);
    }

    // Reply lines from the transport's own thread reach the main thread, in order.
    void repliesFromAnotherThread()
    {
        auto transport = std::make_shared<StandInTransport>();
        DaemonProxyIPC proxy(transport, nullptr);
        QSignalSpy up(&proxy, &DaemonProxyBase::connected);
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        QStringList payloads;
        bool onMainThread = true;
        connect(&proxy, &DaemonProxyBase::processOutput, this, [&](QString, QString payload) {
            payloads << payload;
            onMainThread = onMainThread && QThread::currentThread() == thread();
        });
        std::thread sender([&transport] {
            for (int i = 1; i <= 20; ++i)
                transport->deliver(QString("%1,openvpn::FINISHED::status::%1").arg(i).toUtf8().constData());
        });
        sender.join();
        QTRY_COMPARE_WITH_TIMEOUT(payloads.size(), 20, 5000);
        QVERIFY(onMainThread);
        for (int i = 0; i < 20; ++i)
            QCOMPARE(payloads[i], QString("FINISHED::status::%1").arg(i + 1));
        QVERIFY(!DaemonProxyIPC::_ipcCb(&proxy, ""));
        QVERIFY(!DaemonProxyIPC::_ipcCb(nullptr, "1,x::y::z"));
        QVERIFY(!DaemonProxyIPC::_ipcCbDisconnect(nullptr));
    }

    void emergencyQuitStopsEverything()
    {
        auto transport = std::make_shared<StandInTransport>();
        DaemonProxyIPC proxy(transport, nullptr);
        proxy.setInterval(100);
        QSignalSpy up(&proxy, &DaemonProxyBase::connected);
        QSignalSpy routed(&proxy, &DaemonProxyBase::processOutput);
        QTRY_COMPARE_WITH_TIMEOUT(up.count(), 1, 5000);
        proxy.emergencyQuit();
        QVERIFY(!proxy.isConnected());
        QCOMPARE(transport->stops.load(), 1);

        const int starts = transport->starts;
        transport->daemonUp = true;
        QTest::qWait(350);
        QCOMPARE(transport->starts.load(), starts);
        // Replies are no longer handled, even if the transport still delivered one.
        emit proxy.fireMessageReceived("1,openvpn::STARTED::status::0");
        QTest::qWait(20);
        QCOMPARE(routed.count(), 0);
    }

    // A proxy that goes while its failed attempt left the transport started stops it, so the
    // transport holds no context of a destroyed proxy.
    void destructionStopsTheTransport()
    {
        auto transport = std::make_shared<StandInTransport>();
        transport->daemonUp = false;
        {
            DaemonProxyIPC proxy(transport, nullptr);
            QSignalSpy down(&proxy, &DaemonProxyBase::disconnect);
            QTRY_COMPARE_WITH_TIMEOUT(down.count(), 1, 5000);
            QVERIFY(transport->context());
        }
        QVERIFY(!transport->context());
    }
};

QTEST_GUILESS_MAIN(TestDaemonProxyIpc)
#include "test_daemonproxyipc.moc"
