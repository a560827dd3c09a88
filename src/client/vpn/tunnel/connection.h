// The tunnel record: what the server pushed for the current tunnel and the server it goes to.
// It is never cleared between connections; the next parse replaces it.
#pragma once

#include "vpn/tunnel/connected.h"
#include "vpn/tunnel/push.h"

#include <QObject>
#include <QStringList>

namespace Qarnet {
namespace Qarn {
namespace Tunnel {

class Connection : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool valid READ valid WRITE setValid NOTIFY validChanged)

public:
    static Connection* instance();

    bool isIPv4Valid() const;
    bool isIPv6Valid() const;
    QString ipv4() const;
    QString ipv6() const;
    QStringList IPv4DNSList() const;
    QStringList IPv6DNSList() const;
    bool isDNSIPv6Valid() const;

    bool valid() const;

    PUSH push;
    CONNECTED connected;

public slots:
    void setValid(bool valid);

signals:
    void validChanged(bool valid);

private:
    Connection();

    bool m_valid = false;
};

} // namespace Tunnel
} // namespace Qarn
} // namespace Qarnet
