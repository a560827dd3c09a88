// The daemon proxy over the daemon link's GUI-side transport.
#include "foundation/ipc/daemonproxyipc.h"

#include "foundation/ipc/ipcbase.h"
#include "foundation/ipc/ipccontroller.h"

#include <QDebug>
#include <QTimer>

namespace Qarnet {
namespace Utils {

DaemonProxyIPC::DaemonProxyIPC(QObject* parent) : DaemonProxyIPC(nullptr, parent) {}

DaemonProxyIPC::DaemonProxyIPC(std::shared_ptr<IPCBase> transport, QObject* parent)
    : DaemonProxyBase(parent), m_ownTransport(std::move(transport))
{
    // No I/O here: the first link attempt runs from the event loop.
    QTimer::singleShot(0, this, &DaemonProxyBase::initialize);
}

DaemonProxyIPC::~DaemonProxyIPC()
{
    abortConnection();
    // A transport left started after a failed attempt still holds this object as its
    // callbacks' context: stop it, so no callback reaches a destroyed proxy.
    if (m_transportStarted) {
        if (const auto transport = _transport())
            transport->stop();
        m_transportStarted = false;
    }
}

std::shared_ptr<IPCBase> DaemonProxyIPC::_transport() const
{
    return m_ownTransport ? m_ownTransport : IPCController::instance().defaultIPC();
}

bool DaemonProxyIPC::flush(int timeoutMs)
{
    const std::shared_ptr<IPCBase> transport = _transport();
    return !transport || transport->flush(timeoutMs);
}

bool DaemonProxyIPC::_initialize()
{
    m_connections << connect(this, &DaemonProxyIPC::fireConnected, this, &DaemonProxyBase::onConnected,
                             Qt::QueuedConnection);
    m_connections << connect(this, &DaemonProxyIPC::fireConnected, this, &DaemonProxyBase::connected,
                             Qt::QueuedConnection);
    // Wired once per proxy, before the first start: the transport may hand over replies that
    // came with the version answer, and a second wiring would route every reply twice.
    if (!m_replyWiring) {
        connect(this, &DaemonProxyIPC::fireMessageReceived, this, &DaemonProxyBase::onTextMessageReceived);
        m_replyWiring = true;
    }

    const auto transport = _transport();
    bool up = false;
    if (transport) {
        m_transportStarted = true;
        up = transport->start(this, &DaemonProxyIPC::_ipcCb, &DaemonProxyIPC::_ipcCbDisconnect);
    }
    if (up)
        emit fireConnected();
    else
        emit disconnect();
    return up;
}

void DaemonProxyIPC::_disconnect()
{
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        QObject::disconnect(connection);
    m_connections.clear();
    if (const auto transport = _transport())
        transport->stop();
    m_transportStarted = false;
    if (m_linkUp) {
        // Down before anyone hears of it: the loss's own reactions (the engine's Stopped and what
        // follows it) would otherwise send their lines into the dead link as if it carried them.
        m_linkUp = false;
        qCritical() << "{DaemonProxyBase} Connection with daemon lost";
        emit disconnect();
    }
}

void DaemonProxyIPC::_emergencyDisconnect()
{
    QObject::disconnect(this, nullptr, this, nullptr);
    m_connections.clear();
}

bool DaemonProxyIPC::_reconnect()
{
    _disconnect();
    return _initialize();
}

void DaemonProxyIPC::_onConnected()
{
    // The reply wiring is made once, before the first start (see _initialize).
}

bool DaemonProxyIPC::_isValid()
{
    const auto transport = _transport();
    return transport && transport->isReady();
}

qint64 DaemonProxyIPC::_sendMessage(const QString& line)
{
    const auto transport = _transport();
    return transport ? transport->processCommand(line) : 0;
}

bool DaemonProxyIPC::_ipcCb(void* context, const char* message)
{
    if (!context || !message || !*message)
        return false;
    // May run on the transport's own thread; the automatic connection queues it to ours.
    emit static_cast<DaemonProxyIPC*>(context)->fireMessageReceived(QString::fromUtf8(message));
    return true;
}

bool DaemonProxyIPC::_ipcCbDisconnect(void* context)
{
    if (!context)
        return false;
    // From the event loop, not from inside the transport that reports the loss.
    QMetaObject::invokeMethod(static_cast<DaemonProxyIPC*>(context), &DaemonProxyBase::abortConnection,
                              Qt::QueuedConnection);
    return true;
}

} // namespace Utils
} // namespace Qarnet
