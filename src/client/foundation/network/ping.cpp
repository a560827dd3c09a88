// The reconnect ping: pings the VPN server while the tunnel reconnects and keeps the network time-out.
#include "foundation/network/ping.h"

#include "foundation/network/nativeping.h"

#include <QDebug>

namespace Qarnet {
namespace Qarn {

// Keeps at most one server ping going and, independent of it, a single-shot timer for the network
// time-out. pingServer drops whatever is running, then starts a NativePing or hands the address to
// the hook; both ways end in pingFinished. A receiver may call pingServer again from within that
// signal, so onPingFinished compares pointers and deliverResult compares generation numbers before
// they clear anything.
Ping::Ping(QObject* parent) : QObject(parent), m_timeoutTimer(this)
{
    m_timeoutTimer.setSingleShot(true);
    connect(&m_timeoutTimer, &QTimer::timeout, this, &Ping::onTimerEvent);
}

Ping::~Ping()
{
    dropPing();
}

bool Ping::isActive() const
{
    return m_nativePing != nullptr || m_hookActive;
}

void Ping::dropPing()
{
    m_hookActive = false;
    if (!m_nativePing)
        return;
    NativePing* ping = m_nativePing;
    m_nativePing = nullptr;
    disconnect(ping, nullptr, this, nullptr);
    ping->kill();
    // This ping's own signal is still on the call stack, so the event loop must delete it later.
    if (ping == m_delivering)
        ping->deleteLater();
    else
        delete ping;
}

void Ping::pingServer(QString ip)
{
    dropPing();
    if (m_hook) {
        m_hookActive = true;
        ++m_hookGeneration;
        m_hook(ip);
        return;
    }
    m_nativePing = new NativePing;
    connect(m_nativePing, &NativePing::finished, this, &Ping::onPingFinished);
    m_nativePing->start(ip, m_pingTimeoutMs, m_echoCount);
}

void Ping::stopPing()
{
    dropPing();
}

void Ping::onPingFinished(bool success, uint rtt)
{
    Q_UNUSED(rtt)
    auto* finished = qobject_cast<NativePing*>(sender());
    // The result of a ping that has been replaced or stopped is not passed on.
    if (!finished || finished != m_nativePing)
        return;
    qDebug().noquote() << "Ping: Process finished, status " + QString::fromLatin1(success ? "true" : "false");
    m_delivering = finished;
    emit pingFinished(success);
    // A receiver may have started a new ping in answer; only the one that finished goes.
    if (m_nativePing == finished)
        dropPing();
    m_delivering = nullptr;
}

void Ping::setPingHook(std::function<void(const QString&)> hook)
{
    m_hook = std::move(hook);
}

void Ping::deliverResult(bool available)
{
    if (!m_hookActive)
        return;
    // Taken before the emit: if a receiver answers result 4 with a new pingServer call, the
    // counter reads 5 afterwards and the new ping stays active.
    const quint64 generation = m_hookGeneration;
    emit pingFinished(available);
    // As with a real ping, one a receiver started in answer stays.
    if (generation == m_hookGeneration)
        m_hookActive = false;
}

void Ping::setNetworkTimeoutMs(int milliseconds)
{
    // Takes effect at the next startTimeoutTimer; a timer already running keeps its interval.
    m_networkTimeoutMs = milliseconds;
}

void Ping::startTimeoutTimer()
{
    // A restart counts the full time anew, and stopping first logs the end of the earlier run.
    stopTimeoutTimer();
    m_timeoutTimer.start(m_networkTimeoutMs);
    qDebug().noquote() << "Ping: Network timeout timer started";
}

void Ping::stopTimeoutTimer()
{
    if (!m_timeoutTimer.isActive())
        return;
    m_timeoutTimer.stop();
    qDebug().noquote() << "Ping: Network timeout timer stopped";
}

void Ping::onTimerEvent()
{
    emit networkTimeout();
    qDebug().noquote() << "Ping: Network timeout event";
}

} // namespace Qarn
} // namespace Qarnet
