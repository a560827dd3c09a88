// The pushed-options parser: fills the tunnel record, dumps it, forces the DNS servers.
#include "vpn/tunnel/parser.h"

#include "vpn/tunnel/connection.h"

#include <QDebug>
#include <QHash>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

// Takes one pushed line through the shared tunnel record: store, parse, log, swap the DNS servers,
// then set the valid flag and signal the outcome. The lists given to forceDNS() are read only
// during a push, so they must be in place before setPushLog() and stay in force for later pushes.
Parser::Parser() : QObject(nullptr)
{
    // Queued connections can carry these signal arguments only once their types are registered.
    qRegisterMetaType<Qarnet::Qarn::Tunnel::DNS>();
    qRegisterMetaType<Qarnet::Qarn::Tunnel::Parser::CC_ERROR>();
}

Parser* Parser::Instance()
{
    static Parser parser;
    return &parser;
}

void Parser::forceDNS(const QStringList& ipv4, const QStringList& ipv6)
{
    forcedIPv4DNS = ipv4;
    forcedIPv6DNS = ipv6;
}

QString Parser::errorString() const
{
    static const QHash<int, QString> texts = {
        {CC_NO_ERROR, QObject::tr("No errors")},
        {CC_ERROR_UNKNOWN, QObject::tr("Error unknown")},
    };
    return texts.value(error);
}

void Parser::setPushLog(const QString& pushLog)
{
    Connection* record = Connection::instance();
    record->push.line = pushLog;
    // A line without a comma fails with the previous record's addresses intact. A bad DNS option
    // fails after the reset, and before ifconfig is read, so the local addresses are then empty.
    const bool ok = record->push.reparse();
    if (ok) {
        // Has to come before replaceDNS(), or the log would show the forced servers as the pushed
        // ones.
        dumpPush();
        if (record->isIPv4Valid() || record->isIPv6Valid())
            emit localIpPushed(record->ipv4(), record->ipv6());
        replaceDNS();
        emit dnsIPv4Pushed(record->push.dns);
        emit dnsIPv6Pushed(record->push.dns);
    } else {
        error = CC_ERROR_UNKNOWN;
        emit pushReplyParseError(CC_ERROR_UNKNOWN);
    }
    // Set before pushReplyParsed, so a directly connected handler already reads the new flag.
    record->setValid(ok);
    emit pushReplyParsed(ok);
}

void Parser::dumpPush() const
{
    const Connection* record = Connection::instance();
    qDebug() << "{Parser} Dump PUSH-message data";
    // No address is named: the log goes out with support requests.
    if (!record->ipv4().isEmpty())
        qDebug() << "{Parser} Assigned IPv4";
    if (!record->ipv6().isEmpty())
        qDebug() << "{Parser} Assigned IPv6";
    const QStringList ipv4 = record->IPv4DNSList();
    if (!ipv4.isEmpty())
        qDebug() << "{Parser} IPv4 DNS list:" << ipv4;
    const QStringList ipv6 = record->IPv6DNSList();
    if (!ipv6.isEmpty())
        qDebug() << "{Parser} IPv6 DNS list:" << ipv6;
}

void Parser::replaceDNS()
{
    // The pushed servers are only checked and logged; the connection's own choice is used.
    DNS& dns = Connection::instance()->push.dns;
    // Starting from an empty set keeps pushed servers from surviving: with one forced IPv4 server
    // and no IPv6 one, only ipv4Primary is filled.
    dns = DNS();
    if (!forcedIPv4DNS.isEmpty())
        dns.ipv4Primary = QHostAddress(forcedIPv4DNS.at(0));
    if (forcedIPv4DNS.size() > 1)
        dns.ipv4Secondary = QHostAddress(forcedIPv4DNS.at(1));
    if (!forcedIPv6DNS.isEmpty())
        dns.ipv6Primary = QHostAddress(forcedIPv6DNS.at(0));
    if (forcedIPv6DNS.size() > 1)
        dns.ipv6Secondary = QHostAddress(forcedIPv6DNS.at(1));
}

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
