// The kill switch's decisions and the firewall lines that carry them out.
#include "vpn/firewallcontroller.h"

#include "foundation/ipc/daemonproxybase.h"
#include "foundation/ipc/remoteprocess.h"
#include "foundation/settings/settings.h"
#include "vpn/tunnel/connection.h"
#include "vpn/vpnmanagerbase.h"

#include <QDebug>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

namespace Qarnet {
namespace Qarn {

// Follows the state changes of the VPN process and turns them into firewall lines for the daemon.
// The mode is read at Prepare, the block is requested at Started, and Stopped lifts it, keeps it
// or reports that it fired. Each line gets its own RemoteProcess; the reply to a switch line
// updates m_activated and emits the signals. The force, keep, armed and fired flags carry a
// decision from one call to a later one, while the two statics are shared by all controllers in
// the process.
bool FireWallController::s_lastRequestedState = false;
bool FireWallController::s_forceStopSeen = false;

namespace {

const char* const kSwitchLine = "firewall all %1 killswitch %2 %3 %4";
const char* const kModeLine = "firewall mode %1 killswitch 0.0.0.0 0.0.0.0 %2";
const char* const kNoAddress = "0.0.0.0";

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The daemon names the replies of a kill-switch line by its first four words.
QString tagOf(const QString& line)
{
    if (!line.contains(QLatin1String("killswitch")))
        return line;
    // "firewall all enable killswitch ..." becomes "firewall-all-enable-killswitch". Two
    // activations therefore share a tag, and only the request id tells their replies apart.
    return line.split(QLatin1Char(' ')).mid(0, 4).join(QLatin1Char('-'));
}

} // namespace

FireWallController::FireWallController(Utils::DaemonProxyBase* daemonProxy, Settings* settings,
                                       QObject* parent)
    : FireWallController(daemonProxy, settings, Options(), parent)
{
}

FireWallController::FireWallController(Utils::DaemonProxyBase* daemonProxy, Settings* settings,
                                       const Options& options, QObject* parent)
    : QObject(parent), m_daemonProxy(daemonProxy), m_settings(settings),
      m_connection(Tunnel::Connection::instance()), m_options(options)
{
}

FireWallController::~FireWallController()
{
    // Processes still waiting for a reply have no parent; finished ones have already left the set
    // and delete themselves later.
    for (Utils::RemoteProcess* process : m_pending)
        delete process;
}

QString FireWallController::modeLogWord(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("disabled");
    case 1:
        return QStringLiteral("enabled with app");
    case 2:
        return QStringLiteral("enabled persistently");
    default:
        return QStringLiteral("unknown");
    }
}

QString FireWallController::modeLineWord(int mode)
{
    switch (mode) {
    case 0:
        return QStringLiteral("disable");
    case 1:
        return QStringLiteral("enable");
    case 2:
        return QStringLiteral("persistent");
    default:
        return QStringLiteral("unknown");
    }
}

void FireWallController::resetProcessState()
{
    // The statics outlive a controller, so a new one would otherwise start with the requests of
    // the one before.
    s_lastRequestedState = false;
    s_forceStopSeen = false;
}

QDateTime FireWallController::now() const
{
    return m_options.clock ? m_options.clock() : QDateTime::currentDateTime();
}

void FireWallController::setMode(int mode)
{
    // Without a connection m_mode stays unchanged too, so it does not run ahead of what the daemon
    // was told.
    if (!m_daemonProxy || !m_daemonProxy->isConnected())
        return;
    m_mode = mode;
    const QString line = QString::fromLatin1(kModeLine).arg(
        modeLineWord(mode),
        m_modeActivationAllowed ? QStringLiteral("activate") : QStringLiteral("no_activation"));
    // The daemon sends no reply for mode lines; the log line shows only if one comes.
    startRemoteProcess(QStringLiteral("firewall"), line, [](bool status) {
        qDebug().noquote() << "Set Killswitch mode result is: " << boolText(status);
    });
}

void FireWallController::setActivateKillSwitch(bool activate)
{
    qDebug().noquote() << "{FireWallController} Request to change KillSwitch state, activate:"
                       << boolText(activate);
    // Holds back repeated requests to switch off. After an activation, take such requests at 0, 1,
    // 3 and 6 seconds: the first is sent but not timed, the one at 1 is sent and timed, the one at
    // 3 is skipped, and the one at 6 is sent because five seconds have passed.
    if (!s_lastRequestedState && !activate) {
        const QDateTime current = now();
        if (m_lastDeactivation.isValid() && m_lastDeactivation.secsTo(current) < 5) {
            qDebug().noquote() << "{FireWallController} Operation in progress, skipping";
            return;
        }
        m_lastDeactivation = current;
    }
    // Recorded before the mode test, so an activation skipped below still counts as the last
    // request and the next deactivation is not held back.
    s_lastRequestedState = activate;
    // Only activation depends on the mode; a deactivation is sent in mode 0 as well. m_force lets
    // an activation through in spite of mode 0.
    if (activate && !m_force && m_mode == 0) {
        qDebug().noquote() << "{FireWallController} KillSwitch disabled in settings, skipping";
        return;
    }
    qDebug().noquote() << QStringLiteral("{FireWallController} %1 KillSwitch, force flag: %2")
                              .arg(activate ? QStringLiteral("Activating") : QStringLiteral("Deactivating"))
                              .arg(m_force ? 1 : 0);
    // The server must be stored in the shared connection before activation, since this is where
    // the address to let through comes from.
    const QString address =
        activate ? m_connection->connected.server.toString() : QString::fromLatin1(kNoAddress);
    // The three strings fill %1 to %3 in one pass, which leaves %4 for the number.
    const QString line = QString::fromLatin1(kSwitchLine)
                             .arg(activate ? QStringLiteral("enable") : QStringLiteral("disable"), address,
                                  QString::fromLatin1(kNoAddress))
                             .arg(-1);
    startRemoteProcess(QStringLiteral("firewall"), line,
                       [this, activate](bool status) { remoteProcessCallbackHandler(activate, status); });
    // The force flag covers one request that is sent; the early returns above leave it set.
    m_force = false;
}

void FireWallController::startRemoteProcess(const QString& name, const QString& line,
                                            std::function<void(bool)> callback)
{
    const QString tag = tagOf(line);
    qDebug().noquote() << "{FireWallController} Start remote process, args '" + line + "', tag: '" + tag +
                              "'";
    auto* process = new Utils::RemoteProcess(tag, false, nullptr);
    // The set owns the process until finished arrives. A mode line, which gets no reply, keeps its
    // entry until the destructor.
    m_pending.insert(process);
    connect(process, &Utils::RemoteProcess::executeCommand, m_daemonProxy,
            &Utils::DaemonProxyBase::sendCommand);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::processOutput, process,
            &Utils::RemoteProcess::onProcessReply);
    // An error is only logged. The callback does not run, so m_activated keeps its last value.
    connect(process, &Utils::RemoteProcess::errorOccurred, this, [line](QProcess::ProcessError error) {
        qWarning().noquote() << "{FireWallController} Remote process error:" << error << "args:" << line;
    });
    connect(
        process, &Utils::RemoteProcess::finished, this, [this, process, name, line, callback](int status) {
            qDebug().noquote() << "{FireWallController} Finished remote, args: '" + line +
                                      "', exitStatus: " + QString::number(status);
            if (status != 0)
                qWarning().noquote() << "{FireWallController} The process finished. Exit status:" << status
                                     << name << line;
            // Copied out: disconnecting ends this handler's own connection.
            const auto report = callback;
            // Removed before the deferred delete, so the destructor cannot delete the same process
            // again.
            m_pending.erase(process);
            process->disconnect();
            QObject::disconnect(m_daemonProxy, nullptr, process, nullptr);
            // Deferred because this handler runs inside a signal of that very process.
            process->deleteLater();
            // Comes after the clean-up, so a listener that sends another line from here finds the
            // set in order.
            report(status == 0);
        });
    // The line must be sent first: only then does lastSentId() refer to it.
    process->start(line);
    // Replies to other lines under the same name (the daemon's own included) are not ours.
    process->setRequestId(m_daemonProxy->lastSentId());
}

