/*
 * Assembles the start-up report as a list of texts and finds the processor's name in the kernel's
 * cpuinfo text. The two halves meet only in the caller, which passes the name to lines(). Nothing
 * is logged or stored here.
 */
#include "app/versionreport.h"

#include "app/extversion.h"
#include "qarn/buildconfig.h"

#include <QDebug>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>

namespace Qarnet {

namespace {

// A label and a text as the debug stream writes them: a blank between, the text in quotes.
QString labelled(const char* label, const QString& value)
{
    QString line;
    // The stream is a temporary, so its text is complete in `line` once this statement ends.
    // nospace() leaves the blank written here as the only one: "A:" and x give A: "x".
    QDebug(&line).nospace() << label << ' ' << value;
    return line;
}

// cpuinfo is small; a larger file is no cpuinfo.
constexpr qint64 kLargestCpuinfo = 4 * 1024 * 1024;

} // namespace

QStringList VersionReport::lines(const QString& appVersion, const QString& settingsFile,
                                 const QVariantMap& platform, const QString& processor)
{
    // A key missing from the platform map yields an empty text, so the line is still written.
    return {
        labelled("{Application} Version:", appVersion),
        labelled("{Application} Branch:", QStringLiteral(QARN_GIT_BRANCH)),
        labelled("{Application} Revision:", QStringLiteral(QARN_GIT_REVISION)),
        labelled("{Application} Settings local storage:", settingsFile),
        QStringLiteral("{Application} Running on ") + platform.value(QStringLiteral("platform")).toString() +
            QLatin1Char(' ') + platform.value(QStringLiteral("version")).toString() + QStringLiteral(" (") +
            platform.value(QStringLiteral("architecture")).toString() + QLatin1Char(')'),
        QStringLiteral("{Application} Compiled with ") + Utils::ExtVersion::info(),
        QStringLiteral("{Application} Current locale: ") + QLocale::system().name(),
        labelled("{Application} Processor used is", processor),
    };
}

QString VersionReport::processorInfo(const QString& cpuinfoPath)
{
    QFile file(cpuinfoPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return QString();
    }
    // Files under /proc report no size: read to the end, up to a bound.
    return processorFromCpuinfo(QString::fromUtf8(file.read(kLargestCpuinfo)));
}

QString VersionReport::processorFromCpuinfo(const QString& text)
{
    static const QRegularExpression lineEnds(QStringLiteral("[\r\n]"));
    const QStringList lines = text.split(lineEnds, Qt::SkipEmptyParts);
    for (const QString& raw : lines) {
        // Turns the tab before the colon into a blank and shortens runs of blanks, so "model
        // name\t: Foo  CPU" becomes "model name : Foo CPU" and yields "Foo CPU".
        const QString line = raw.simplified();
        if (!line.startsWith(QLatin1String("model name"))) {
            continue;
        }
        const QStringList pieces = line.split(QLatin1Char(':'), Qt::SkipEmptyParts);
        // A value with a colon of its own gives three pieces and an empty value gives one; such
        // lines are passed over and the search goes on. The exact comparison also rejects longer
        // names that merely begin with "model name".
        if (pieces.size() == 2 && pieces.at(0).trimmed() == QLatin1String("model name")) {
            return pieces.at(1).simplified();
        }
    }
    return QString();
}

} // namespace Qarnet
