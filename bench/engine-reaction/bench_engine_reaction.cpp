// How fast the engine turns a tunnel line into the "connected" word: a scripted management
// client's "Initialization Sequence Completed" and a datagram ">CONNECTED:", 1,000 of each, from
// the write to stateChanged. Run as root: the channels accept only root's sockets.
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/settings.h"
#include "standintransport.h"
#include "tempxdghome.h"
#include "vpn/qarnprocess.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpSocket>
#include <QTimer>
#include <QUdpSocket>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using Qarnet::Qarn::QarnProcess;

namespace {

constexpr int kRounds = 1000;

// Sorts its own copy and picks by index: of 1,000 values, 500 for the median and 950 for the 95th
// percentile. The list must not be empty.
void report(const char* name, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    std::printf("%s-median: %.3f ms\n", name, ms[ms.size() / 2]);
    std::printf("%s-p95: %.3f ms\n", name, ms[ms.size() * 95 / 100]);
}

// Runs the event loop until the engine says the word, or a second has gone.
bool waitForWord(QarnProcess& engine, const QString& word)
{
    QEventLoop loop;
    bool seen = false;
    // Callers write to the socket before this connection is made. The word is still caught,
    // because sockets served by this thread's event loop are read only once the loop below runs.
    // Other words are passed over.
    auto connection = QObject::connect(&engine, &QarnProcess::stateChanged, &loop, [&](QString w) {
        if (w == word) {
            seen = true;
            loop.quit();
        }
    });
    // The loop is the timer's context object, so a timer still pending when the word comes early
    // goes away with the loop.
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    loop.exec();
    QObject::disconnect(connection);
    return seen;
}

struct Rig
{
    Rig()
    {
        transport = std::make_shared<Qarnet::Test::StandInTransport>();
        link = std::make_unique<Qarnet::Utils::DaemonProxyIPC>(transport, nullptr);
        QElapsedTimer clock;
        clock.start();
        // Turns the event loop until the link reports its connection, for at most 5 s, before the
        // engine is given the link.
        while (!link->isConnected() && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QarnProcess::Options options;
        // One hour, far longer than the rounds should take, so this delay does not run out between
        // them.
        options.killWireguardDelayMs = 3600 * 1000;
        engine = std::make_unique<QarnProcess>(settings, options);
        engine->ping().setPingHook([](const QString&) {});
        engine->connectToDaemonProxy(link.get());
    }
    // Answers the start request as the daemon would. The number before the first comma of the last
    // command is put in front of the reply, so a command beginning "3," is answered
    // "3,openvpn::STARTED::status::0". Call it right after a start that succeeded, while that
    // request is still the last command; both tunnel kinds use it.
    void started()
    {
        const QString id = transport->commands.last().section(',', 0, 0);
        transport->deliver((id + ",openvpn::STARTED::status::0").toUtf8().constData());
        waitForWord(*engine, "started");
    }

    // The order matters: members are destroyed from the last up, so the engine goes before the
    // link and the settings it was given.
    Qarnet::Qarn::Settings settings;
    std::shared_ptr<Qarnet::Test::StandInTransport> transport;
    std::unique_ptr<Qarnet::Utils::DaemonProxyIPC> link;
    std::unique_ptr<QarnProcess> engine;
};

} // namespace

int main(int argc, char** argv)
{
    // A bus address that leads nowhere keeps the run away from the user's session bus. It is set
    // before the application is made.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qarn-no-bus");
    TempXdgHome home;
    QCoreApplication app(argc, argv);
    Qarnet::Debug::init();
    Rig rig;

    // OpenVPN: one management connection, its tunnel alternately reconnecting and up.
    if (!rig.engine->start("127.0.0.1", QVariantList{1194}, "user", "pass", false, false, false, QString(),
                           {}, {}, {}, 0)) {
        std::fprintf(stderr, "the OpenVPN start was refused\n");
        return 1;
    }
    rig.started();
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, 7505);
    // The wait does not turn the event loop, yet it can succeed with the server in this same
    // thread, because the kernel completes the connection for a listening socket.
    if (!client.waitForConnected(3000)) {
        std::fprintf(stderr, "no management server on 7505\n");
        return 1;
    }
    std::vector<double> openvpn;
    QElapsedTimer clock;
    for (int i = 0; i < kRounds; ++i) {
        // Without this step the engine would already be connected from the round before, and the
        // timed line would bring no change.
        client.write(">STATE:1798326203,RECONNECTING,ping-restart,,,,,\r\n");
        client.flush();
        if (!waitForWord(*rig.engine, "reconnecting"))
            return 1;
        // Started before the write, so the time covers the socket, the event loop and the engine's
        // reading of the line.
        clock.start();
        client.write(">LOG:1798326203,,Initialization Sequence Completed\r\n");
        // Sends the bytes now; otherwise they would wait in the socket's buffer for the event
        // loop.
        client.flush();
        if (!waitForWord(*rig.engine, "connected")) {
            std::fprintf(stderr, "no \"connected\" after round %d\n", i);
            return 1;
        }
        openvpn.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report("engine-reaction-openvpn", openvpn);
    // Drops the management connection at once, before the same engine is started for WireGuard.
    client.abort();
    rig.engine->onKillSwitchStopForced();

    // WireGuard: datagrams from one socket, the tunnel alternately down and up.
    rig.settings.setWireguardKeyPair("mHtTIu4WqnzN3s0EyIvCqBFtBNRW1SmCZ4MC5K5k3Fg=",
                                     "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");
    rig.settings.setWireguardKeyPairInfo("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=", "10.66.0.2/32",
                                         QString(), QDateTime::currentSecsSinceEpoch());
    if (!rig.engine->start("127.0.0.1", QVariantList{}, "user", "pass", false, false, true,
                           "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=", {51820}, {}, {}, 0)) {
        std::fprintf(stderr, "the WireGuard start was refused (no key pair in the settings?)\n");
        return 1;
    }
    rig.started();
    QUdpSocket sender;
    // Port 0 lets the system pick a free port, which then stays the sender's address for all
    // rounds.
    sender.bind(QHostAddress::LocalHost, 0);
    std::vector<double> wireguard;
    for (int i = 0; i < kRounds; ++i) {
        sender.writeDatagram(">DISCONNECTED:", QHostAddress::LocalHost, 2000);
        // The word for this datagram is "disconnecting". Waiting for it before the next send keeps
        // the two datagrams of a round apart.
        if (!waitForWord(*rig.engine, "disconnecting"))
            return 1;
        clock.start();
        sender.writeDatagram(">CONNECTED:", QHostAddress::LocalHost, 2000);
        if (!waitForWord(*rig.engine, "connected")) {
            std::fprintf(stderr, "no \"connected\" after round %d\n", i);
            return 1;
        }
        wireguard.push_back(double(clock.nsecsElapsed()) / 1e6);
    }
    report("engine-reaction-wireguard", wireguard);
    return 0;
}
