// The OpenVPN configuration writer: fills a bundled template for one connection start, and maps
// openvpn's log lines to the monitor words the interface shows.
#pragma once

#include "vpn/portlist.h"
#include "vpn/vpnproviderbase.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTemporaryFile>

#include <memory>

namespace Qarnet {
namespace Qarn {

class OpenVpnProvider : public QObject, public VpnProviderBase
{
    Q_OBJECT

public:
    static const char* const kUdpTemplate;
    static const char* const kTcpTemplate;
    // A port list of exactly this port means servers that take tls-crypt.
    static constexpr int kTlsCryptPort = 20077;

    explicit OpenVpnProvider(Settings& settings, QObject* parent = nullptr);
    ~OpenVpnProvider() override;

    // The absolute path of the written configuration, or an empty text. username, password and
    // the DNS lists are the engine's common arguments; this writer does not read them.
    QString createConfigurationFile(const QString& ip, const PortList& ports, bool tcp,
                                    const QString& username, const QString& password, bool maintenanceMode,
                                    const QStringList& ipv4DNS, const QStringList& ipv6DNS, int mtu);

    // Switches the static-key block of a configuration text from tls-auth to tls-crypt.
    void singaporeFix(QString& config) const;
    // Fills the extra-lines placeholder for the maintenance mode of the last write.
    void updateExtraLines(QString& config) const;

    QString processLog(const QString& line, bool& inStatistics) override;
    QString convertOpenVpnLogLineToSignal(const QString& line) const;

    // The server address whose configuration gets the tls-crypt switch: the build's value unless
    // set here.
    QString tlsCryptServerAddress() const;
    void setTlsCryptServerAddress(const QString& address);

private:
    static bool isServerAddress(const QString& ip);

    std::unique_ptr<QTemporaryFile> configFile;
    bool maintenanceMode = false;
    QString m_tlsCryptServerAddress;
};

} // namespace Qarn
} // namespace Qarnet
