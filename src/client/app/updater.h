// The update check against the provider's update repository, and the hand-over of an accepted
// update to the installer's maintenance tool.
#pragma once

#include "app/updaterconfig.h"

#include <QObject>
#include <QString>

namespace Qarnet {

class Updater : public QObject
{
    Q_OBJECT

public:
    explicit Updater(QObject* parent = nullptr);
    explicit Updater(const UpdaterConfig& config, QObject* parent = nullptr);

    // One check; the answer comes later through fireVersion.
    void checkForUpdates(bool beta, bool arm64);
    // Starts the maintenance tool detached and returns at once.
    void updateApp(bool beta, bool arm64);

    QString updateServer(bool beta, bool arm64) const;
    QString currentVersion() const;
    QString pathToMaintenanceTool() const { return m_config.maintenanceTool; }

    static QString parseVersion(const QString& text);
    static bool needUpdate(const QString& current, const QString& offered);
    static void parseVer(int& major, int& minor, int& patch, int& build, const QString& text);

signals:
    void fireVersion(QString verText);

private:
    bool baseIsHttps() const;

    UpdaterConfig m_config;
};

} // namespace Qarnet
