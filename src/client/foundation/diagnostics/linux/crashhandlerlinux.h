// Fatal-signal handlers that write a crash report with a backtrace into the report folder and
// then let the signal end the process as it would have.
#pragma once

#include <QByteArray>

namespace Qarnet {
namespace Utils {

class CrashHandlerLinux
{
public:
    struct Options
    {
        QByteArray release;
        QByteArray environment;
        QByteArray databasePath;
    };

    // Makes the report folder (owner-only) and installs the handlers; false when the folder
    // cannot be made or the handlers cannot be installed.
    static bool install(const Options& options);
    // The id written into every later report.
    static void setUserId(const QByteArray& userId);
    // Restores the handlers that were there before install; safe to call again.
    static void uninstall();
};

} // namespace Utils
} // namespace Qarnet
