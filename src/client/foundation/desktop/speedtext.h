// The rate texts of the badge: kilobits per second as "7.0 Kb", "0.98 Mb", "1.00 Gb".
#pragma once

#include <QString>

class SpeedText
{
public:
    // The rate (kilobits per second) in the current locale, with the three unit words.
    static QString stringForSpeed(double kilobits, const QString& kb, const QString& mb, const QString& gb);
    static QString stringForSpeedAbbrev(double kilobits); // "Kb", "Mb", "Gb"
    static QString stringForSpeed(double kilobits);       // "Kb/s", "Mb/s", "Gb/s"
    // Bytes per second to kilobits per second, the remainder dropped.
    static double kilobitsPerSecond(unsigned int bytesPerSecond);
};
