// Where the updater looks and what it starts: the build's values, or others that tests inject.
#pragma once

#include <QString>

namespace Qarnet {

struct UpdaterConfig
{
    QString updateBase;      // https base of the update repositories
    QString publicKey;       // the update-signing key handed to the maintenance tool (hex DER)
    QString maintenanceTool; // absolute path of the maintenance tool
    QString componentsFile;  // the installed release's component file
    QString extraCaFile;     // a CA trusted besides the system's; empty for none

    // The build's base, key and tool (fixed at build time, never read from settings), and the
    // component file beside the running program.
    static UpdaterConfig fromBuild();
};

} // namespace Qarnet
