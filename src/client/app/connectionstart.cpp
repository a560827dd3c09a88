/*
 * Chains the asynchronous DNS step to the engine's start and then to the DNS poller. begin() keeps
 * the values and numbers the attempt; when the DNS future finishes, proceed() goes on only if that
 * number is still the current one. cancel() moves the number on, so a late DNS reply finds itself
 * outdated.
 */
#include "app/connectionstart.h"

#include "vpn/dnscontroller.h"
#include "vpn/qarnprocess.h"

#include <QDebug>
#include <QFutureWatcher>

namespace Qarnet {

using Qarn::QarnProcess;

ConnectionStart::ConnectionStart(Qarn::DnsController& dns, QObject* parent) : QObject(parent), m_dns(dns) {}

void ConnectionStart::futureThen(const QFuture<bool>& future, std::function<void(bool)> then)
{
    // Connected before the future is attached, so a finished future still reports.
    auto* watcher = new QFutureWatcher<bool>();
    QObject::connect(
        watcher, &QFutureWatcher<bool>::finished, watcher,
        [watcher, then = std::move(then)] {
            watcher->waitForFinished();
            const QFuture<bool> done = watcher->future();
            // A cancelled future can finish without a result, and result() must not be called
            // then; it is reported as false.
            const bool result = done.resultCount() > 0 && done.result();
            then(result);
            watcher->deleteLater();
        },
        Qt::DirectConnection);
    watcher->setFuture(future);
}

bool ConnectionStart::begin(Qarn::QarnProcess& engine, const Values& values)
{
    if (m_pending) {
        qDebug().noquote() << "{QmlApp} A connection attempt is still setting DNS: this one is ignored";
        return false;
    }
    m_pending = true;
    m_engine = &engine;
    m_values = values;
    const quint64 attempt = ++m_attempt;
    const QStringList dns = values.ipv4DNS + values.ipv6DNS;
    // The watcher has no parent and can outlive this object, so the callback checks the pointer
    // before using it.
    QPointer<ConnectionStart> self(this);
    futureThen(m_dns.setServers(dns, values.saveDns), [self, attempt](bool dnsSet) {
        if (self)
            self->proceed(attempt, dnsSet);
    });
    return true;
}

void ConnectionStart::cancel(bool restoreDns)
{
    if (!m_pending)
        return;
    qDebug().noquote() << "{QmlApp} Disconnect while DNS is being set: the connection is not started";
    m_pending = false;
    // If attempt 1 is pending this makes the number 2, so proceed(1) returns early, and the next
    // begin() gets 3.
    ++m_attempt;
    // Queued behind the set, so it undoes it; a later attempt's set comes after both.
    if (restoreDns && !m_values.killSwitchPersistent)
        m_dns.restoreDns();
}

void ConnectionStart::proceed(quint64 attempt, bool dnsSet)
{
    if (attempt != m_attempt)
        return; // given up while DNS was being set
    m_pending = false;
    if (!m_engine)
        return;
    // A failed DNS step is only logged; the engine is started all the same.
    if (!dnsSet)
        qDebug().noquote() << "ERROR: Cannot set DNS";
    if (m_beforeStart)
        m_beforeStart(m_values);
    const Values& v = m_values;
    m_engine->setProperty("tcp", v.tcp);
    const bool started =
        m_engine->start(v.ip, v.ports, v.username, v.password, v.ipv6, v.maintenanceMode, v.useWireguard,
                        v.wireguardKey, v.wireguardPorts, v.ipv4DNS, v.ipv6DNS, v.mtu);
    if (started) {
        m_dns.startPoller(v.ipv4DNS + v.ipv6DNS, v.pollerPort, v.eventsKey, v.dnsCustom);
    } else {
        // Refused with no tunnel and no Stopped to come: nothing else would give the DNS back.
        const QarnProcess::State state = m_engine->nativeState();
        // In any other state the engine may still have a tunnel that needs these servers, so DNS
        // is left alone.
        if ((state == QarnProcess::Stopped || state == QarnProcess::Error) && !v.killSwitchPersistent) {
            qDebug().noquote() << "{QmlApp} The start was refused: DNS restored";
            m_dns.restoreDns();
        }
    }
    // An attempt ended by cancel() never gets here, so it emits no finished().
    emit finished(started);
}

} // namespace Qarnet
