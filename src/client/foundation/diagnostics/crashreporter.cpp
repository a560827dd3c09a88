// Start and stop of the crash reporter over the platform's fatal-signal handlers.
#include "foundation/diagnostics/crashreporter.h"

#include "foundation/diagnostics/linux/crashhandlerlinux.h"
#include "foundation/diagnostics/linux/machineid.h"
#include "qarn/buildconfig.h"

#include <QByteArray>

#include <cstdio>

namespace Qarnet {

namespace {
// Starts and stops in-process crash reporting by filling the options for CrashHandlerLinux and,
// once its handlers are in place, adding the machine id to later reports.
const char* const kEnvironment = "development";
}

bool startSentry(const char* databasePath, const char* handlerPath, const char* dsn)
{
    Utils::CrashHandlerLinux::Options options;
    options.release = QByteArray(QARN_RELEASE);
    options.environment = QByteArray(kEnvironment);
    // A null path becomes an empty one, which install() refuses, so the start returns false.
    options.databasePath = QByteArray(databasePath ? databasePath : "");
    Q_UNUSED(handlerPath);
    Q_UNUSED(dsn);

    if (!Utils::CrashHandlerLinux::install(options))
        return false;

    const QByteArray machineId = Utils::MachineId::applicationSpecificId().toLatin1();
    std::printf("MachineGUID = %s \n", machineId.constData());
    std::fflush(stdout);
    // Must follow install(), which empties the header line that holds the user id.
    Utils::CrashHandlerLinux::setUserId(machineId);
    return true;
}

void stopSentry()
{
    Utils::CrashHandlerLinux::uninstall();
}

} // namespace Qarnet
