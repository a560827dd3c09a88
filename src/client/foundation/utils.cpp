// Small helpers the whole GUI shares.
#include "foundation/utils.h"

#include <QAbstractSocket>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <array>
#include <memory>

namespace Qarnet {
namespace Utils {

namespace {

// Turns booleans into words, tests and expands IP addresses, and copies bundled files to temporary
// ones. The text versions of the address tests share one parser that turns unreadable text into a
// null address, which both tests reject. No function keeps state between calls.
struct WordPair
{
    const char* falseWord;
    const char* trueWord;
};

// Indexed by B2SWORDING; read-only after static initialisation.
const std::array<WordPair, 6> kWordings = {{
    {"false", "true"},
    {"disabled", "enabled"},
    {"inactivated", "activated"},
    {"failed", "successful"},
    {"closed", "open"},
    {"offline", "online"},
}};

QHostAddress parseAddress(const QString& text)
{
    QHostAddress address;
    if (!address.setAddress(text))
        return QHostAddress();
    return address;
}

} // namespace

QString BoolToString(bool value)
{
    return BoolToString(value, FALSE_TRUE);
}

QString BoolToString(bool value, B2SWORDING wording)
{
    const auto index = static_cast<size_t>(wording);
    // A value cast from outside the enum, such as 6, falls back to the false/true pair instead of
    // reading past the table.
    const WordPair& pair = index < kWordings.size() ? kWordings[index] : kWordings[FALSE_TRUE];
    return QString::fromLatin1(value ? pair.trueWord : pair.falseWord);
}

bool isIPv4(const QString& text)
{
    return isIPv4(parseAddress(text));
}

bool isIPv4(const QHostAddress& address)
{
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv4Protocol;
}

bool isIPv6(const QString& text)
{
    return isIPv6(parseAddress(text));
}

bool isIPv6(const QHostAddress& address)
{
    return !address.isNull() && address.protocol() == QAbstractSocket::IPv6Protocol;
}

QString ExpandIPv6Address(const QString& address)
{
    const QHostAddress parsed = parseAddress(address);
    Q_IPV6ADDR bytes{};
    // Text that did not parse leaves the bytes at zero, so the result has the same length and
    // shape as for a valid address.
    if (!parsed.isNull())
        bytes = parsed.toIPv6Address();

    QString result;
    // 16 bytes give 32 digits, and the eight groups need 7 colons: 39 characters.
    result.reserve(39);
    for (int i = 0; i < 16; ++i) {
        result += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0'));
        // A colon follows bytes 1, 3 and so on up to 13; byte 15 ends the text without one.
        if (i % 2 == 1 && i != 15)
            result += QLatin1Char(':');
    }
    return result;
}

QString GetAppDataLocation()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QTemporaryFile* createTempFile(const char* source)
{
    const QString sourcePath = QString::fromUtf8(source);
    QFile input(sourcePath);
    if (!input.open(QIODevice::ReadOnly)) {
        qWarning() << "Utils: Can't read temporary file:" << sourcePath;
        return nullptr;
    }

    // Only bundled files are copied; a file already on disk needs no copy.
    const bool native = QFileInfo(sourcePath).isNativePath();
    std::unique_ptr<QTemporaryFile> copy;
    if (!native) {
        copy = std::make_unique<QTemporaryFile>(QDir::tempPath() + QStringLiteral("/qarn.XXXXXX"));
        copy->setAutoRemove(true);
        // Access is narrowed to the owner before the first byte is written.
        bool ok = copy->open() && copy->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        const QByteArray data = ok ? input.readAll() : QByteArray();
        // A short copy would hand a truncated template on, so every byte must land.
        ok = ok && input.error() == QFileDevice::NoError && copy->write(data) == data.size() &&
             copy->flush() && copy->seek(0);
        // Destroying the object also removes the partly written file, since auto-remove is on.
        if (!ok)
            copy.reset();
    }
    // A source already on disk arrives here without a copy too, so null does not by itself mean
    // that reading or writing failed.
    if (!copy) {
        qWarning() << "Utils: Temporary file wasn't created. Source:" << sourcePath;
        return nullptr;
    }
    return copy.release();
}

} // namespace Utils
} // namespace Qarnet
