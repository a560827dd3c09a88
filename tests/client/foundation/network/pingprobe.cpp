// Pings one address with the ICMP engine and prints "<raw|datagram|program|none> <success> <rtt>",
// so a test can run the engine as an ordinary user.
#include "foundation/network/pingunix2.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3)
        return 2;
    Qarnet::Qarn::PingUnix2 engine;
    bool success = false;
    uint rtt = 0;
    QObject::connect(&engine, &Qarnet::Qarn::PingUnix2::finished, [&](bool ok, uint time) {
        success = ok;
        rtt = time;
    });
    engine.start(QString::fromLocal8Bit(argv[1]), QByteArray(argv[2]).toInt(), 1);
    const char* const ways[] = {"raw", "datagram", "program", "none"};
    std::printf("%s %s %u\n", ways[static_cast<int>(engine.way())], success ? "true" : "false", rtt);
    return 0;
}
