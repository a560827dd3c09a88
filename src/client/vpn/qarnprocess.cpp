// The connection engine's state machine and its reactions to a network that goes away while the
// tunnel reconnects.
#include "vpn/qarnprocess.h"

#include "foundation/ipc/daemonproxybase.h"
#include "foundation/settings/settings.h"
#include "foundation/utils.h"
#include "qarn/buildconfig.h"
#include "vpn/openvpnmanager.h"
#include "vpn/openvpnprovider.h"
#include "vpn/tunnel/parser.h"
#include "vpn/wireguardmanager.h"
#include "vpn/wireguardprovider.h"

#include <QDebug>
#include <QFileInfo>

#include <cstdio>

namespace Qarnet {
namespace Qarn {

namespace {

// Indexed by the state value.
const QStringList& stateMap()
{
    // The order is a contract with the State enum: a new state needs its word at the same
    // position, or the words after it shift. Built once, so the returned reference stays valid.
    static const QStringList map = {QStringLiteral("started"),         QStringLiteral("stopped"),
                                    QStringLiteral("connected"),       QStringLiteral("reconnecting"),
                                    QStringLiteral("disconnecting"),   QStringLiteral("error"),
                                    QStringLiteral("prepare"),         QStringLiteral("networkerror"),
                                    QStringLiteral("networkrestored"), QStringLiteral("pingfail")};
    return map;
}

// Indexed by the manager's state.
const QarnProcess::State managerStateMap[] = {QarnProcess::Disconnecting, QarnProcess::Connected,
                                              QarnProcess::Reconnecting, QarnProcess::Error,
                                              QarnProcess::Error};

// The manager is created without a parent, so the caller owns it; startProcess puts it into a
// unique_ptr at once.
VpnManagerBase* makeRealManager(bool wireguard, const QString& username, const QString& password)
{
    if (wireguard)
        return new WireGuardManager(username, password);
    return new OpenVpnManager(username, password);
}

} // namespace

QarnProcess::QarnProcess(Settings& settings, QObject* parent) : QarnProcess(settings, Options(), parent) {}

QarnProcess::QarnProcess(Settings& settings, const Options& options, QObject* parent)
    : QObject(parent), m_settings(settings), m_options(options), m_process(this),
      m_openVpnProvider(std::make_shared<OpenVpnProvider>(settings)),
      m_wireGuardProvider(std::make_shared<WireGuardProvider>(settings)), m_ping(this),
      m_assignIpCheckTimer(this), m_startWatchdog(this), m_repingTimer(this)
{
    // A factory given in the options replaces the real managers; without one, makeRealManager
    // chooses by the wireguard flag.
    if (!m_options.makeManager)
        m_options.makeManager = makeRealManager;
    m_startWatchdog.setSingleShot(true);
    m_repingTimer.setSingleShot(true);

    // With direct connections the slot runs inside the emit, so the engine's state has already
    // changed when the emitting code goes on.
    connect(&m_process, &QarnRemoteProcess::started, this, &QarnProcess::onProcessStarted,
            Qt::DirectConnection);
    connect(&m_process, &QarnRemoteProcess::error, this, &QarnProcess::onProcessError, Qt::DirectConnection);
    connect(&m_process, &QarnRemoteProcess::finished, this, &QarnProcess::onProcessFinished,
            Qt::DirectConnection);
    connect(&m_ping, &Ping::pingFinished, this, &QarnProcess::onPingFinished);
    connect(&m_ping, &Ping::networkTimeout, this, &QarnProcess::onNetworkTimeout);
    connect(&m_assignIpCheckTimer, &QTimer::timeout, this, &QarnProcess::onAssignIpCheckTimeout);
    connect(&m_startWatchdog, &QTimer::timeout, this, &QarnProcess::onStartWatchdog);
    connect(&m_repingTimer, &QTimer::timeout, this, [this] {
        if (m_state == Reconnecting)
            m_ping.pingServer(m_serverIp);
    });
    connect(this, &QarnProcess::tcpChanged, this, &QarnProcess::onTcpChanged);
    // Signal to signal: the provider's requests leave through this object, so listeners need not
    // know the provider.
    connect(m_wireGuardProvider.get(), &WireGuardProvider::setKey, this, &QarnProcess::setKey);
    connect(m_wireGuardProvider.get(), &WireGuardProvider::needReconnection, this,
            &QarnProcess::needReconnection);
}

QarnProcess::~QarnProcess()
{
    // Nothing is sent to the daemon; the manager goes first, it may still emit.
    if (m_manager)
        disconnect(m_manager.get(), nullptr, this, nullptr);
    m_manager.reset();
}

QString QarnProcess::stateWord(State state)
{
    // A value outside the map gives an empty word instead of an out-of-range access.
    const int index = static_cast<int>(state);
    return index >= 0 && index < stateMap().size() ? stateMap().at(index) : QString();
}

QString QarnProcess::getStateLongDescription(State state)
{
    return QStringLiteral("QARN state is '%1' (%2).").arg(stateWord(state)).arg(static_cast<int>(state));
}

QString QarnProcess::getState() const
{
    return stateWord(m_state);
}

// Wires both directions, daemon output into m_process and m_process commands out to the daemon,
// plus the loss of the link. A null proxy is ignored.
void QarnProcess::connectToDaemonProxy(Utils::DaemonProxyBase* daemonProxy)
{
    if (!daemonProxy)
        return;
    connect(daemonProxy, &Utils::DaemonProxyBase::processOutput, &m_process,
            &QarnRemoteProcess::onProcessOutput, Qt::DirectConnection);
    connect(&m_process, &QarnRemoteProcess::executeCommand, daemonProxy, &Utils::DaemonProxyBase::sendCommand,
            Qt::DirectConnection);
    // This disconnect is the proxy's own signal for a lost link, not QObject's function of the
    // same name.
    connect(daemonProxy, &Utils::DaemonProxyBase::disconnect, this, &QarnProcess::disconnectedFromDaemonProxy,
            Qt::DirectConnection);
    // A WireGuard tunnel left over from an earlier run is torn down.
    QTimer::singleShot(m_options.killWireguardDelayMs, this, [this] { m_process.killWireguard(); });
}

// Tells listeners about the new state and then matches the timers to it. It emits even when the
// state is unchanged. NetworkError, NetworkRestored and PingFail do not pass through here: they
// are sent as bare words while m_state stays as it was.
void QarnProcess::setState(State state)
{
    // Assigned before the emits, so a slot that calls getState() sees the new state.
    m_state = state;
    qDebug().noquote() << "{QarnProcess} New " + getStateLongDescription(state);
    emit nativeStateChanged(state);
    emit stateChanged(stateWord(state));

    // A ping still waiting for its delay belongs to the state before this call.
    m_repingTimer.stop();
    if (state == Reconnecting) {
        // While a ping is active, another Reconnecting report leaves it and its timeout running;
        // restarting them on each report could put the timeout off again and again.
        if (!m_ping.isActive()) {
            m_ping.pingServer(m_serverIp);
            m_ping.startTimeoutTimer();
        }
    } else {
        // Cleared on any state but Reconnecting, so the next outage can report PingFail once more.
        m_pingFail = false;
        m_ping.stopPing();
        m_ping.stopTimeoutTimer();
    }
    // Any state change drops a pending address error, so no NetworkRestored word follows for it.
    m_assignIpCheckTimer.stop();
    m_assignIpError = false;
}

// Writes the configuration, stores what the launch needs and hands over to startProcess. False
// means the start was refused or its configuration failed; true also covers a start or
// reconnection already under way.
bool QarnProcess::start(const QString& ip, const QVariant& ports, const QString& username,
                        const QString& password, bool ipv6, bool maintenanceMode, bool useWireguard,
                        const QString& wireguardKey, const PortList& wireguardPorts,
                        const QStringList& ipv4DNS, const QStringList& ipv6DNS, int mtu)
{
    m_wireguard = useWireguard;
    m_mtu = mtu;
    qDebug().noquote() << "{QarnProcess} ----- Start, attempting to connect. ----- " +
                              getStateLongDescription(m_state);
    m_maintenanceMode = maintenanceMode;
    m_ipv6 = ipv6;

    // Stopped and Error fall to the default and may start. Disconnecting is refused because the
    // old tunnel has not reported its end yet.
    switch (m_state) {
    case Started:
    case Connected:
        return false;
    case Reconnecting:
    case Prepare:
        qDebug() << "{QarnProcess} Already in progress, skipping";
        return true;
    case Disconnecting:
        qDebug() << "{QarnProcess} Cannot connect during disconnection process";
        return false;
    default:
        break;
    }

    // Set before the slow work, so a second start() that arrives during it returns at the switch
    // above.
    setState(Prepare);
    emit disconnectNotIntended();

    const PortList portList = convertToPortList(ports);
    m_ipv4DNS = ipv4DNS;
    m_ipv6DNS = ipv6DNS;
    // With ipv6 off the parser gets an empty IPv6 list, whatever the caller passed.
    Tunnel::Parser::Instance()->forceDNS(ipv4DNS, ipv6 ? ipv6DNS : QStringList());

    if (useWireguard) {
        m_wireguardKey = wireguardKey;
        m_wireguardPorts = wireguardPorts;
        m_configPath = m_wireGuardProvider->createConfigurationFile(
            m_ipv6, ip, portList, m_tcp, username, password, m_maintenanceMode, wireguardKey, wireguardPorts,
            m_ipv4DNS, m_ipv6DNS, m_mtu);
    } else {
        m_configPath = m_openVpnProvider->createConfigurationFile(
            ip, portList, m_tcp, username, password, m_maintenanceMode, m_ipv4DNS, m_ipv6DNS, m_mtu);
    }

    // An empty path is how the providers report a refused address or port or a failed write; they
    // have logged the cause.
    if (m_configPath.isEmpty()) {
        qCritical() << "{QarnProcess} Path to config file is empty. ";
        setState(Error);
        return false;
    }
    if (!QFileInfo::exists(m_configPath)) {
        qCritical() << "{QarnProcess} Configuration file does not exists!";
        setState(Error);
        return false;
    }

    qDebug() << "{QarnProcess} Server IP:" << ip << ", Ports:" << portList;
    // Stored before startProcess, which reads the address and credentials from members. setState
    // later pings this address while reconnecting.
    m_serverIp = ip;
    emit serverIpChanged(ip);
    m_username = username;
    m_password = password;
    startProcess();
    // Failures from here on, even inside startProcess, are reported through the Error state and
    // not by this return value.
    return true;
}

// Makes a fresh manager and lets it open its channel first. The tunnel program is launched only
// from listenStarted, so that openvpn finds its management server when it dials in.
void QarnProcess::startProcess()
{
    qDebug().noquote() << "{QarnProcess} Start process: " + m_serverIp + " " + m_configPath;
    const QString logPath = m_wireguard ? m_wireGuardProvider->logPath : m_openVpnProvider->logPath;
    // A statistics block cut off by the end of the last tunnel would otherwise swallow the first
    // log lines of this one.
    m_inStatistics = false;

    std::unique_ptr<VpnManagerBase> manager(m_options.makeManager(m_wireguard, m_username, m_password));
    // The old manager is silenced before the move destroys it, so nothing it emits on the way out
    // can change the new start's state.
    if (m_manager)
        disconnect(m_manager.get(), nullptr, this, nullptr);
    m_manager = std::move(manager);
    // m_manager is now null, and a later stop() goes straight to Stopped.
    if (!m_manager) {
        qCritical() << "{QarnProcess} No tunnel manager could be made";
        setState(Error);
        return;
    }

    connect(m_manager.get(), &VpnManagerBase::lineReaded, this, &QarnProcess::onLogReaded);
    // The handler may run after this method has returned, so it captures its own copies of both
    // paths and does not depend on members that a later start can change.
    const QString configPath = m_configPath;
    connect(m_manager.get(), &VpnManagerBase::listenStarted, this, [this, configPath, logPath] {
        qDebug() << "{QarnProcess} VpnManagerBase listen socket ready";
        qDebug() << "{QarnProcess} OpenVPN file path:" << configPath;
        // Must come before passwordPath() is read for the launch.
        m_manager->generateAuthFile();
        if (!m_process.startProcess(m_wireguard, configPath, m_manager->passwordPath(), logPath)) {
            m_manager->stopListeningServer();
            setState(Error);
            return;
        }
        // From here the engine waits for STARTED. The flag is cleared by the start itself, by the
        // end or error of the program, by stop() or by the watchdog; a STARTED that finds it
        // cleared is treated as unwanted.
        m_awaitingStarted = true;
        m_startWatchdog.start(m_options.startWatchdogMs);
    });
    connect(m_manager.get(), &VpnManagerBase::listenFailed, this, &QarnProcess::onListenFailed);

    // Announced before start(), so listeners can connect before the manager emits anything; the
    // handlers above are connected first for the same reason.
    emit managerCreated(m_manager.get());
    m_manager->start();
}

void QarnProcess::onListenFailed()
{
    qCritical() << "{QarnProcess} The tunnel manager could not open its channel";
    setState(Error);
}

void QarnProcess::onStartWatchdog()
{
    if (!m_awaitingStarted)
        return;
    // Cleared first, so that a STARTED arriving later is recognised as belonging to a start given
    // up.
    m_awaitingStarted = false;
    qCritical() << "{QarnProcess} The daemon did not start the tunnel program in" << m_options.startWatchdogMs
                << "ms";
    // An openvpn started late then finds no management server and quits.
    if (m_manager)
        m_manager->stopListeningServer();
    setState(Error);
}

// Turns the daemon's STARTED into the Started state and begins to follow the manager. Up to this
// point the manager's state reports do not reach the engine.
void QarnProcess::onProcessStarted()
{
    m_startWatchdog.stop();
    if (!m_awaitingStarted) {
        // The engine gave this start up (a stop before STARTED, or the watchdog): the program
        // that came up late is stopped again and leaves the state alone.
        qWarning() << "{QarnProcess} A tunnel program started that was no longer waited for, stopping it";
        // Counted so that onProcessFinished can tell this program's end from the end of a tunnel
        // in use.
        ++m_orphanedPrograms;
        m_process.stop(QString());
        return;
    }
    m_awaitingStarted = false;
    // Comes before the manager's state is replayed, so listeners see started and then connected,
    // even when the tunnel was up before STARTED arrived.
    setState(Started);
    if (m_wireguard)
        m_wireGuardProvider->removeConfigurationFile();
    if (!m_manager)
        return;
    connectManagerSignals();
    // Replies come one per daemon tick: the manager may have heard the tunnel come up first.
    if (m_manager->state() != VpnManagerBase::TunnelDown)
        onManagerStateChanged(m_manager->state());
}

// Unique connections keep a second STARTED for the same manager from connecting the slots twice,
// which would run each of them twice per signal.
void QarnProcess::connectManagerSignals()
{
    VpnManagerBase* manager = m_manager.get();
    connect(manager, &VpnManagerBase::stateChanged, this, &QarnProcess::onManagerStateChanged,
            Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::deviceOpened, this, &QarnProcess::onDeviceOpened, Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::assignRouteGateway, this, &QarnProcess::onAssignRouteGateway,
            Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::assignIpV4, this, &QarnProcess::onAssignIpV4, Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::assignIpV6, this, &QarnProcess::onAssignIpV6, Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::assignIpError, this, &QarnProcess::onAssignIpError,
            Qt::UniqueConnection);
    connect(manager, &VpnManagerBase::dnsIPv6Pushed, this, &QarnProcess::onDNSIpV6Pushed,
            Qt::UniqueConnection);
}

void QarnProcess::onManagerStateChanged(VpnManagerBase::State managerState)
{
    const QString name = m_manager ? m_manager->stateString(managerState) : QString();
    qDebug() << "{QarnProcess} VpnManagerBase, state changed to" << name << "("
             << static_cast<int>(managerState) << ")";
    // These cases only ask the program to stop. The state changes when its end is reported, and
    // onProcessFinished then picks it. An OpenVPN TunnelError goes through the table below
    // instead.
    if (managerState == VpnManagerBase::ManagementInterfaceError ||
        (managerState == VpnManagerBase::TunnelError && m_wireguard)) {
        m_process.stop(QString());
        return;
    }
    // The table has five entries, so 0 to 4 are valid: 1 gives Connected and 2 gives Reconnecting.
    // Another value is ignored, since it would read past the array.
    const int index = static_cast<int>(managerState);
    if (index < 0 || index > 4)
        return;
    setState(managerStateMap[index]);
}

// Returns false when there is nothing to stop or a stop is already running. Otherwise the final
// Stopped comes from here, from allKilled or from onProcessFinished.
bool QarnProcess::stop()
{
    qDebug().noquote() << "{QarnProcess} ----- Attempting to disconnect. ----- " +
                              getStateLongDescription(m_state);
    if (m_state == Stopped || m_state == Disconnecting)
        return false;
    // A STARTED after this belongs to a start given up.
    m_awaitingStarted = false;
    m_startWatchdog.stop();
    // Set before the shutdown, so that onProcessFinished sees an intended end and reports Stopped
    // whatever the exit code is.
    setState(Disconnecting);
    emit disconnectIntended();

    if (!m_manager) {
        // Nothing was started (the first start failed at its configuration): nothing will
        // report the end, and waiting would refuse every later start.
        setState(Stopped);
        return true;
    }
    // Two answers come back. A false return means the tunnel could not be asked to close and
    // everything is killed; done means it is already down. With true and not done, the state waits
    // for the program's end.
    bool done = false;
    if (!m_manager->shutdownTunnel(done)) {
        qWarning() << "{QarnProcess} OpenVPN process is still running. Terminating process...";
        // A lambda cannot be a unique connection, so the one from an earlier stop() is removed
        // first; otherwise each stop would add another. The new one is made before killall, so the
        // signal cannot be missed.
        disconnect(&m_process, &QarnRemoteProcess::allKilled, nullptr, nullptr);
        connect(&m_process, &QarnRemoteProcess::allKilled, this, [this] { setState(Stopped); });
        m_process.killall();
    }
    if (done)
        setState(Stopped);
    return true;
}

void QarnProcess::setInternalIpNone()
{
    m_internalIp = QStringLiteral("None");
    emit internalIpChanged(m_internalIp);
}

void QarnProcess::onProcessFinished(int exitCode)
{
    qDebug() << "{QarnProcess} Process finished successfully,"
             << "exit code:" << exitCode;
    // Ends the count begun in onProcessStarted: with one such program and no start pending, the
    // count drops to 0 and the state stays untouched.
    if (m_orphanedPrograms > 0 && !m_awaitingStarted) {
        --m_orphanedPrograms;
        qDebug() << "{QarnProcess} That was the tunnel program no longer waited for";
        return;
    }
    m_awaitingStarted = false;
    m_startWatchdog.stop();
    // After an intended stop even exit code 1 gives Stopped. Without one, 1 gives Error and 0
    // gives Stopped.
    if (m_state == Disconnecting)
        setState(Stopped);
    else
        setState(exitCode != 0 ? Error : Stopped);
    setInternalIpNone();
}

// Ends the wait for STARTED as well, so the watchdog does not report the same failed start again.
void QarnProcess::onProcessError(int err)
{
    qCritical() << "{QarnProcess} A process error has occurred" << err << m_process.errorString();
    m_awaitingStarted = false;
    m_startWatchdog.stop();
    setState(Error);
}

void QarnProcess::disconnectedFromDaemonProxy()
{
    qDebug() << "{QarnProcess} Disconnected from daemon proxy";
    // No reply of the old link will come.
    m_orphanedPrograms = 0;
    onProcessFinished(0);
}

// The last step before the engine goes away. It silences the timers and the listeners, then closes
// a connected tunnel; the destructor sends nothing, so this has to run before it.
void QarnProcess::finalize()
{
    m_ping.stopPing();
    m_ping.stopTimeoutTimer();
    m_repingTimer.stop();
    m_startWatchdog.stop();
    disconnect(this, &QarnProcess::stateChanged, nullptr, nullptr);
    disconnect(this, &QarnProcess::nativeStateChanged, nullptr, nullptr);
    disconnect(this, &QarnProcess::serverIpChanged, nullptr, nullptr);
    disconnect(this, &QarnProcess::internalIpChanged, nullptr, nullptr);
    disconnect(this, &QarnProcess::ipV6Changed, nullptr, nullptr);
    disconnect(this, &QarnProcess::managerCreated, nullptr, nullptr);
    emit disconnectIntended();
    if (m_manager)
        disconnect(m_manager.get(), nullptr, nullptr, nullptr);
    // These four stop replies from changing the state during the teardown. executeCommand is left
    // connected, because the shutdown below may still have to reach the daemon.
    disconnect(&m_process, &QarnRemoteProcess::started, nullptr, nullptr);
    disconnect(&m_process, &QarnRemoteProcess::error, nullptr, nullptr);
    disconnect(&m_process, &QarnRemoteProcess::finished, nullptr, nullptr);
    disconnect(&m_process, &QarnRemoteProcess::allKilled, nullptr, nullptr);

    // Only a running program in the Connected state is shut down here. If the manager cannot do
    // it, the program itself is stopped.
    if (m_process.state() == Utils::RemoteProcess::Running && m_manager && m_state == Connected) {
        qDebug() << "{QarnProcess} Disconnected from vpn server successfully";
        bool done = false;
        if (!m_manager->shutdownTunnel(done)) {
            qWarning() << "{QarnProcess} Unable to shutdown tunnel, killing openvpn";
            m_process.stop(QString());
        }
    }
}

// OpenVPN can connect at any time; with WireGuard chosen, its provider must be ready first.
bool QarnProcess::readyConnect() const
{
    return !(m_settings.wireguardUse() && !m_wireGuardProvider->isReady());
}

void QarnProcess::onPrepareWireguard(QStringList availableKeys)
{
    m_wireGuardProvider->processKeys(availableKeys);
}

void QarnProcess::setKeyInfo(bool success, int networkErrorCode, QString pubKey, QString ipv4, QString ipv6,
                             int allowedDevices)
{
    // The provider learns the result in both cases. Of the failures, only the two codes below
    // produce a message for the user.
    m_wireGuardProvider->setKeyInfo(success, networkErrorCode, pubKey, ipv4, ipv6);
    if (success)
        return;
    if (networkErrorCode == 423) {
        emit showVPNInfo(tr("Too many key generations. Key regeneration will be available in 20 minutes."));
    } else if (networkErrorCode == 10004) {
        emit showVPNInfo(tr("You cannot have more than %1 public keys. <br>Check ").arg(allowedDevices) +
                         QStringLiteral("<a href=\"%1\">%2</a>")
                             .arg(QStringLiteral(QARN_WIREGUARD_KEYS_PAGE), tr("QARN keys control page")));
    }
}

void QarnProcess::onKillSwitchStopForced()
{
    setState(Stopped);
}

void QarnProcess::onKillSwitchActiveFlagChanged(bool active)
{
    m_killSwitchActive = active;
}

void QarnProcess::stopListeningServer()
{
    if (m_manager)
        m_manager->stopListeningServer();
}

// Stored before the emit, so a slot that reads the address back gets the new one. The end of the
// program resets it through setInternalIpNone.
void QarnProcess::onAssignIpV4(QString ip)
{
    m_internalIp = ip;
    emit internalIpChanged(ip);
}

void QarnProcess::onAssignIpV6(QString ip)
{
    m_ipV6 = ip;
    emit ipV6Changed(ip);
}

void QarnProcess::onAssignRouteGateway(QString ip)
{
    m_routeGateway = ip;
    emit routeGatewayChanged(ip);
}

void QarnProcess::onDeviceOpened(QString device)
{
    m_deviceName = device;
    emit deviceOpened(device);
    std::printf(">>> onDeviceOpened : %s\n\n", device.toLocal8Bit().constData());
    // When stdout is a pipe or a file it is buffered, and without the flush the line could appear
    // much later.
    std::fflush(stdout);
}

void QarnProcess::onDNSIpV6Pushed(bool isPushed)
{
    emit dnsIPv6Pushed(isPushed);
}

void QarnProcess::onLogReaded(QString line)
{
    // The casts give both branches the common base type that the conditional operator needs;
    // processLog is then the chosen provider's own.
    VpnProviderBase& provider = m_wireguard ? static_cast<VpnProviderBase&>(*m_wireGuardProvider)
                                            : static_cast<VpnProviderBase&>(*m_openVpnProvider);
    // m_inStatistics lives in the engine because a statistics block spans several calls.
    const QString word = provider.processLog(line, m_inStatistics);
    if (word.isEmpty())
        return;
    qDebug() << "{QarnProcess} Send signal" << word;
    emit monitorLogChanged(word);
}

void QarnProcess::onTcpChanged()
{
    qDebug().noquote() << QStringLiteral("{QarnProcess} On TCP Changed, TCP 443 is %1 in client settings")
                              .arg(Utils::BoolToString(m_tcp));
}

// A value that is no list gives an empty result, and an entry that is no number becomes 0: "443"
// and "x" give 443 and 0.
PortList QarnProcess::convertToPortList(const QVariant& ports) const
{
    PortList result;
    for (const QVariant& port : ports.toList())
        result << port.toInt();
    return result;
}

// Reconnection: the address-error words and the ping while the tunnel reconnects.

void QarnProcess::onAssignIpError()
{
    // Only the first error of a burst sends the word; m_state is not changed, so the tunnel's real
    // state is kept.
    if (!m_assignIpError) {
        m_assignIpError = true;
        emit stateChanged(stateWord(NetworkError));
    }
    m_assignIpCheckTimer.stop();
    // Each error starts the full wait again, so NetworkRestored comes assignIpCheckMs after the
    // last error and not after the first.
    m_assignIpCheckTimer.start(m_options.assignIpCheckMs);
}

void QarnProcess::onAssignIpCheckTimeout()
{
    // This timer is not set to single shot, so it has to be stopped by hand or it would keep
    // firing.
    m_assignIpCheckTimer.stop();
    if (m_assignIpError) {
        m_assignIpError = false;
        emit stateChanged(stateWord(NetworkRestored));
    }
}

// Drives the reconnection: a failed ping is repeated after a delay, and a successful one resets
// the tunnel. Outside Reconnecting a result starts neither.
void QarnProcess::onPingFinished(bool available)
{
    qDebug().noquote() << "{QarnProcess} Pinging finished, network is avialable: " +
                              QString::fromLatin1(available ? "true" : "false");
    if (!available) {
        // The flag limits a long outage to one PingFail word, however many pings fail; setState
        // clears it when the engine leaves Reconnecting.
        if (m_pingFail) {
            qDebug() << "{QarnProcess} Pingfail event already sent to front-end, skipping...";
        } else {
            emit stateChanged(stateWord(PingFail));
            m_pingFail = true;
            qDebug() << "{QarnProcess} Pingfail event sent to front-end";
        }
        if (m_state == Reconnecting)
            m_repingTimer.start(m_options.repingDelayMs);
        return;
    }
    if (m_state == Reconnecting) {
        // Stopped before the reset, so that onNetworkTimeout does not ask for a second one shortly
        // after.
        m_ping.stopTimeoutTimer();
        qDebug() << "{QarnProcess} network is available again, trying to restart";
        softwareReset();
    }
}

// The fallback when no ping succeeds: the tunnel is reset anyway and the timer started again, so
// attempts repeat for as long as the engine is reconnecting.
void QarnProcess::onNetworkTimeout()
{
    qDebug() << "{QarnProcess} network timeout (network connection is unavailable still)";
    if (m_state != Reconnecting)
        return;
    softwareReset();
    m_ping.startTimeoutTimer();
}

// Leaves the state alone; the engine moves on when the manager reports its next state. Without a
// manager nothing happens.
void QarnProcess::softwareReset()
{
    qDebug() << "{QarnProcess} Software reset";
    if (m_manager)
        m_manager->softwareReset(false);
}

} // namespace Qarn
} // namespace Qarnet
