// provider-emulator: serves the provider's web API, the DNS-leak check and the update repository on loopback
// for tests and the demo.
#include "provideremulator.h"
#include "qarn/buildconfig.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>

using Qarnet::Emulator::ProviderEmulator;

// Turns the command line into ProviderEmulator options, starts the emulator and runs the event
// loop until it is told to exit. Defaults come from a default Options object and from data and PKI
// folders set at build time, so the program also runs without arguments. The exit status is 2 for
// a malformed number, 1 when the emulator cannot start and 0 after the idle time-out. The
// listening line is printed after a successful start, so its port is already open when it is read.
int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("provider-emulator"));

    const QString dataDir = QStringLiteral(QARN_EMULATOR_DATA_DIR);
    const QString pkiDir = QStringLiteral(QARN_EMULATOR_PKI_DIR);
    // Supplies default texts for the parser below, so that the help output and the values in force
    // come from one place.
    ProviderEmulator::Options defaults;

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stand-in for the provider's web API over TLS on 127.0.0.1 and ::1."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("Port on both addresses; 0 picks a free one."),
                                  QStringLiteral("port"), QString::number(defaults.port));
    const QCommandLineOption cert(QStringLiteral("cert"), QStringLiteral("Server certificate (PEM)."),
                                  QStringLiteral("file"), pkiDir + QStringLiteral("/server.crt"));
    const QCommandLineOption key(QStringLiteral("key"), QStringLiteral("Server private key (PEM)."),
                                 QStringLiteral("file"), pkiDir + QStringLiteral("/server.key"));
    const QCommandLineOption accounts(QStringLiteral("accounts"), QStringLiteral("Test accounts (JSON)."),
                                      QStringLiteral("file"), dataDir + QStringLiteral("/accounts.json"));
    const QCommandLineOption catalogue(QStringLiteral("catalogue"),
                                       QStringLiteral("Server-list reply served as it stands (JSON)."),
                                       QStringLiteral("file"), dataDir + QStringLiteral("/catalogue.json"));
    const QCommandLineOption updates(QStringLiteral("updates"),
                                     QStringLiteral("Folder served below /updates/."), QStringLiteral("dir"),
                                     dataDir + QStringLiteral("/updates"));
    const QCommandLineOption leakDomain(QStringLiteral("leak-domain"),
                                        QStringLiteral("Domain whose names are leak-check probes."),
                                        QStringLiteral("domain"), QStringLiteral(QARN_LEAKTEST_DOMAIN));
    // Has no default. With an empty program name the emulator runs nothing and treats each key
    // change as successful.
    const QCommandLineOption keyHook(
        QStringLiteral("key-hook"),
        QStringLiteral(
            "Program run as HOOK add|remove KEY IPV4 IPV6 when a WireGuard key is registered or removed."),
        QStringLiteral("program"));
    // The emulator checks the networks when it starts: the IPv4 prefix must lie in 8 to 30, the
    // IPv6 prefix may be 126 at most.
    const QCommandLineOption tunnelIpv4(QStringLiteral("tunnel-ipv4"),
                                        QStringLiteral("IPv4 network of the tunnel addresses handed out."),
                                        QStringLiteral("cidr"), defaults.tunnelIpv4);
    const QCommandLineOption tunnelIpv6(QStringLiteral("tunnel-ipv6"),
                                        QStringLiteral("IPv6 network of the tunnel addresses handed out."),
                                        QStringLiteral("cidr"), defaults.tunnelIpv6);
    const QCommandLineOption tunnelFirst(
        QStringLiteral("tunnel-first"),
        QStringLiteral("First host number of the tunnel networks handed out."), QStringLiteral("n"),
        QString::number(defaults.tunnelFirstHost));
    const QCommandLineOption idle(QStringLiteral("idle-timeout"),
                                  QStringLiteral("Exit after this many seconds without a request; 0 never."),
                                  QStringLiteral("seconds"), QStringLiteral("0"));
    parser.addOptions({port, cert, key, accounts, catalogue, updates, leakDomain, keyHook, tunnelIpv4,
                       tunnelIpv6, tunnelFirst, idle});
    // Handles --help and unknown options itself by ending the program, so the code below sees
    // arguments that were parsed.
    parser.process(app);

    ProviderEmulator::Options options;
    bool portOk = false, idleOk = false, firstOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    options.idleTimeoutSec = parser.value(idle).toInt(&idleOk);
    options.tunnelFirstHost = parser.value(tunnelFirst).toUInt(&firstOk);
    // The port is checked as uint before it is narrowed to 16 bits: 65536 would become 0 and
    // silently ask for a free port. A first host number of 0 passes here and is refused by
    // start(), which gives status 1.
    if (!portOk || portValue > 65535 || !idleOk || options.idleTimeoutSec < 0 || !firstOk) {
        std::fprintf(
            stderr,
            "provider-emulator: --port takes 0 to 65535, --idle-timeout and --tunnel-first numbers\n");
        return 2;
    }
    options.port = quint16(portValue);
    options.certFile = parser.value(cert);
    options.keyFile = parser.value(key);
    options.accountsFile = parser.value(accounts);
    options.catalogueFile = parser.value(catalogue);
    options.updatesDir = parser.value(updates);
    options.leakDomain = parser.value(leakDomain);
    options.keyHook = parser.value(keyHook);
    options.tunnelIpv4 = parser.value(tunnelIpv4);
    options.tunnelIpv6 = parser.value(tunnelIpv6);

    ProviderEmulator emulator(options);
    QString error;
    if (!emulator.start(error)) {
        std::fprintf(stderr, "provider-emulator: %s\n", qPrintable(error));
        return 1;
    }
    // Connecting after start() loses no signal, since the timer cannot fire before the event loop
    // runs.
    QObject::connect(&emulator, &ProviderEmulator::idleTimedOut, &app, [] {
        std::fprintf(stdout, "provider-emulator: idle time-out, exiting\n");
        std::fflush(stdout);
        // Makes exec() below return 0, so main ends normally and the emulator is destroyed before
        // the application object.
        QCoreApplication::exit(0);
    });
    // Tests read this line to learn the port.
    std::fprintf(stdout, "provider-emulator: listening on 127.0.0.1 and ::1 port %u\n",
                 unsigned(emulator.port()));
    // Output to a pipe is buffered; without the flush a waiting test would not see the port while
    // the emulator runs.
    std::fflush(stdout);
    return app.exec();
}
