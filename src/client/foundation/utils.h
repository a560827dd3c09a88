// Small helpers the whole GUI shares: boolean wording for log lines, address tests and
// expansion, the application-data folder and temporary copies of bundled files.
#pragma once

#include <QHostAddress>
#include <QString>

class QTemporaryFile;

namespace Qarnet {
namespace Utils {

// Which pair of words BoolToString uses; the word for false comes first.
enum B2SWORDING
{
    FALSE_TRUE = 0,
    DISABLED_ENABLED = 1,
    INACTIVATED_ACTIVATED = 2,
    FAILED_SUCCESSFUL = 3,
    CLOSED_OPEN = 4,
    OFFLINE_ONLINE = 5,
};

QString BoolToString(bool value);
QString BoolToString(bool value, B2SWORDING wording);

bool isIPv4(const QString& text);
bool isIPv4(const QHostAddress& address);
bool isIPv6(const QString& text);
bool isIPv6(const QHostAddress& address);

// Eight groups of four lower-case hex digits; IPv4 gives its IPv4-mapped form, junk gives all zeros.
QString ExpandIPv6Address(const QString& address);

// The writable application-data folder; not created here.
QString GetAppDataLocation();

// A temporary owner-only copy of a bundled (non-native) file, open read-write at its start and
// removed from disk when the object is destroyed. The caller owns it; null on failure.
QTemporaryFile* createTempFile(const char* source);

} // namespace Utils
} // namespace Qarnet