void FireWallController::remoteProcessCallbackHandler(bool activate, bool status)
{
    qDebug().noquote() << "{FireWallController} Remote process, activate: " + boolText(activate) +
                              ", status: " + boolText(status);
    QString word;
    if (activate)
        word = status ? QStringLiteral("ks_activate_ok") : QStringLiteral("ks_activate_fail");
    else
        word = status ? QStringLiteral("ks_deactivate_ok") : QStringLiteral("ks_deactivate_fail");
    // Only a successful activation gives true. A failed deactivation also sets the state to false,
    // and just the word ks_deactivate_fail tells it from a success.
    setKillSwitchActivated(activate && status, word);
}

void FireWallController::setKillSwitchActivated(bool killSwitchActivated, const QString& stateString)
{
    qDebug().noquote() << "{FireWallController} Set KillSwitch activated, current: " + boolText(m_activated) +
                              ", new state: " + boolText(killSwitchActivated) +
                              ", state string: " + stateString;
    m_activated = killSwitchActivated;
    // Emitted on each call, even if the value is the same, and after the assignment so that
    // listeners read the new state.
    emit killSwitchActivatedChanged(killSwitchActivated);
    if (!stateString.isEmpty())
        emit killswitchState(stateString);
    qDebug().noquote() << "{FireWallController} New state is active: " + boolText(m_activated) +
                              ", state string: " + stateString;
}

