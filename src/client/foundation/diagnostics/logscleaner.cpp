// Asks the daemon to clean the folder of the client logs.
#include "foundation/diagnostics/logscleaner.h"

#include "foundation/diagnostics/debug.h"
#include "foundation/ipc/daemonproxybase.h"
#include "foundation/ipc/remoteprocess.h"

#include <QDebug>
#include <QFileInfo>

namespace Qarnet {
namespace Qarn {

LogsCleaner::LogsCleaner(Utils::DaemonProxyBase* daemonProxy, QObject* parent)
    : QObject(parent), m_daemonProxy(daemonProxy)
{
}

LogsCleaner::~LogsCleaner()
{
    delete m_cleanerProcess;
}

void LogsCleaner::clean()
{
    const QString clientLog = Debug::getPathToClientLog();
    // The daemon cleans as root whatever folder it is named: with no client log there is no
    // folder to name (an empty path would stand for the daemon's working folder).
    if (clientLog.isEmpty()) {
        qWarning() << "LogsCleaner: the client log folder is unknown, nothing is cleaned";
        return;
    }
    const QString folder = QFileInfo(clientLog).absolutePath();
    // The daemon splits its command line at double quotes: one inside the path would change
    // which folder, and which arguments, it reads.
    if (folder.contains(QLatin1Char('"'))) {
        qWarning() << "LogsCleaner: the client log folder holds a double quote, nothing is cleaned:"
                   << folder;
        return;
    }

    delete m_cleanerProcess;
    m_cleanerProcess = new Utils::RemoteProcess(QStringLiteral("cleaner"), false, nullptr);
    Utils::RemoteProcess* process = m_cleanerProcess;
    if (m_daemonProxy) {
        connect(m_daemonProxy, &Utils::DaemonProxyBase::processOutput, process,
                &Utils::RemoteProcess::onProcessOutput, Qt::DirectConnection);
        connect(process, &Utils::RemoteProcess::executeCommand, m_daemonProxy,
                &Utils::DaemonProxyBase::sendCommand);
    }
    connect(
        process, &Utils::RemoteProcess::error, process,
        [](int code) { qWarning().nospace().noquote() << "LogsCleaner: Error: " << code; },
        Qt::DirectConnection);
    connect(
        process, &Utils::RemoteProcess::finished, process, [](int) { qDebug() << "Logs cleaning finished"; },
        Qt::DirectConnection);

    process->start(QStringLiteral("cleaner \"%1\"").arg(folder));
}

} // namespace Qarn
} // namespace Qarnet
