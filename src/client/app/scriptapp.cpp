/*
 * Collects the operating system's facts once, at construction, so the two values QML reads stay
 * constant; openLogsFolder() asks the desktop to open the folder that Debug names.
 */
#include "app/scriptapp.h"

#include "foundation/diagnostics/debug.h"
#include "qarn/buildconfig.h"

#include <QDebug>
#include <QDesktopServices>
#include <QSysInfo>
#include <QUrl>

namespace Qarnet {

ScriptApp::ScriptApp(QObject* parent) : QObject(parent)
{
    // VersionReport::lines() looks up these same three key names, so a renamed key would leave a
    // blank there.
    m_platform.insert(QStringLiteral("platform"), QSysInfo::productType());
    m_platform.insert(QStringLiteral("version"), QSysInfo::productVersion());
    m_platform.insert(QStringLiteral("architecture"), QSysInfo::currentCpuArchitecture());
}

QString ScriptApp::getVersion() const
{
    return QStringLiteral(QARN_RELEASE);
}

void ScriptApp::openLogsFolder()
{
    const QString path = Debug::getPathToLogsDir();
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path))) {
        qWarning() << "ScriptApp: can't open path" << path;
    }
    qDebug() << "ScriptApp: Open logs folder with path:" << path;
}

} // namespace Qarnet
