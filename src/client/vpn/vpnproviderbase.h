// The second base of the two configuration writers: the log mapping the engine calls for every
// management line, the settings the writers read and the log path of the last tunnel start.
#pragma once

#include <QString>

namespace Qarnet {
namespace Qarn {

class Settings;

class VpnProviderBase
{
public:
    explicit VpnProviderBase(Settings& settings);
    virtual ~VpnProviderBase();

    // The monitor word for one management line, or an empty text. inStatistics belongs to the
    // caller and carries the writer's parsing state from line to line.
    virtual QString processLog(const QString& line, bool& inStatistics) = 0;

    Settings& settings;
    // The log-file argument of the tunnel start, filled when a configuration is written.
    QString logPath;
};

} // namespace Qarn
} // namespace Qarnet