void FireWallController::checkAndFireKillSwitchEvent()
{
    // Fires at most once per arming, and only during an attempt. In mode 1, Started arms it; a
    // Stopped that follows directly fires, while one after Disconnecting does not, because that
    // state disarms it.
    if (!m_attempt || !m_armed || m_fired)
        return;
    m_fired = true;
    m_firedAt = now().toSecsSinceEpoch();
    emit killswitchState(QStringLiteral("killswitchactive"));
    qWarning().noquote() << "{FireWallController} Killswitch was fired, internet connection will be blocked "
                            "until killswitch is deactivated or until connection to the VPN tunnel is "
                            "established.";
}

void FireWallController::runTaskToRemoveKillSwitch()
{
    m_force = true;
    // A kept protection is used up here instead of sending the deactivation, so the block stays
    // for this one call.
    if (m_keepProtection)
        m_keepProtection = false;
    else
        setActivateKillSwitch(false);
    // m_fired means that killswitchactive was announced earlier; close_popup takes that
    // announcement back.
    if (m_mode != 0 && m_fired)
        emit killswitchState(QStringLiteral("close_popup"));
}

void FireWallController::forceStop()
{
    m_force = true;
    // The first call in the process only sets the two flags; the second and later ones request the
    // deactivation.
    if (s_forceStopSeen) {
        qDebug().noquote() << "{FireWallController} Force stop";
        // Read before the request, because the reply to it clears m_activated.
        const bool wasActive = m_activated;
        if (m_keepProtection)
            m_keepProtection = false;
        else
            setActivateKillSwitch(false);
        if (wasActive)
            emit killSwitchStopForced();
    }
    s_forceStopSeen = true;
}

void FireWallController::keepProtectionWhenReconnecting()
{
    // There is nothing to keep unless an activation was confirmed.
    if (!m_activated)
        return;
    m_keepProtection = true;
    qDebug().noquote() << "{FireWallController} Keep protection for reconnection";
}

void FireWallController::removeProtectionWhenReconnecting()
{
    m_keepProtection = false;
}

void FireWallController::setEnableKillSwitchEventAtOpenVpnExit(bool armed)
{
    m_armed = armed;
    // Clearing the fired flag lets the event be announced again after a new arming.
    m_fired = false;
}

