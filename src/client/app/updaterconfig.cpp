/*
 * Fills the updater's settings from the build's constants, except for the component file, whose
 * path is worked out at run time.
 */
#include "app/updaterconfig.h"

#include "qarn/buildconfig.h"

#include <QCoreApplication>

namespace Qarnet {

UpdaterConfig UpdaterConfig::fromBuild()
{
    UpdaterConfig config;
    config.updateBase = QStringLiteral(QARN_UPDATE_BASE);
    config.publicKey = QStringLiteral(QARN_UPDATE_PUBLIC_KEY);
    config.maintenanceTool = QStringLiteral(QARN_MAINTENANCE_TOOL);
    // applicationDirPath() needs the application object to exist already.
    config.componentsFile = QCoreApplication::applicationDirPath() + QStringLiteral("/components.xml");
    config.extraCaFile = QStringLiteral(QARN_EXTRA_CA_FILE);
    return config;
}

} // namespace Qarnet
