// Packs the diagnostics (client logs, the daemon's logs, the installer log and an interface dump)
// into one zip archive and hands it on as base64 text for a support message.
#pragma once

#include <QIODevice>
#include <QObject>
#include <QString>

namespace Qarnet {

class Logs : public QObject
{
    Q_OBJECT
public:
    // Where the diagnostics come from; tests point them at fixtures.
    struct Places
    {
        QString clientLogsDir; // empty: the client log folder of the run
        QString daemonLogsDir;
        QString installationLog;
        QString interfaceTool; // ifconfig, run by absolute path, without a shell
        int interfaceToolTimeoutMs;
        // iproute2's ip, for "address show" and "route show" where interfaceTool is missing (most
        // desktops lack net-tools); the same time-out for each run.
        QString ipTool;
    };
    static Places defaultPlaces();

    static constexpr const char* kArchiveComment = "QARN logs";
    static constexpr int kFilesPerFolder = 10;
    static constexpr qint64 kLargestFile = 5242880;
    static constexpr const char* kInterfaceDumpName = "netif.txt";
    static constexpr const char* kInstallationLogName = "InstallationLog.txt";

    explicit Logs(QObject* parent = nullptr);
    Logs(const Places& places, QObject* parent);

    void collectNetifInfo() const;
    bool collectLogs(QString& archive);

    // A new archive path: the archive name inside a folder of the temporary folder that only
    // this user can enter; empty when no such folder can be made.
    QString zipPath() const;
    QString daemonLogsDir() const;
    QString installationLogPath() const;

private:
    QString clientLogsDir() const;
    bool runInterfaceTool(const QString& program, const QStringList& arguments, const QString& path,
                          QIODevice::OpenMode mode) const;

    Places m_places;
};

} // namespace Qarnet
