// The start-up report's lines and the processor's name, for the application object to write.
#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace Qarnet {

class VersionReport
{
public:
    // The report in order: version, branch, revision, settings file, platform, libraries, locale,
    // processor. Text values are quoted as the debug stream quotes them; write each line unquoted.
    static QStringList lines(const QString& appVersion, const QString& settingsFile,
                             const QVariantMap& platform, const QString& processor);

    // The processor's name from the kernel's cpuinfo file; empty when it cannot be read or names none.
    static QString processorInfo(const QString& cpuinfoPath = QStringLiteral("/proc/cpuinfo"));
    // The value of the first "model name" line that splits into exactly a name and a value.
    static QString processorFromCpuinfo(const QString& text);
};

} // namespace Qarnet
