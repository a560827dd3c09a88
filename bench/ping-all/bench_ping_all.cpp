// Pings 100 silent addresses with the network test, as it pings every data centre, and prints the
// time of the whole round against one reply time-out (the pings must run side by side).
#include "foundation/networktest.h"
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    QString error;
    if (!PrivateNetwork::enter(&error)) { // before Qt starts any thread
        std::fprintf(stderr, "bench-ping-all: %s\n", qPrintable(error));
        return 1;
    }
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {}); // the figures only

    // 127.0.1.0/24 answers nothing: its echo requests are dropped on arrival.
    const bool ready =
        PrivateNetwork::run(QStringLiteral("ip"), {"link", "set", "lo", "up"}) &&
        PrivateNetwork::run(QStringLiteral("nft"), {"add", "table", "ip", "qarnbench"}) &&
        PrivateNetwork::run(QStringLiteral("nft"), {"add", "chain", "ip", "qarnbench", "in",
                                                    "{ type filter hook input priority 0; }"}) &&
        PrivateNetwork::run(QStringLiteral("nft"), {"add", "rule", "ip", "qarnbench", "in", "ip", "daddr",
                                                    "127.0.1.0/24", "icmp", "type", "echo-request", "drop"});
    if (!ready) {
        std::fprintf(stderr, "bench-ping-all: cannot set up the namespace\n");
        return 1;
    }

    constexpr int kAddresses = 100;
    QStringList addresses;
    for (int i = 1; i <= kAddresses; ++i)
        addresses << QStringLiteral("127.0.1.%1").arg(i);

    Qarnet::Qarn::NetworkTest test;
    QElapsedTimer clock;
    int silent = 0;
    QObject::connect(&test, &Qarnet::Qarn::NetworkTest::lastPingFinished, &app,
                     [&](const QStringList& results) {
                         const double roundMs = clock.nsecsElapsed() / 1e6;
                         for (const auto& result : results)
                             silent += result.endsWith(QLatin1String(":999999"));
                         std::printf("ping_all_round: %.0f ms\n", roundMs);
                         std::printf("ping_all_round_per_timeout: %.2f ratio\n",
                                     roundMs / Qarnet::Qarn::NetworkTest::kReplyTimeoutMs);
                         std::printf("ping_all_unanswered: %d of %d\n", silent, kAddresses);
                         app.quit();
                     });
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "bench-ping-all: the round did not end\n");
        app.exit(1);
    });
    clock.start();
    test.getCountOfHops(addresses);
    const int status = app.exec();
    return status == 0 && silent == kAddresses ? 0 : 1;
}
