// The OpenVPN configuration writer and the monitor words of openvpn's log.
#include "vpn/openvpnprovider.h"

#include "foundation/debug.h"
#include "foundation/settings.h"
#include "foundation/utils.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QtDebug>

#ifndef QARN_TLS_CRYPT_SERVER_ADDRESS
#define QARN_TLS_CRYPT_SERVER_ADDRESS ""
#endif

namespace Qarnet {
namespace Qarn {

// The leading colon makes these Qt resource paths, so the templates come from the program itself
// and not from the disk. createConfigurationFile picks one by its tcp flag and works on a
// temporary copy.
const char* const OpenVpnProvider::kUdpTemplate = ":/cfg/osx.qarn";
const char* const OpenVpnProvider::kTcpTemplate = ":/cfg/osx-tcp.qarn";

OpenVpnProvider::OpenVpnProvider(Settings& settings, QObject* parent)
    : QObject(parent), VpnProviderBase(settings),
      m_tlsCryptServerAddress(QString::fromLatin1(QARN_TLS_CRYPT_SERVER_ADDRESS))
{
}

OpenVpnProvider::~OpenVpnProvider() = default;

QString OpenVpnProvider::tlsCryptServerAddress() const
{
    return m_tlsCryptServerAddress;
}

// Takes effect at the next createConfigurationFile call; a configuration already written keeps its
// key block.
void OpenVpnProvider::setTlsCryptServerAddress(const QString& address)
{
    m_tlsCryptServerAddress = address;
}

// The address comes from the web API or from the user and lands in a file that root's openvpn
// reads: only an address literal that reads back unchanged can hold no line end, blank or option.
bool OpenVpnProvider::isServerAddress(const QString& ip)
{
    // The three tests work together: a host name fails to parse, an IPv6 address with a zone
    // suffix has a scope id, and a literal in another spelling fails the comparison. An IPv6
    // address in upper-case hex, for instance, parses but prints back in lower case and is
    // refused.
    QHostAddress address;
    return address.setAddress(ip) && address.scopeId().isEmpty() && address.toString() == ip;
}

// Checks the address and ports, copies the template to a temporary file, fills the placeholders in
// memory and writes the text back over the copy. An empty return means the start must not go on.
// configFile owns the file beyond the return, because the caller passes on only its path.
QString OpenVpnProvider::createConfigurationFile(const QString& ip, const PortList& ports, bool tcp,
                                                 const QString& /*username*/, const QString& /*password*/,
                                                 bool maintenanceMode, const QStringList& /*ipv4DNS*/,
                                                 const QStringList& /*ipv6DNS*/, int mtu)
{
    // Kept as a member because updateExtraLines reads it further down.
    this->maintenanceMode = maintenanceMode;

    if (!isServerAddress(ip)) {
        qWarning() << "{QarnProcess} Refused server address:" << ip;
        configFile.reset();
        return QString();
    }
    for (const int port : ports) {
        // A port entry that was not a number arrives from QarnProcess as 0 and is refused here,
        // before any file is made.
        if (port < 1 || port > 65535) {
            qWarning() << "{QarnProcess} Refused server port:" << port;
            configFile.reset();
            return QString();
        }
    }

    configFile.reset(Utils::createTempFile(tcp ? kTcpTemplate : kUdpTemplate));
    if (!configFile)
        return QString();

    QString remotes;
    // One line per port, in list order: ports 443 and 1194 give two remote lines with the same
    // address, which openvpn tries in turn.
    for (const int port : ports)
        remotes += QStringLiteral("remote %1 %2\n").arg(ip).arg(port);

    QString config = QString::fromUtf8(configFile->readAll());
    config.replace(QLatin1String("%remotes%"), remotes);

    // An mtu of 0 means no setting: the placeholder vanishes and openvpn keeps its own default.
    // With 1400 the line becomes a tun-mtu of 1400.
    config.replace(QLatin1String("%mtu%"), mtu != 0 ? QStringLiteral("tun-mtu  %1").arg(mtu) : QString());

    QString cipher;
    // The default flag wins over the stored choice, so encryption() counts only when
    // encryptionDefault() is false. A value other than the two named here ends up as AES-256-GCM.
    if (settings.encryptionDefault() || settings.encryption() == Settings::Chacha20Poly1305)
        cipher = QStringLiteral("data-ciphers CHACHA20-POLY1305");
    else if (settings.encryption() == Settings::Aes128Gcm)
        cipher = QStringLiteral("data-ciphers AES-128-GCM");
    else
        cipher = QStringLiteral("data-ciphers AES-256-GCM");
    config.replace(QLatin1String("%encryption%"), cipher + QLatin1Char('\n'));

    // QarnProcess::startProcess reads logPath after this call returns, so it has to be set during
    // the write.
    logPath = Debug::getPathToQarnLog();
    if (logPath.isEmpty()) {
        qCritical() << "{QarnProcess} OpenVPN log path is empty";
        return QString();
    }
    qDebug() << "{QarnProcess} OpenVPN log path:" << logPath;

    // The list must equal the single port: 20077 alone switches to tls-crypt, while 20077 together
    // with 443 does not unless the address matches.
    if ((!m_tlsCryptServerAddress.isEmpty() && ip == m_tlsCryptServerAddress) ||
        ports == PortList{kTlsCryptPort})
        singaporeFix(config);
    updateExtraLines(config);

    // A half-written file, or the bare template, must never reach openvpn.
    const QByteArray bytes = config.toLocal8Bit();
    // The order matters. readAll left the position at the end, and the filled text can be shorter
    // than the template, so the file is emptied and rewound first. The flush is needed because
    // another process reads the file while this object still holds it open.
    const bool written = configFile->resize(0) && configFile->seek(0) &&
                         configFile->write(bytes) == bytes.size() && configFile->flush();
    if (!written) {
        qWarning() << "{QarnProcess} Cannot write configuration:" << configFile->fileName()
                   << configFile->errorString();
        configFile.reset();
        return QString();
    }

    // Absolute, since the process that opens the file need not share this one's working directory.
    const QString path = QFileInfo(*configFile).absoluteFilePath();
    qDebug().noquote() << QStringLiteral("{QarnProcess} Unpack configuration: '%1', encryption: '%2'")
                              .arg(path, settings.encryptionMethod());
    return path;
}

// tls-crypt takes no key direction, so that option goes along with the renamed tags. The key
// between the tags stays as it is.
void OpenVpnProvider::singaporeFix(QString& config) const
{
    static const QRegularExpression keyDirection(QStringLiteral("key-direction\\s+1"),
                                                 QRegularExpression::CaseInsensitiveOption);
    config.remove(keyDirection);
    config.replace(QLatin1String("<tls-auth>"), QLatin1String("<tls-crypt>"));
    config.replace(QLatin1String("</tls-auth>"), QLatin1String("</tls-crypt>"));
}

void OpenVpnProvider::updateExtraLines(QString& config) const
{
    // In maintenance mode the tunnel stays IPv4 only, whatever the server pushes.
    const QString extra = maintenanceMode ? QStringLiteral("pull-filter ignore \"ifconfig-ipv6\"\n"
                                                           "pull-filter ignore \"route-ipv6\"\n")
                                          : QString();
    // Outside maintenance mode the placeholder is replaced by nothing; left in, openvpn would read
    // it as an option.
    config.replace(QLatin1String("%extra%"), extra);
}

// The caller owns inStatistics and passes the same flag for each line. The heading sets it, the
// counter lines return empty, the END line clears it and still returns empty, and the line after
// that is converted again.
QString OpenVpnProvider::processLog(const QString& line, bool& inStatistics)
{
    // A statistics block (the answer to "status") holds counters, never progress or errors.
    if (inStatistics) {
        if (line.startsWith(QLatin1String("END")))
            inStatistics = false;
        return QString();
    }
    if (line.startsWith(QLatin1String("OpenVPN STATISTICS"))) {
        inStatistics = true;
        return QString();
    }
    return convertOpenVpnLogLineToSignal(line);
}

// The first match wins, so the order of the tests is part of the result. An empty return means the
// line has no word, and QarnProcess::onLogReaded then emits nothing.
QString OpenVpnProvider::convertOpenVpnLogLineToSignal(const QString& line) const
{
    const bool management = line.contains(QLatin1String("MANAGEMENT"));
    if (management && line.contains(QLatin1String("ASSIGN_IP")))
        return QStringLiteral("management_assign_ip");
    if (management && line.contains(QLatin1String("AUTH")))
        return QStringLiteral("management_auth");
    if (management && line.contains(QLatin1String("GET_CONFIG")))
        return QStringLiteral("management_get_config");
    if (line.toLower().contains(QLatin1String("auth_failed")))
        return QStringLiteral("auth_error");
    // openvpn writes these three with capitals ("Exiting due to fatal error").
    if (line.contains(QLatin1String("exiting due to fatal error"), Qt::CaseInsensitive))
        return QStringLiteral("fatal_error");
    // The words "with errors" must stay in the pattern: without them it would also match openvpn's
    // normal success line.
    if (line.contains(QLatin1String("initialization sequence completed with errors"), Qt::CaseInsensitive))
        return QStringLiteral("init_error");
    if (line.contains(QLatin1String("netsh.exe interface ipv6 set address:")) &&
        line.contains(QLatin1String("ifconfig inet6 failed")))
        return QStringLiteral("inet6_error");
    if (line.contains(QLatin1String("no buffer space available"), Qt::CaseInsensitive))
        return QStringLiteral("buffer_error");
    return QString();
}

} // namespace Qarn
} // namespace Qarnet