void FireWallController::setModeActivationIsAllowed(bool allowed)
{
    // Nothing is sent now; the value goes into the next mode line.
    m_modeActivationAllowed = allowed;
}

void FireWallController::clean()
{
    runTaskToRemoveKillSwitch();
    // The full wait whether or not the reply came: the program ends right after.
    QEventLoop loop;
    // The nested loop lets the daemon's reply be handled, but other slots can run as well before
    // clean() returns.
    QTimer::singleShot(m_options.cleanWaitMs, &loop, &QEventLoop::quit);
    loop.exec();
}

void FireWallController::onQarnManagerCreated(VpnManagerBase* qarnManager)
{
    if (qarnManager && qarnManager != m_manager)
        m_manager = qarnManager;
}

void FireWallController::setIPv4ServerQarn(const QString& ipv4addr)
{
    qDebug().noquote() << "{FireWallController} setIPv4ServerQarn, current IP address: " +
                              m_connection->connected.server.toString() + ", new IP: " + ipv4addr;
    // The daemon takes only IPv4 addresses in an activation line; anything else lets nothing through.
    const QHostAddress address(ipv4addr);
    // Text that does not parse gives an address of unknown protocol, so it takes the same branch
    // as IPv6.
    if (address.protocol() == QAbstractSocket::IPv4Protocol)
        m_connection->connected.server = address;
    else {
        qWarning().noquote() << "{FireWallController} Not an IPv4 address, no server let through:"
                             << ipv4addr;
        // This prints as the same text as kNoAddress, so a later activation line names no server.
        m_connection->connected.server = QHostAddress(QHostAddress::AnyIPv4);
    }
}

void FireWallController::onNativeQarnStateChanged(QarnProcess::State state)
{
    // A changed setting takes effect with the next attempt, not in the middle of one. Without
    // settings the last mode stays.
    if (state == QarnProcess::Prepare) {
        m_attempt = true;
        if (m_settings)
            m_mode = m_settings->killSwitch();
    }
    qDebug().noquote() << "{FireWallController} KillSwitch is " + modeLogWord(m_mode);

    switch (state) {
    case QarnProcess::Started:
        m_fired = false;
        // Arming waits for Started, so a process that fails earlier does not fire the event unless
        // it was armed from outside.
        m_armed = m_mode != 0;
        if (m_mode != 0)
            setActivateKillSwitch(true);
        break;
    case QarnProcess::Stopped:
        // A Stopped without a Prepare before it, or a second one in a row, changes nothing.
        if (!m_attempt)
            break;
        // Must come before the choices below: once the event has fired, none of them runs and the
        // block stays in place.
        checkAndFireKillSwitchEvent();
        if (!m_fired) {
            if (m_mode == 2) {
                // The daemon keeps blocking; the interface hears the switch is off all the same.
                setMode(2);
                // Called directly because a mode line brings no reply; it clears m_activated and
                // emits ks_deactivate_ok.
                remoteProcessCallbackHandler(false, true);
            } else if (m_keepProtection) {
                // The flag covers a single stop; the next one lifts the block unless protection is
                // requested again.
                m_keepProtection = false;
            } else {
                setActivateKillSwitch(false);
            }
        }
        m_attempt = false;
        break;
    case QarnProcess::Connected:
        // An established tunnel ends the fired state, so a later drop can be announced anew.
        if (m_mode != 0)
            m_fired = false;
        break;
    case QarnProcess::Disconnecting:
        // A requested disconnect disarms the event, so the Stopped that follows goes on to the
        // ordinary choices.
        m_fired = false;
        m_armed = false;
        break;
    case QarnProcess::Error:
        // Announces the event without waiting for Stopped, which then finds m_fired set and leaves
        // the block alone.
        checkAndFireKillSwitchEvent();
        break;
    default:
        break;
    }
}

} // namespace Qarn
} // namespace Qarnet
