// The road from a connect request to a running tunnel: the tunnel's DNS servers first, then the
// engine's start, then the DNS poller. One attempt at a time; a disconnect while the DNS step
// runs ends the attempt before anything starts.
#pragma once

#include "vpn/portlist.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace Qarnet {
namespace Qarn {
class DnsController;
class QarnProcess;
} // namespace Qarn

class ConnectionStart : public QObject
{
    Q_OBJECT

public:
    // What the engine's start and the DNS commands are given.
    struct Values
    {
        QString ip;
        QVariant ports;
        QString username;
        QString password;
        bool ipv6 = false;
        bool maintenanceMode = false;
        bool useWireguard = false;
        QString wireguardKey;
        Qarn::PortList wireguardPorts;
        QStringList ipv4DNS;
        QStringList ipv6DNS;
        int mtu = 0;
        bool tcp = false;
        // Save the system's own DNS settings first: only before a fresh connect.
        bool saveDns = true;
        // A persistent kill switch keeps the tunnel's DNS with no tunnel.
        bool killSwitchPersistent = false;
        bool dnsCustom = false;
        int pollerPort = 63345;
        QString eventsKey;
    };

    explicit ConnectionStart(Qarn::DnsController& dns, QObject* parent = nullptr);

    // Runs on the GUI thread after the DNS step, just before the start.
    void setBeforeStart(std::function<void(const Values&)> hook) { m_beforeStart = std::move(hook); }

    // False, and nothing sent, while an earlier attempt still waits for its DNS step.
    bool begin(Qarn::QarnProcess& engine, const Values& values);
    bool pending() const { return m_pending; }
    // Ends a pending attempt: nothing starts, and the DNS just set is given back when asked.
    void cancel(bool restoreDns);

    // Calls then(result) on the calling thread once the future has finished, even when it
    // already has.
    static void futureThen(const QFuture<bool>& future, std::function<void(bool)> then);

signals:
    // The attempt's end: whether the engine took the start.
    void finished(bool started);

private:
    void proceed(quint64 attempt, bool dnsSet);

    Qarn::DnsController& m_dns;
    QPointer<Qarn::QarnProcess> m_engine;
    std::function<void(const Values&)> m_beforeStart;
    Values m_values;
    bool m_pending = false;
    quint64 m_attempt = 0;
};

} // namespace Qarnet
