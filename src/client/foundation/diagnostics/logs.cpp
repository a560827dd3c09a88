// Packs the diagnostics (client logs, the daemon's logs, the installer log and an interface dump)
// into one zip archive and hands it on as base64 text for a support message.
#include "foundation/diagnostics/logs.h"

#include "foundation/diagnostics/debug.h"
#include "foundation/diagnostics/ziparchive.h"
#include "qarn/buildconfig.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cerrno>
#include <cstdlib>
#include <initializer_list>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet {

namespace {

// A folder of the user's own in the shared temporary folder: made with mode 0700, and taken
// only when it is a real folder owned by this user that no one else can enter. When another
// user holds that name, a fresh folder of a unique name serves instead.
QString privateTempFolder()
{
    const QString base = QDir::tempPath();
    const QString path = QStringLiteral("%1/qarn-logs-%2").arg(base).arg(::getuid());
    const QByteArray native = QFile::encodeName(path);
    struct stat status
    {
    };
    if ((::mkdir(native.constData(), 0700) == 0 || errno == EEXIST) &&
        ::lstat(native.constData(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::getuid() &&
        ((status.st_mode & 0077) == 0 || ::chmod(native.constData(), 0700) == 0))
        return path;

    QByteArray unique = native + "-XXXXXX";
    if (!::mkdtemp(unique.data()))
        return QString();
    return QFile::decodeName(unique);
}

// The first of the places a program is installed in that holds it; else the first place.
QString firstProgram(std::initializer_list<const char*> paths)
{
    for (const char* path : paths) {
        if (QFileInfo(QString::fromLatin1(path)).isExecutable())
            return QString::fromLatin1(path);
    }
    return QString::fromLatin1(*paths.begin());
}

bool isProgram(const QString& path)
{
    const QFileInfo info(path);
    return info.isAbsolute() && info.isFile() && info.isExecutable();
}

} // namespace

Logs::Places Logs::defaultPlaces()
{
    return Places{QString(),
                  QStringLiteral(QARN_DEFAULT_LOG_DIR),
                  QStringLiteral("%1/%2").arg(QStringLiteral(QARN_DEFAULT_INSTALL_DIR),
                                              QLatin1String(kInstallationLogName)),
                  firstProgram({"/sbin/ifconfig", "/usr/sbin/ifconfig"}),
                  10000,
                  firstProgram({"/bin/ip", "/usr/bin/ip", "/sbin/ip", "/usr/sbin/ip"})};
}

Logs::Logs(QObject* parent) : Logs(defaultPlaces(), parent) {}

Logs::Logs(const Places& places, QObject* parent) : QObject(parent), m_places(places) {}

QString Logs::clientLogsDir() const
{
    return m_places.clientLogsDir.isEmpty() ? Debug::getPathToLogsDir() : m_places.clientLogsDir;
}

QString Logs::daemonLogsDir() const
{
    return m_places.daemonLogsDir;
}

QString Logs::installationLogPath() const
{
    return m_places.installationLog;
}

QString Logs::zipPath() const
{
    const QString folder = privateTempFolder();
    if (folder.isEmpty())
        return QString();
    return QStringLiteral("%1/qarnlogs-%2.zip")
        .arg(folder, QDateTime::currentDateTime().toString(Debug::dateTimeFormatString()));
}

bool Logs::runInterfaceTool(const QString& program, const QStringList& arguments, const QString& path,
                            QIODevice::OpenMode mode) const
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    tool.setStandardOutputFile(path, mode);
    tool.start(program, arguments);
    const bool ended = tool.waitForStarted(m_places.interfaceToolTimeoutMs) &&
                       tool.waitForFinished(m_places.interfaceToolTimeoutMs);
    if (!ended && tool.state() != QProcess::NotRunning) {
        // A hung tool must not hold the GUI: it is ended after the time-out.
        tool.kill();
        tool.waitForFinished(1000);
    }
    return ended && tool.exitStatus() == QProcess::NormalExit;
}

void Logs::collectNetifInfo() const
{
    const QString folder = clientLogsDir();
    if (folder.isEmpty()) {
        qDebug().noquote() << "Cannot collect information about Network Interfaces";
        return;
    }
    const QString path = QDir(folder).filePath(QLatin1String(kInterfaceDumpName));
    bool collected = false;
    if (isProgram(m_places.interfaceTool)) {
        collected = runInterfaceTool(m_places.interfaceTool, QStringList(), path, QIODevice::Truncate);
    } else if (isProgram(m_places.ipTool)) {
        collected = runInterfaceTool(m_places.ipTool, {QStringLiteral("address"), QStringLiteral("show")},
                                     path, QIODevice::Truncate) &&
                    runInterfaceTool(m_places.ipTool, {QStringLiteral("route"), QStringLiteral("show")}, path,
                                     QIODevice::Append);
    }
    if (!collected)
        qDebug().noquote() << "Cannot collect information about Network Interfaces";
}

bool Logs::collectLogs(QString& archive)
{
    const QStringList inputs{clientLogsDir(), daemonLogsDir(), installationLogPath()};
    const QString path = zipPath();
    ZipArchive zip;
    if (path.isEmpty() ||
        !zip.compress(inputs, path, QLatin1String(kArchiveComment), kFilesPerFolder, kLargestFile)) {
        qDebug().noquote() << "Logs: Cannot create ZIP archive!";
        return false;
    }
    const QByteArray& bytes = zip.data();
    archive = QString::fromLatin1(bytes.toBase64());
    qDebug().noquote() << QStringLiteral("Logs: Created ZIP with size: %1, base64 size: %2")
                              .arg(bytes.size())
                              .arg(archive.size());
    return true;
}

} // namespace Qarnet
