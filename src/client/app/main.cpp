// The GUI program: crash reporter, single instance, logging, translation, command line, then
// either the clean mode or the daemon link and the event loop.
#include "app/application.h"
#include "app/runguard.h"
#include "app/versionreport.h"
#include "foundation/diagnostics/crashreporter.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/network/networkanalyzer.h"
#include "foundation/utils.h"
#include "qarn/buildconfig.h"

#include <QByteArray>
#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSettings>
#include <QSysInfo>
#include <QTranslator>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

// Tries three sources in turn, each only when the one before loaded nothing: the marker file, the
// system's locale, then English. The translator is installed by pointer, so the caller has to keep
// it alive for as long as texts are looked up.
void installTranslation(QTranslator& translator)
{
    const QString markerPath = Qarnet::Utils::GetAppDataLocation() + QStringLiteral("/lang");
    qDebug().noquote() << "Forced lang file location: " + markerPath;

    bool loaded = false;
    QFile marker(markerPath);
    if (marker.open(QIODevice::ReadOnly | QIODevice::Text)) {
        // Only the first two bytes count, so a marker holding "de" and a line break still passes
        // just "de".
        const QString forced = Qarnet::Application::forcedTranslationFile(marker.read(2));
        if (!forced.isEmpty()) {
            qDebug().noquote() << QStringLiteral("Forced locale %1.").arg(forced);
            loaded = translator.load(forced, QStringLiteral(":/translations"));
        }
    }
    if (!loaded) {
        // An empty name leaves the search to QTranslator, which tries names made of "project", "_"
        // and the locale's languages, such as project_de for a German system.
        const QString byLocale = Qarnet::Application::localeTranslationFile(QLocale::system());
        loaded = byLocale.isEmpty() ? translator.load(QLocale::system(), QStringLiteral("project"),
                                                      QStringLiteral("_"), QStringLiteral(":/translations"))
                                    : translator.load(byLocale, QStringLiteral(":/translations"));
    }
    if (!loaded) {
        qDebug().noquote() << QStringLiteral("Used default locale %1.").arg(QStringLiteral("project_en.qm"));
        loaded = translator.load(QStringLiteral("project_en.qm"), QStringLiteral(":/translations"));
    }
    if (loaded)
        QCoreApplication::installTranslator(&translator);
}

// QSettings() derives its file name from the application's name, so this has to run after
// setApplicationName or the reported path would be another one.
void writeStartupReport()
{
    const QVariantMap platform{{QStringLiteral("platform"), QSysInfo::productType()},
                               {QStringLiteral("version"), QSysInfo::productVersion()},
                               {QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture()}};
    const QStringList lines =
        Qarnet::VersionReport::lines(QCoreApplication::applicationVersion(), QSettings().fileName(), platform,
                                     Qarnet::VersionReport::processorInfo());
    for (const QString& line : lines)
        qDebug().noquote() << line;
}

// Read before the application object exists, to refuse a clean beside a running instance.
bool asksForClean(int argc, char** argv)
{
    // Starts at 1 to skip the program's own name. "--" ends the options, so "-- --clean" gives
    // false while "--clean --" gives true.
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument == "--")
            break;
        if (argument == "-c" || argument == "--clean" || argument == "-clean")
            return true;
    }
    return false;
}

} // namespace

// The order of the steps carries meaning. The crash reporter starts first so that the rest of the
// start-up is covered, the graphics settings come before the application object because Qt reads
// them when it builds its windows, and the instance check comes before anything that would talk to
// the daemon.
int main(int argc, char** argv)
{
    // Before any application name: the user's own data folder.
    const QByteArray database =
        (Qarnet::Utils::GetAppDataLocation() + QStringLiteral("/QARN/coredumps")).toUtf8();
    const QByteArray program(argv[0]);
    // The handler is looked for beside the program: "/opt/app/gui" gives
    // "/opt/app/crashpad_handler".
    const int slash = program.lastIndexOf('/');
    const QByteArray handler = (slash >= 0 ? program.left(slash) : QByteArray()) + "/crashpad_handler";
    qDebug().noquote() << ">>> : " + QString::fromUtf8(database);
    qDebug().noquote() << ">>> : " + QString::fromUtf8(handler);
    qDebug().noquote() << ">>> : ";
    Qarnet::startSentry(database.constData(), handler.constData(), "");

    // A backend chosen in the environment wins; OpenGL is fixed only without one. The choice has
    // to be made before the first Quick window exists.
    if (qEnvironmentVariableIsEmpty("QT_QUICK_BACKEND"))
        QQuickWindow::setGraphicsApi(QSGRendererInterface::OpenGL);
    QGuiApplication::setHighDpiScaleFactorRoundingPolicy(Qt::HighDpiScaleFactorRoundingPolicy::PassThrough);
    qputenv("QT_BEARER_POLL_TIMEOUT", "-1");

    Qarnet::RunGuard guard;
    if (guard.otherQARNProcessIsRunning()) {
        // A second link would take the daemon's replies from the running GUI.
        if (asksForClean(argc, argv)) {
            std::fprintf(stderr, "Clean failed: another QARN is running\n");
            return 1;
        }
        guard.sendSignalToOtherInstance();
        return 0;
    }

    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    auto app = std::make_unique<Qarnet::Application>(argc, argv);

    if (!Qarnet::Debug::init()) {
        qCritical() << "Main: Initialization of debug subsystem failed";
        app.reset();
        return 1;
    }
    writeStartupReport();

    QTranslator translator;
    installTranslation(translator);

    QString error;
    if (!app->parseCommandLine(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    // Clean mode never enters the event loop. An empty string from clean() means success and exit
    // code 0; other text is the reason, printed with exit code 1.
    if (app->options().clean) {
        const QString failure = app->clean();
        app.reset();
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "Clean failed: %s\n", qPrintable(failure));
            return 1;
        }
        return 0;
    }

    // Read by the reachability notifier when the components are made; lives to the end.
    auto* analyzer = new NetworkAnalyzer();
    networkAnalyzerPtr = analyzer;

    app->start();
    const int status = app->exec();
    // Stopped by hand because _exit runs neither static destructors nor exit handlers that could
    // do it later.
    Qarnet::stopSentry();
    // The objects are left to the process's end: their teardown has nothing left to do.
    std::fflush(stdout);
    // _exit does not flush the C streams either, so buffered output would be lost without these
    // two calls.
    std::fflush(stderr);
    ::_exit(status);
}
