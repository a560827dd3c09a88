// A stable identifier of this machine for this application, derived from /etc/machine-id.
#include "foundation/diagnostics/linux/machineid.h"

#include <QCryptographicHash>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QUuid>

#include <cctype>

namespace Qarnet {
namespace Utils {

namespace {

// Fixed for this application so its id stays the same across releases and differs from
// any other program's hash of the same machine id.
const char kApplicationKey[] = "6f3c1d2a-8b47-4e59-a1d0-5c2e9b7f4a13";

} // namespace

QString MachineId::fromMachineIdText(const QByteArray& text)
{
    const QByteArray hex = text.trimmed();
    if (hex.size() != 32)
        return QString();
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return QString();
    const QByteArray machine = QByteArray::fromHex(hex);
    const QByteArray application = QUuid::fromString(QLatin1String(kApplicationKey)).toRfc4122();

    // The machine id keys an HMAC over the application's own id; the first 16 bytes become a
    // version-4 style UUID.
    QByteArray digest =
        QMessageAuthenticationCode::hash(application, machine, QCryptographicHash::Sha256).left(16);
    digest[6] = char((digest[6] & 0x0f) | 0x40);
    digest[8] = char((digest[8] & 0x3f) | 0x80);
    return QUuid::fromRfc4122(digest).toString(QUuid::WithoutBraces).toUpper();
}

QString MachineId::applicationSpecificId()
{
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly)) {
            const QString id = fromMachineIdText(file.read(64));
            if (!id.isEmpty())
                return id;
        }
    }
    return QString();
}

} // namespace Utils
} // namespace Qarnet
