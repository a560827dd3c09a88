#include "app/extversion.h"

#include "qarn/buildconfig.h"

#include <QSslSocket>
#include <QStringList>

namespace Qarnet {
namespace Utils {

QString ExtVersion::info()
{
    return QStringList{QtVersionString(), OpenSSLVersionString(), OpenVPNVersionString()}.join(
        QStringLiteral(", "));
}

QString ExtVersion::QtVersionString()
{
    return versionInfo(QStringLiteral("Qt"), QString::fromLatin1(qVersion()));
}

QString ExtVersion::OpenSSLVersionString()
{
    // The library says e.g. "OpenSSL 3.0.15 3 Sep 2024": its name and version are the first two words.
    const QStringList words =
        QSslSocket::sslLibraryVersionString().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) {
        return versionInfo(QStringLiteral("OpenSSL"), QStringLiteral("unknown"));
    }
    return versionInfo(words.at(0), words.at(1));
}

QString ExtVersion::OpenVPNVersionString()
{
    // The openvpn the bundle links, as the build found it.
    return versionInfo(QStringLiteral("OpenVPN"), QStringLiteral(QARN_OPENVPN_VERSION));
}

QString ExtVersion::versionInfo(const QString& name, const QString& version)
{
    return QStringLiteral("%1 %2").arg(name, version);
}

} // namespace Utils
} // namespace Qarnet
