// The client log: one file per run under the application-data folder, fed by the Qt message handler.
#include "foundation/diagnostics/debug.h"

#include "foundation/utils.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <cstdio>

namespace Qarnet {

const char* const Debug::kClientLogSuffix = "client.log";
const char* const Debug::kQarnLogSuffix = "qarn.log";
const char* const Debug::kLogsDirName = "logs";
const char* const Debug::kReloadMessage = "--- Reloading log file ---";

QFile Debug::m_clientLog;
QTextStream Debug::m_clientLogTextStream;
QString Debug::m_clientLogName;
QString Debug::m_qarnLogName;
QMutex Debug::m_mutex;
int Debug::m_reopenCounter = 0;

namespace {

const char* const kMessagePattern = "[%{time yyyy-MM-dd hh:mm:ss.zzz}] [%{type}] - [%{message}]";
const char* const kBannerRule = "----------------------------------------------------------------";

// The two names change under this lock only, so path questions from any thread read them whole
// without touching the log lock (which init holds while it asks for a path itself).
QMutex g_namesMutex;

// True while this thread holds the log lock. A message raised in that window (by Qt itself, or
// by our own code) must not enter the handler's lock again: it goes to standard error instead.
thread_local bool t_holdsLogLock = false;

class LogLock
{
public:
    explicit LogLock(QMutex& mutex) : m_locker(&mutex) { t_holdsLogLock = true; }
    ~LogLock() { t_holdsLogLock = false; }
    void unlock()
    {
        t_holdsLogLock = false;
        m_locker.unlock();
    }

private:
    QMutexLocker<QMutex> m_locker;
};

// The text the framework's debug stream makes of the parts (blanks between, strings quoted).
template <typename... Parts> QString debugText(const Parts&... parts)
{
    QString text;
    {
        QDebug stream(&text);
        (stream << ... << parts);
    }
    // The message logger drops the blank after the last part; a string-bound stream keeps it.
    if (text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

QString readName(const QString& name)
{
    QMutexLocker locker(&g_namesMutex);
    return name;
}

} // namespace

QString Debug::dateTimeFormatString()
{
    return QStringLiteral("yyyy-MM-dd--hh-mm-ss");
}

bool Debug::init()
{
    QStringList deferredWarnings;
    bool ok;
    {
        LogLock lock(m_mutex);
        ok = _initLocked(deferredWarnings);
    }
    // Reported only now: the handler may already be installed and takes the lock itself.
    for (const QString& warning : qAsConst(deferredWarnings))
        qWarning().noquote() << warning;
    return ok;
}

bool Debug::_initLocked(QStringList& deferredWarnings)
{
    const QString appData = Utils::GetAppDataLocation();
    QDir dir(appData);
    if (!dir.exists() && !dir.mkpath(QStringLiteral("."))) {
        deferredWarnings << debugText("Debug: init: log directory doesn't exist or mkpath command error:",
                                      appData);
        return false;
    }
    // The folder and the name "logs" are two parts of these warnings, as support reads them.
    const QString logsName = QString::fromLatin1(kLogsDirName);
    if (!dir.exists(logsName) && !dir.mkdir(logsName)) {
        deferredWarnings << debugText(
            "Debug: init: log directory doesn't exist or mkdir command error:", appData, logsName);
        return false;
    }
    if (!dir.cd(logsName)) {
        deferredWarnings << debugText("Debug: init: cd command error:", appData, logsName);
        return false;
    }

    // Keep the newest files of each kind; anything else in the folder is not ours to remove.
    int clientLogs = 0;
    int qarnLogs = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Time);
    for (const QFileInfo& file : files) {
        const QString suffix = file.completeSuffix();
        int* counter = nullptr;
        if (suffix == QLatin1String(kClientLogSuffix))
            counter = &clientLogs;
        else if (suffix == QLatin1String(kQarnLogSuffix))
            counter = &qarnLogs;
        if (!counter)
            continue;
        if (*counter >= kKeptFilesPerKind)
            QFile::remove(file.absoluteFilePath());
        ++*counter;
    }

    const QString stamp = QDateTime::currentDateTime().toString(dateTimeFormatString());
    {
        QMutexLocker names(&g_namesMutex);
        m_clientLogName = QStringLiteral("%1.%2").arg(stamp, QLatin1String(kClientLogSuffix));
        m_qarnLogName = QStringLiteral("%1.%2").arg(stamp, QLatin1String(kQarnLogSuffix));
    }

    qSetMessagePattern(QString::fromLatin1(kMessagePattern));

    // A second init (also within the same second) must rebind, not warn about an open file.
    m_clientLogTextStream.setDevice(nullptr);
    m_clientLogTextStream.resetStatus();
    if (m_clientLog.isOpen())
        m_clientLog.close();
    m_clientLog.setFileName(dir.filePath(m_clientLogName));
    if (!m_clientLog.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;

    m_clientLogTextStream.setDevice(&m_clientLog);
    m_clientLogTextStream.setEncoding(QStringConverter::Utf8);
    // A failed write leaves the stream's status failed for good; start every file clean.
    m_clientLogTextStream.resetStatus();
    qInstallMessageHandler(debugMessageHandler);

    if (!_fixQarnLogPermissions(deferredWarnings))
        deferredWarnings << debugText("Debug: permissions for qarn.log were not fixed");
    return true;
}

void Debug::reOpenLog()
{
    {
        LogLock lock(m_mutex);
        if (m_reopenCounter >= kMaxReopenings)
            return;
        ++m_reopenCounter;
        qInstallMessageHandler(nullptr);
        m_clientLogTextStream.setDevice(nullptr);
        m_clientLogTextStream.resetStatus();
        m_clientLog.close();
    }
    init();
}

void Debug::_writeLocked(QtMsgType type, const QString& text)
{
    m_clientLogTextStream << qFormatLogMessage(type, QMessageLogContext(), text) << '\n';
    m_clientLogTextStream.flush();
}

void Debug::richLogMessage(const QString& text)
{
    LogLock lock(m_mutex);
    QIODevice* device = m_clientLogTextStream.device();
    if (!device || !device->isOpen())
        return;
    const QString rule = QString::fromLatin1(kBannerRule);
    for (const QString& line : {rule, rule, rule, text, rule, rule, rule})
        _writeLocked(QtDebugMsg, line);
}

QString Debug::_pathInLogsDir(const QString& name, QString* warning, bool withColon)
{
    const QString appData = Utils::GetAppDataLocation();
    QDir dir(appData);
    const QString logsName = QString::fromLatin1(kLogsDirName);
    if (!dir.exists(logsName) || !dir.cd(logsName)) {
        *warning = withColon ? debugText("Debug: log directory doesn't exist or cd command error:", appData)
                             : debugText("Debug: log directory doesn't exist or cd command error", appData);
        return QString();
    }
    return name.isNull() ? dir.absolutePath() : dir.absolutePath() + QLatin1Char('/') + name;
}

namespace {
// A path question answered with its warning, when there is one, logged at once.
QString answered(const QString& path, const QString& warning)
{
    if (!warning.isEmpty())
        qWarning().noquote() << warning;
    return path;
}
} // namespace

QString Debug::getPathToClientLog()
{
    QString warning;
    const QString path = _pathInLogsDir(readName(m_clientLogName), &warning, true);
    return answered(path, warning);
}

QString Debug::getPathToQarnLog()
{
    QString warning;
    const QString path = _pathInLogsDir(readName(m_qarnLogName), &warning, true);
    return answered(path, warning);
}

QString Debug::getPathToLogsDir()
{
    QString warning;
    const QString path = _pathInLogsDir(QString(), &warning, false);
    return answered(path, warning);
}

bool Debug::fixQarnLogPermissions()
{
    QStringList warnings;
    const bool ok = _fixQarnLogPermissions(warnings);
    for (const QString& warning : qAsConst(warnings))
        qWarning().noquote() << warning;
    return ok;
}

bool Debug::_fixQarnLogPermissions(QStringList& warnings)
{
    QString warning;
    const QString path = _pathInLogsDir(readName(m_qarnLogName), &warning, true);
    if (!warning.isEmpty())
        warnings << warning;
    if (path.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite)) {
        warnings << debugText("Debug: openvpn log file was not opened", path, ", error", int(file.error()));
        return false;
    }
    file.close();
    return true;
}

void debugMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.startsWith(QLatin1String("QObject::startTimer: Timers cannot have negative intervals")) ||
        text.startsWith(QLatin1String("Tried to flush backingstore")))
        return;

    if (t_holdsLogLock) {
        // Raised while this thread holds the log lock: taking it again would deadlock.
        const QByteArray line = qFormatLogMessage(type, context, text).toLocal8Bit();
        std::fprintf(stderr, "%s\n", line.constData());
        return;
    }

    bool writeFailed;
    {
        LogLock lock(Debug::m_mutex);
        QIODevice* device = Debug::m_clientLogTextStream.device();
        if (!device || !device->isOpen())
            return;
        Debug::m_clientLogTextStream << qFormatLogMessage(type, context, text) << '\n';
        Debug::m_clientLogTextStream.flush();
        writeFailed = Debug::m_clientLogTextStream.status() == QTextStream::WriteFailed;
    }
    if (!writeFailed)
        return;

    // The message that failed is lost; the next file starts with a note that it was reopened.
    Debug::reOpenLog();
    LogLock lock(Debug::m_mutex);
    QIODevice* device = Debug::m_clientLogTextStream.device();
    if (device && device->isOpen())
        Debug::_writeLocked(QtWarningMsg, QString::fromLatin1(Debug::kReloadMessage));
}

} // namespace Qarnet
