// Pings 100 silent addresses with the network test, as it pings every data centre, and prints the
// time of the whole round against one reply time-out (the pings must run side by side): once as
// root on raw sockets, and once as an ordinary user whom the ICMP sockets refuse, through the
// system's ping program (100 child processes side by side).
#include "foundation/network/networktest.h"
#include "privatenetwork.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cstdio>

namespace {

constexpr int kAddresses = 100;
const char* const kAsUser = "--as-ordinary-user";
std::atomic<bool> g_throughProgram{false};

// One round; prints its figures under the given name prefix. True when every address stayed silent.
bool runRound(QCoreApplication& app, const char* prefix)
{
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
                         std::printf("%s_round: %.0f ms\n", prefix, roundMs);
                         std::printf("%s_round_per_timeout: %.2f ratio\n", prefix,
                                     roundMs / Qarnet::Qarn::NetworkTest::kReplyTimeoutMs);
                         std::printf("%s_unanswered: %d of %d\n", prefix, silent, kAddresses);
                         std::fflush(stdout);
                         app.quit();
                     });
    QTimer::singleShot(60000, &app, [&] {
        std::fprintf(stderr, "bench-ping-all: the round did not end\n");
        app.exit(1);
    });
    clock.start();
    test.getCountOfHops(addresses);
    return app.exec() == 0 && silent == kAddresses;
}

// The round as user nobody, from a copy of this program in a folder open to that user (the build
// folder may not be), in the same network namespace with the kernel's default ping_group_range.
bool runProgramRound()
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return false;
    QFile::setPermissions(folder.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                             QFile::ExeGroup);
    const QString copy = folder.filePath(QStringLiteral("bench-ping-all"));
    if (!QFile::copy(QCoreApplication::applicationFilePath(), copy) ||
        !PrivateNetwork::setSysctl(QStringLiteral("ipv4/ping_group_range"), "1 0"))
        return false;
    QByteArray output;
    const bool ran = PrivateNetwork::run(
        QStringLiteral("setpriv"), {"--reuid=65534", "--regid=65534", "--clear-groups", "--", copy, kAsUser},
        &output);
    std::fputs(output.constData(), ran ? stdout : stderr);
    return ran;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], kAsUser) == 0) {
        QCoreApplication app(argc, argv);
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& message) {
            if (message.contains(QLatin1String("pings go through")))
                g_throughProgram = true;
        });
        const bool silent = runRound(app, "ping_all_program");
        if (!g_throughProgram) {
            std::fprintf(stderr, "bench-ping-all: the pings did not go through the ping program\n");
            return 1;
        }
        return silent ? 0 : 1;
    }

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

    const bool raw = runRound(app, "ping_all");
    const bool program = runProgramRound();
    return raw && program ? 0 : 1;
}
