// The versions of the libraries the program runs with, for the start-up report and the support logs.
#pragma once

#include <QString>

namespace Qarnet {
namespace Utils {

class ExtVersion
{
public:
    // "Qt x, OpenSSL y, OpenVPN z".
    static QString info();
    static QString QtVersionString();
    static QString OpenSSLVersionString();
    static QString OpenVPNVersionString();
    static QString versionInfo(const QString& name, const QString& version);
};

} // namespace Utils
} // namespace Qarnet
