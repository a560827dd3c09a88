// Turns the line in which a server pushes its options into the tunnel record, puts the DNS
// servers the connection was started with in place of the pushed ones, and announces the result.
#pragma once

#include "vpn/tunnel/dns.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

class Parser : public QObject
{
    Q_OBJECT

public:
    enum CC_ERROR
    {
        CC_NO_ERROR = 0,
        CC_ERROR_UNKNOWN = 1,
    };
    Q_ENUM(CC_ERROR)

    static Parser* Instance();

    void forceDNS(const QStringList& ipv4, const QStringList& ipv6);
    QString errorString() const;

public slots:
    void setPushLog(const QString& pushLog);

signals:
    void localIpPushed(QString ip_v4, QString ip_v6);
    void dnsIPv4Pushed(Qarnet::Qarn::Tunnel::DNS dns_v4);
    void dnsIPv6Pushed(Qarnet::Qarn::Tunnel::DNS dns_v6);
    void pushReplyParseError(Qarnet::Qarn::Tunnel::Parser::CC_ERROR error);
    void pushReplyParsed(bool ok);

private:
    Parser();

    void dumpPush() const;
    void replaceDNS();

    // Sticky: a later success does not set it back.
    CC_ERROR error = CC_NO_ERROR;
    QStringList forcedIPv4DNS;
    QStringList forcedIPv6DNS;
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
