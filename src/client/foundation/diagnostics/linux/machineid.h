// A stable identifier of this machine for this application, derived from /etc/machine-id so that
// the raw id (which other programs use as a key) never leaves the machine or reaches a report.
#pragma once

#include <QByteArray>
#include <QString>

namespace Qarnet {
namespace Utils {

class MachineId
{
public:
    // The application-specific id in UUID form, upper case; empty when no machine id can be read.
    static QString applicationSpecificId();
    // The same from the text of a machine-id file (32 hex digits); empty when it is not one.
    static QString fromMachineIdText(const QByteArray& text);
};

} // namespace Utils
} // namespace Qarnet
