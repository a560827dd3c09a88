// The rate texts of the badge: kilobits per second as "7.0 Kb", "0.98 Mb", "1.00 Gb".
#include "foundation/desktop/speedtext.h"

#include <QCoreApplication>
#include <QLocale>

// Turns byte rates into short localized texts, choosing unit and decimals by size. Units change
// near 1000 although the divisor is 1024, so 1000 kilobits already reads 0.98 in the megabit unit.
QString SpeedText::stringForSpeed(double kilobits, const QString& kb, const QString& mb, const QString& gb)
{
    const QLocale locale;
    if (kilobits <= 999.95)
        return QStringLiteral("%1 %2").arg(locale.toString(kilobits, 'f', 1), kb);
    const double megabits = kilobits / 1024.0;
    if (megabits <= 99.995)
        return QStringLiteral("%1 %2").arg(locale.toString(megabits, 'f', 2), mb);
    // From about 100 megabits one decimal is enough: 150000 kilobits are 146.48 megabits, shown as
    // 146.5.
    if (megabits <= 999.95)
        return QStringLiteral("%1 %2").arg(locale.toString(megabits, 'f', 1), mb);
    return QStringLiteral("%1 %2").arg(locale.toString(megabits / 1024.0, 'f', 2), gb);
}

QString SpeedText::stringForSpeedAbbrev(double kilobits)
{
    return stringForSpeed(kilobits, QStringLiteral("Kb"), QStringLiteral("Mb"), QStringLiteral("Gb"));
}

QString SpeedText::stringForSpeed(double kilobits)
{
    return stringForSpeed(kilobits, QCoreApplication::translate("SpeedText", "Kb/s"),
                          QCoreApplication::translate("SpeedText", "Mb/s"),
                          QCoreApplication::translate("SpeedText", "Gb/s"));
}

double SpeedText::kilobitsPerSecond(unsigned int bytesPerSecond)
{
    // Widened first, since eight times a large 32-bit rate would wrap. The division is an integer
    // one: 1000 bytes give 8000 / 1024 = 7.
    return static_cast<double>(static_cast<quint64>(bytesPerSecond) * 8 / 1024);
}
