// The client log: one file per run under the application-data folder, fed by the Qt message
// handler, with banner entries and the path questions the other parts ask.
#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <QtGlobal>

namespace Qarnet {

void debugMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);

class Debug
{
public:
    static bool init();
    static void reOpenLog();
    static void richLogMessage(const QString& text);

    static QString dateTimeFormatString();
    static QString getPathToClientLog();
    static QString getPathToQarnLog();
    static QString getPathToLogsDir();
    static bool fixQarnLogPermissions();

    static const char* const kClientLogSuffix;
    static const char* const kQarnLogSuffix;
    static const char* const kLogsDirName;
    static const char* const kReloadMessage;
    static constexpr int kKeptFilesPerKind = 30;
    static constexpr int kMaxReopenings = 1000;

private:
    friend void debugMessageHandler(QtMsgType, const QMessageLogContext&, const QString&);

    static bool _initLocked(QStringList& deferredWarnings);
    static bool _fixQarnLogPermissions(QStringList& warnings);
    static QString _pathInLogsDir(const QString& name, QString* warning, bool withColon);
    static void _writeLocked(QtMsgType type, const QString& text);

    static QFile m_clientLog;
    static QTextStream m_clientLogTextStream;
    static QString m_clientLogName;
    static QString m_qarnLogName;
    static QMutex m_mutex;
    static int m_reopenCounter;
};

} // namespace Qarnet
