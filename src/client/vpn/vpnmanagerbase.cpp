// The manager base: connection data, the state and its change signal.
#include "vpn/vpnmanagerbase.h"

#include <QDebug>
#include <QStringList>

namespace Qarnet {
namespace Qarn {

namespace {
// Indexed by the State value.
const QStringList stateNames = {QStringLiteral("TunnelDown"), QStringLiteral("TunnelUp"),
                                QStringLiteral("TunnelReconnecting"), QStringLiteral("TunnelError"),
                                QStringLiteral("ManagementInterfaceError")};
} // namespace

// Keeps the login data and state shared by the tunnel managers and leaves the channel work to
// their virtual methods. A state change made through setState() is filtered for repeats and logged
// before it is signalled; a manager that writes m_state and emits stateChanged itself skips both.
VpnManagerBase::VpnManagerBase(const char* host, quint16 port, const QString& username,
                               const QString& password, QObject* parent)
    : QObject(parent), m_host(QString::fromUtf8(host)), m_port(port), m_username(username),
      m_password(password)
{
}

VpnManagerBase::~VpnManagerBase() = default;

VpnManagerBase::State VpnManagerBase::state() const
{
    return m_state;
}

QString VpnManagerBase::username() const
{
    return m_username;
}

QString VpnManagerBase::password() const
{
    return m_password;
}

QString VpnManagerBase::passwordPath() const
{
    return m_passwordPath;
}

QString VpnManagerBase::stateString(State state) const
{
    const int index = static_cast<int>(state);
    // Value 4 gives the last name, while 5 or a negative value gives an empty text.
    return index >= 0 && index < stateNames.size() ? stateNames.at(index) : QString();
}

void VpnManagerBase::onCommand(QString command)
{
    _onCommand(command);
}

void VpnManagerBase::setState(State state)
{
    if (state == m_state)
        return;
    const State previous = m_state;
    // Stored before the signal, so a directly connected handler that calls state() gets the new
    // value.
    m_state = state;
    qDebug() << "VpnManagerBase: Set state. New state" << stateString(state) << "(" << int(state)
             << "), previous state" << int(previous) << "(" << stateString(previous) << ")";
    emit stateChanged(state);
}

void VpnManagerBase::stopListeningServer()
{
    // Raised before the virtual call, so the manager's own teardown can already see it.
    m_stopListening = true;
    _stopListeningServer();
}

void VpnManagerBase::onReconnect()
{
    qDebug() << "VpnManagerBase: On reconnect fired. Connecting to socket host again";
    // The same call as the first opening, so listenStarted() or listenFailed() is emitted again on
    // each reconnect.
    start();
}

} // namespace Qarn
} // namespace Qarnet
