// Reading a pushed-options line into the tunnel addresses and the pushed DNS servers.
#include "vpn/tunnel/push.h"

#include "foundation/utils.h"

#include <QDebug>
#include <QList>
#include <QMap>
#include <QStringList>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

namespace {

const char* const dnsParseError =
    "{Parser} PUSH: DNS parse error: Unable to identify IP protocol of the address:";

void putAddress(QHostAddress& primary, QHostAddress& secondary, const QString& text)
{
    // A third server overwrites the second.
    (primary.isNull() ? primary : secondary) = QHostAddress(text);
}

// One "dhcp-option" by its kind word. Only DNS servers are read; other kinds (DOMAIN,
// DOMAIN-SEARCH, DISABLE-NBT, ...) are pushed by ordinary servers and are skipped whole.
bool readDhcpOption(const QStringList& values, DNS& dns)
{
    const QString& kind = values.first();
    if (kind == QLatin1String("DNS") || kind == QLatin1String("DNS6")) {
        for (const QString& value : values.mid(1)) {
            if (value == QLatin1String("DNS"))
                continue;
            if (Utils::isIPv4(value)) {
                putAddress(dns.ipv4Primary, dns.ipv4Secondary, value);
            } else if (Utils::isIPv6(value)) {
                putAddress(dns.ipv6Primary, dns.ipv6Secondary, value);
            } else {
                qWarning() << dnsParseError << value;
                return false;
            }
        }
        return true;
    }
    // A "dhcp-option" without any value.
    if (values.size() == 1 && kind == QLatin1String("exist")) {
        qWarning() << dnsParseError << kind;
        return false;
    }
    return true;
}

QString beforeSlash(const QString& text)
{
    return text.section(QLatin1Char('/'), 0, 0);
}

} // namespace

bool PUSH::reparse()
{
    static const QString SEP = QStringLiteral(",");
    if (!line.contains(SEP)) {
        qDebug() << "PUSH: log line" << line << "could not be parsed";
        return false;
    }
    QString text = line;
    // openvpn's log quotes the control message; the closing quote would stick to the last option.
    if (text.endsWith(QLatin1Char('\'')))
        text.chop(1);
    const QStringList pieces = text.split(SEP, Qt::KeepEmptyParts);
    reset();

    // Each option keeps its own values so that a dhcp-option is judged by its own kind word.
    QMap<QString, QList<QStringList>> options;
    for (const QString& piece : pieces) {
        QStringList values = piece.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        const QString name = values.takeFirst();
        if (values.isEmpty())
            values << QStringLiteral("exist");
        options[name].append(values);
    }

    for (auto it = options.cbegin(); it != options.cend(); ++it) {
        const QString& name = it.key();
        if (name == QLatin1String("dhcp-option")) {
            for (const QStringList& values : it.value())
                if (!readDhcpOption(values, dns))
                    return false;
            continue;
        }
        QStringList values;
        for (const QStringList& part : it.value())
            values << part;
        const QString first = values.value(0);
        if (name == QLatin1String("ifconfig")) {
            if (!first.contains(QLatin1Char('/'))) {
                ifconfig.local = QHostAddress(first);
                ifconfig.remote = QHostAddress(values.value(1));
            } else {
                ifconfig.local = QHostAddress(beforeSlash(first));
            }
        } else if (name == QLatin1String("ifconfig-ipv6")) {
            if (first.contains(QLatin1Char('/'))) {
                ifconfigIPv6.local = QHostAddress(beforeSlash(first));
            } else {
                ifconfigIPv6.local = QHostAddress(first);
                ifconfigIPv6.remote = QHostAddress(values.value(1));
            }
        }
    }
    return true;
}

void PUSH::reset()
{
    dns = DNS();
    ifconfigIPv6.reset();
    ifconfig.reset();
    line.clear();
}

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
