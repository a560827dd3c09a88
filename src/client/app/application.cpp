/*
 * Runs the desktop client from the daemon link to the exit. start() opens the link, its first
 * report makes initComponents() build and wire the parts once, and from then on the engine's state
 * changes drive the tray, the notifications and the log. m_lastState, m_daemonLinkLost and
 * m_quitInProgress carry what one handler must know of another. A quit first asks the tunnel to
 * stop and continues in doQuit() when Stopped arrives, with a guard timer in case it never does.
 * clean() uses the link alone to remove the kill switch and restore DNS.
 */
#include "app/application.h"

#include "app/mainwindow.h"
#include "app/qmlapp.h"
#include "app/runguard.h"
#include "app/scriptapp.h"
#include "app/trayicon.h"
#include "app/versionreport.h"
#include "foundation/desktop/autostart.h"
#include "foundation/desktop/dockclickhandler.h"
#include "foundation/desktop/macosfunctions.h"
#include "foundation/desktop/speedtext.h"
#include "foundation/diagnostics/crashreporter.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/diagnostics/logs.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/network/networktest.h"
#include "foundation/network/reachabilitynotifier.h"
#include "foundation/utils.h"
#include "qarn/buildconfig.h"
#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"
#include "vpn/statistic.h"
#include "vpn/tunnel/connection.h"
#include "vpn/tunnel/parser.h"

#include <QCommandLineParser>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QLocale>
#include <QMutexLocker>
#include <QSysInfo>
#include <QTimer>

namespace Qarnet {

Application* Application::m_self = nullptr;
bool Application::m_appInitialized = false;
// Guards m_appInitialized, which must be read and written only under this lock.
QMutex Application::m_initializeMutex;

namespace {
// The longest a quit may wait for the tunnel before onQuitGuardTimerEvent() ends the program.
constexpr int kQuitGuardMs = 15000;
// The pause between doQuit() and the exit, during which the event loop still runs.
constexpr int kQuitDelayMs = 2000;
constexpr int kStartProcessingDelayMs = 700;
constexpr int kCleanLinkWaitMs = 5000;
constexpr int kFlushWaitMs = 1000;
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv), m_qarn(m_settings)
{
    // Qt's own library paths stay: they hold the program folder and, on Debian, the system's
    // plug-ins (TLS back end, image formats, icons).
    {
        QMutexLocker lock(&m_initializeMutex);
        m_appInitialized = false;
    }
    // Queued, so the answer is handled from the event loop and not inside the updater's own call.
    connect(&m_updater, &Updater::fireVersion, this, &Application::checkForUpdatesRes, Qt::QueuedConnection);

    m_self = this;
    // The client goes on in the tray when its window is closed; ending it is left to
    // onQuitRequest(), which takes the tunnel down first.
    setQuitOnLastWindowClosed(false);
    setApplicationVersion(QStringLiteral(QARN_RELEASE));
    // Applied at each start, so the system's autostart entry follows the saved setting again if it
    // was changed elsewhere.
    Utils::Autostart::setLaunchOnStartup(m_settings.launchOnStartup());
}

Application::~Application()
{
    if (m_trayIcon)
        m_trayIcon->hideSystemTrayIcon();
    m_userSettings.save();
    // The window was given pointers to the kill switch controller and the engine, so it goes
    // before they are finalized.
    delete m_mainWindow;
    m_mainWindow = nullptr;
    // Does nothing if the quit guard has already finalized them.
    finalizeChildObjects();
    qDebug() << "{Application} ----------- GOOD BYE -----------";
    if (m_self == this)
        m_self = nullptr;
}

// Returns false with the parser's message for an unknown or malformed option. Help and version
// requests don't return at all: showHelp() and showVersion() print and end the process.
bool Application::parseCommandLine(QString* error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("QARN desktop client"));
    parser.addHelpOption();
    parser.addVersionOption();
    QCommandLineOption cleanOption(QStringList{QStringLiteral("c"), QStringLiteral("clean")},
                                   QCoreApplication::translate("main", "Clean KillSwitch and DnsChecker."));
    QCommandLineOption webSockOption(QStringList{QStringLiteral("w"), QStringLiteral("websock")},
                                     QCoreApplication::translate("main", "Run WebSocket server."));
    QCommandLineOption socketOption(QStringLiteral("daemon-socket"),
                                    QStringLiteral("The daemon's socket (for tests)."),
                                    QStringLiteral("path"));
    parser.addOption(cleanOption);
    parser.addOption(webSockOption);
    parser.addOption(socketOption);

    // parse() reports an error to the caller, where process() would have ended the program itself.
    if (!parser.parse(arguments())) {
        if (error)
            *error = parser.errorText();
        return false;
    }
    if (parser.isSet(QStringLiteral("help")))
        parser.showHelp(0);
    if (parser.isSet(QStringLiteral("version")))
        parser.showVersion();

    m_options.clean = parser.isSet(cleanOption);
    m_options.webSock = parser.isSet(webSockOption);
    // Empty when the option is absent, which start() takes as the choice of the usual link.
    m_options.daemonSocket = parser.value(socketOption);
    return true;
}

Utils::DaemonProxyBase* Application::daemonProxy() const
{
    return m_daemonProxy;
}

bool Application::appInitialized()
{
    QMutexLocker lock(&m_initializeMutex);
    return m_appInitialized;
}

// Only the first two bytes count, so a marker of "sv" plus a line break gives project_sv.qm. The
// match is case-sensitive, and an unknown or shorter marker gives an empty name.
QString Application::forcedTranslationFile(const QByteArray& marker)
{
    const QString code = QString::fromUtf8(marker.left(2));
    static const QStringList known{QStringLiteral("en"), QStringLiteral("sv"), QStringLiteral("de"),
                                   QStringLiteral("no")};
    if (!known.contains(code))
        return {};
    return QStringLiteral("project_") + code + QStringLiteral(".qm");
}

// Both written forms of Norwegian share one file, whose name uses the general code "no". For other
// languages the result is empty and the choice is left to the caller.
QString Application::localeTranslationFile(const QLocale& locale)
{
    if (locale.language() == QLocale::NorwegianBokmal || locale.language() == QLocale::NorwegianNynorsk)
        return QStringLiteral("project_no.qm");
    return {};
}

// Returns without waiting for the daemon; the components are built later, when the link first
// reports its state. Outside clean mode nothing is visible until then.
bool Application::start()
{
    if (m_options.daemonSocket.isEmpty())
        m_daemonProxy = new Utils::DaemonProxyIPC(this);
    else
        m_daemonProxy =
            new Utils::DaemonProxyIPC(std::make_shared<Utils::IPCLinux>(m_options.daemonSocket), this);
    qDebug() << "{Application} DaemonProxy started, waiting for connection";

    // The first status and a lost link lead to the same slot, so the window also comes up when the
    // daemon isn't running.
    connect(m_daemonProxy, &Utils::DaemonProxyBase::initialConnectionStatusChanged, this,
            &Application::onDaemonProxyInitialConnectionStatusChanged);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::disconnect, this,
            &Application::onDaemonProxyInitialConnectionStatusChanged);
    // Connected after the slot above, and slots run in the order of connection: on a first failure
    // the window exists by the time it is told that the daemon is gone.
    connect(m_daemonProxy, &Utils::DaemonProxyBase::disconnect, this,
            &Application::onDaemonProxyDisconnected);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::connected, this, &Application::onDaemonProxyConnected);

    // The hook is installed before the reader starts, so that no event is read without a receiver.
    RunGuard::setSignalHook([this](int event) { handleSignal(event); });
    RunGuard::startSignalReader();

    QMutexLocker lock(&m_initializeMutex);
    // Set last: until here handleSignal() drops quit requests.
    m_appInitialized = true;
    return true;
}

void Application::handleSignal(int event)
{
    if (event == RunGuard::QuitRequest) {
        // Also false once a quit has begun, so repeated signals don't start it again.
        if (!appInitialized())
            return;
        qDebug() << "{Application} Quit requested by a signal";
        onQuitRequest();
    } else if (event == RunGuard::ShowRequest) {
        if (m_mainWindow)
            m_mainWindow->showOnTop();
    }
}

void Application::onDaemonProxyInitialConnectionStatusChanged()
{
    // Clean mode only borrows the link: the components would set the kill switch's mode again.
    if (m_componentsCreated || m_quitInProgress || m_options.clean)
        return;
    qDebug() << "{Application} Got answer from DaemonProxy, continue";
    initComponents();
}

void Application::initComponents()
{
    // Set before anything is built, so that a status report arriving during construction can't
    // build a second set.
    m_componentsCreated = true;

    m_statistic = new Qarn::Statistic(this);
    m_fireWallController = new Qarn::FireWallController(m_daemonProxy, &m_settings, m_daemonProxy);
    m_networkTest = new Qarn::NetworkTest(this);
    // An existing script object is kept.
    if (!m_scriptApp)
        m_scriptApp = new ScriptApp(this);
    m_trayIcon = new TrayIcon(this);
    m_logs = new Logs(this);

    Components components;
    components.application = this;
    components.trayIcon = m_trayIcon;
    components.settings = &m_settings;
    components.qarn = &m_qarn;
    components.statistic = m_statistic;
    components.fireWallController = m_fireWallController;
    components.daemonProxy = m_daemonProxy;
    // Comes before the window is created, so the kill switch and the tray already have the saved
    // mode when the page code first sees them.
    wireComponents(components);

    MacOSFunctions::setTrayIcon(m_trayIcon->systemTrayIcon());
    DockClickHandler::registerHandler();

    createMainWindow();

    // Queued, so the check starts only after start-up has returned to the event loop.
    QMetaObject::invokeMethod(this, &Application::checkForUpdates, Qt::QueuedConnection);
    qInfo().noquote() << QStringLiteral("{Application} qarn-daemon is running: ") +
                             (m_daemonProxy->isConnected() ? QStringLiteral("true")
                                                           : QStringLiteral("false"));
}

// Works only on the parts passed in. The application, tray, statistic and kill switch may each be
// null and their connections are then left out; the settings and the engine are required.
void Application::wireComponents(const Components& c)
{
    using Qarn::FireWallController;
    using Qarn::QarnProcess;
    Application* app = c.application;
    TrayIcon* tray = c.trayIcon;
    FireWallController* killSwitch = c.fireWallController;

    if (tray && app)
        connect(tray, &TrayIcon::disableKillSwitchAction, app, &Application::onDisableKillSwitchAction);
    if (tray)
        connect(c.qarn, &QarnProcess::nativeStateChanged, tray, &TrayIcon::onQarnStateChanged);
    if (app) {
        connect(c.settings, &Qarn::Settings::killSwitchChanged, app,
                &Application::onSettingsKillSwitchModeChanged);
        connect(c.settings, &Qarn::Settings::enableBetaUpdatesChanged, app,
                &Application::onEnableBetaUpdatesChanged);
    }

    // The change signal reports only later edits, so the saved mode has to be handed over once by
    // hand.
    const int mode = c.settings->killSwitch();
    if (tray)
        tray->onSettingsKillSwitchModeChanged(mode);
    if (killSwitch)
        killSwitch->setMode(mode);

    if (c.statistic)
        connect(c.qarn, &QarnProcess::managerCreated, c.statistic, &Qarn::Statistic::onQarnManager);
    if (killSwitch) {
        // The kill switch is connected to the engine's states ahead of the application, so its own
        // slot has run before onQarnStateChanged() asks whether it fired.
        connect(c.qarn, &QarnProcess::managerCreated, killSwitch, &FireWallController::onQarnManagerCreated);
        connect(c.qarn, &QarnProcess::nativeStateChanged, killSwitch,
                &FireWallController::onNativeQarnStateChanged);
        connect(c.qarn, &QarnProcess::serverIpChanged, killSwitch, &FireWallController::setIPv4ServerQarn);
        // The way back: the engine learns from the kill switch when it goes up or down.
        connect(killSwitch, &FireWallController::killSwitchActivatedChanged, c.qarn,
                &QarnProcess::onKillSwitchActiveFlagChanged);
    }
    if (app)
        connect(app, &Application::fireVpnIPReady, ReachabilityNotifier::instance(),
                &ReachabilityNotifier::setVpnIP, Qt::QueuedConnection);
    if (killSwitch && tray) {
        // The kill switch came down under the tunnel: the tray shows it, whatever the engine says.
        connect(killSwitch, &FireWallController::killSwitchStopForced, tray,
                [tray] { tray->onQarnStateChanged(QarnProcess::Stopped); });
    }

    // Comes after the statistic and the kill switch are listening, so they miss nothing the engine
    // reports once it has the link.
    c.qarn->connectToDaemonProxy(c.daemonProxy);

    if (!app)
        return;
    connect(Qarn::Tunnel::Parser::Instance(), &Qarn::Tunnel::Parser::pushReplyParsed, app,
            &Application::onPushReplyParsed);
    if (c.statistic)
        connect(c.statistic, &Qarn::Statistic::currentSpeed, app, &Application::onCurrentSpeed);
    // Placed after the tray's and the kill switch's connections to the same signal; keep that
    // order.
    connect(c.qarn, &QarnProcess::nativeStateChanged, app, &Application::onQarnStateChanged);
    if (killSwitch)
        connect(killSwitch, &FireWallController::killswitchState, app, &Application::onKillswitchState);
    connect(ReachabilityNotifier::instance(), &ReachabilityNotifier::stateChanged, app,
            &Application::onReachabilityChanged);
}

void Application::createMainWindow()
{
    // The objects are handed over under these names, so renaming a key breaks whatever looks it
    // up.
    QHash<QString, QObject*> objects;
    objects.insert(QStringLiteral("qarn"), &m_qarn);
    objects.insert(QStringLiteral("killSwitch"), m_fireWallController);
    objects.insert(QStringLiteral("traceroute"), m_networkTest);
    objects.insert(QStringLiteral("application"), m_scriptApp);
    objects.insert(QStringLiteral("trayIcon"), m_trayIcon);
    objects.insert(QStringLiteral("logs"), m_logs);
    objects.insert(QStringLiteral("statistic"), m_statistic);
    objects.insert(QStringLiteral("userSettings"), &m_userSettings);
    objects.insert(QStringLiteral("clientSettings"), &m_settings);

    m_mainWindow = new MainWindow(m_daemonProxy, m_trayIcon, objects, m_options.webSock, nullptr);
    // May be null, hence the checks around each group of connections.
    QmlApp* controller = m_mainWindow->qmlApp();

    connect(this, &QApplication::focusChanged, this, &Application::onFocusChanged);
    if (controller) {
        connect(controller, &QmlApp::prepareWireguard, &m_qarn, &Qarn::QarnProcess::onPrepareWireguard);
        connect(&m_qarn, &Qarn::QarnProcess::showVPNInfo, controller, &QmlApp::showVPNInfo,
                Qt::QueuedConnection);
    }

    // The window is the timer's context, so the call is dropped if the window is deleted within
    // the delay.
    QTimer::singleShot(kStartProcessingDelayMs, m_mainWindow, &MainWindow::startProcessing);
    qDebug() << "{Application} Created main window";
    // Connecting from the tray stays off until the controller reports that it is possible.
    m_trayIcon->setPossibleConnect(false);

    // Direct, so the quit has been recorded and begun by the time the window's emit returns.
    connect(m_mainWindow, &MainWindow::quitRequest, this, &Application::onQuitRequest, Qt::DirectConnection);
    connect(&m_qarn, &Qarn::QarnProcess::nativeStateChanged, m_mainWindow, &MainWindow::onQarnStateChanged);
    if (controller) {
        connect(controller, &QmlApp::connectionPossibleChanged, m_trayIcon, &TrayIcon::setPossibleConnect);
        connect(controller, &QmlApp::acceptedUpdate, this, &Application::onConfirmUpdateDialogAccepted);
        connect(controller, &QmlApp::setKeyInfo, &m_qarn, &Qarn::QarnProcess::setKeyInfo);
        // The controller's key registration is not public; the meta-object reaches it.
        connect(&m_qarn, SIGNAL(setKey(QString, QString)), controller, SLOT(onSetKey(QString, QString)),
                Qt::QueuedConnection);
        connect(&m_qarn, &Qarn::QarnProcess::needReconnection, controller, &QmlApp::wireGuardNeedReconnection,
                Qt::QueuedConnection);
    }
    // Runs during the emit, while the controller's slot for the same signal is queued. The
    // regeneration flag is therefore set before the controller starts to reconnect.
    connect(&m_qarn, &Qarn::QarnProcess::needReconnection, this, &Application::onWireGuardNeedReconnection);

    // Done after the connections, so that nothing the window sends while being shown is lost.
    if (m_settings.startMinimized())
        m_mainWindow->minimizeThisWindow();
    else
        m_mainWindow->showOnTop();
    m_mainWindow->adjustHeight();
}

void Application::checkForUpdates()
{
    // The beta setting is read when the timer fires, not when the check is asked for.
    QTimer::singleShot(0, this,
                       [this] { m_updater.checkForUpdates(m_settings.enableBetaUpdates(), isMacosArm64()); });
}

void Application::onEnableBetaUpdatesChanged(bool enabled)
{
    // Leaving the beta channel starts no check; only joining it can offer something new at once.
    if (enabled)
        checkForUpdates();
}

void Application::checkForUpdatesRes(QString version)
{
    // An empty version means there is nothing to offer, and the user isn't disturbed.
    if (version.isEmpty() || !m_mainWindow || !m_mainWindow->qmlApp())
        return;
    emit m_mainWindow->qmlApp()->showUpdateDialog(version);
}

void Application::onConfirmUpdateDialogAccepted()
{
    qDebug() << "{Application} Going to start update";
    // Only remembers the choice. doQuit() starts the updater, after the tunnel is down and the
    // settings are saved.
    m_updateAccepted = true;
    if (m_mainWindow)
        m_mainWindow->requestToQuitApp();
}

// ---- Reactions ----

void Application::notify(const QString& title, const QString& text)
{
    if (!m_settings.enableNotifications())
        return;
    // A sink, when set, replaces the system notification altogether; the setting above silences
    // both.
    if (m_notificationSink)
        m_notificationSink(title, text);
    else
        MacOSFunctions::postNotificationWithPopup(title, text, QPixmap());
}

void Application::showSpeed(uint downSpeed, uint upSpeed)
{
    // The badge is updated even when there is no tray icon.
    MacOSFunctions::setBadgeSpeedStatistics(downSpeed, upSpeed);
    // Many tray hosts draw the icon too small for the badge to be read.
    if (!m_trayIcon)
        return;
    // Two zeros stand for "no rates" and remove the text. If only one direction is idle, both are
    // shown.
    if (downSpeed == 0 && upSpeed == 0) {
        m_trayIcon->setRatesText(QString());
        return;
    }
    const QString down = SpeedText::stringForSpeed(SpeedText::kilobitsPerSecond(downSpeed));
    const QString up = SpeedText::stringForSpeed(SpeedText::kilobitsPerSecond(upSpeed));
    m_trayIcon->setRatesText(QStringLiteral("\u2193 %1  \u2191 %2").arg(down, up));
}

void Application::onQarnStateChanged(Qarn::QarnProcess::State state)
{
    using Qarn::QarnProcess;
    // Read once at the start, before the handling below touches the kill switch.
    const bool fired = m_fireWallController && m_fireWallController->killSwitchEventFired();
    qDebug().noquote() << "{Application}" << QarnProcess::getStateLongDescription(state)
                       << "killswitch state: " + Utils::BoolToString(fired);

    const QString enjoy = tr("Enjoy your privacy! You are now browsing the internet completely anonymously.");
    switch (state) {
    case QarnProcess::Stopped:
        // Silent when the tunnel never came up, when the kill switch fired and gives its own
        // notice, and when the stop is part of a key regeneration that ends in a reconnection.
        if (m_wasConnected && !fired && !m_keysRegeneration)
            notify(tr("You\u2019ve disconnected from QARN!"),
                   tr("You are no longer protected by QARN. We recommend you connect again."));
        m_wasConnected = false;
        Debug::richLogMessage(QStringLiteral("DISCONNECTION PROCESS COMPLETED"));
        if (m_quitInProgress) {
            // The quit waited for the tunnel to come down; it goes on from here.
            doQuit();
            return;
        }
        break;
    case QarnProcess::Connected:
        m_wasConnected = true;
        if (m_keysRegeneration)
            notify(tr("Reconnected to QARN after keys regeneration!"), enjoy);
        else
            notify(tr("You are connected to QARN!"), enjoy);
        // Cleared only here, so the stops on the way to the new connection stay silent.
        m_keysRegeneration = false;
        Debug::richLogMessage(QStringLiteral("CONNECTION PROCESS COMPLETED"));
        break;
    case QarnProcess::Disconnecting:
        // Activation is allowed again on the way down and barred during Prepare below, so the two
        // cases belong together.
        if (m_fireWallController)
            m_fireWallController->setModeActivationIsAllowed(true);
        break;
    case QarnProcess::Prepare: {
        if (m_fireWallController)
            m_fireWallController->setModeActivationIsAllowed(false);
        // Without a controller the IPv6 and compression entries are logged as off.
        const QmlApp* controller = m_mainWindow ? m_mainWindow->qmlApp() : nullptr;
        const QString entry =
            QStringLiteral("CONNECTION PROCESS STARTED (Activate killswitch: %1")
                .arg(Utils::BoolToString(!m_settings.isKillSwitchDisabled())) +
            QStringLiteral(", TCP 443:  %1").arg(Utils::BoolToString(m_settings.tcp())) +
            QStringLiteral(", IPv6: %1").arg(Utils::BoolToString(controller && controller->settingsIPv6())) +
            QStringLiteral(", compression: %1")
                .arg(Utils::BoolToString(controller && controller->settingsCompression())) +
            QStringLiteral(", minimize to system tray: %1)")
                .arg(Utils::BoolToString(m_settings.runClientInTray()));
        Debug::richLogMessage(entry);
        break;
    }
    default:
        break;
    }

    // Rates belong to an established tunnel; any other state removes them from the badge and the
    // tray.
    if (state != QarnProcess::Connected)
        showSpeed(0, 0);
    if (m_daemonLinkLost)
        return; // the state the link was lost in is the one to come back to
    if (state == QarnProcess::Stopped) {
        qDebug() << "Reset Connection state after disconnection";
        ReachabilityNotifier::instance()->reset();
    }
    // Written last, so during the handling above it still holds the previous state. The quit
    // branch returns earlier and leaves it unchanged.
    m_lastState = state;
}

// Reacts to two exact words from the kill switch controller and ignores the rest, a failed removal
// among them; the tray entry then stays visible.
void Application::onKillswitchState(const QString& message)
{
    if (message == QLatin1String("killswitchactive")) {
        if (m_trayIcon)
            m_trayIcon->setKillSwitchItemVisible(true);
        if (m_mainWindow)
            m_mainWindow->showOnTop();
        // Says why the internet is gone.
        notify(tr("Killswitch activated!"),
               tr("You\u2019ve lost the connection to QARN. Internet access has been temporarily disabled to "
                  "prevent exposure."));
    } else if (message == QLatin1String("ks_deactivate_ok")) {
        // The entry is hidden only if the kill switch had fired; a routine removal leaves the tray
        // alone.
        if (m_fireWallController && m_fireWallController->killSwitchEventFired() && m_trayIcon)
            m_trayIcon->setKillSwitchItemVisible(false);
    }
}

void Application::onDisableKillSwitchAction()
{
    // With the kill switch disabled in the settings the tray action does nothing.
    if (m_fireWallController && !m_settings.isKillSwitchDisabled())
        m_fireWallController->runTaskToRemoveKillSwitch();
}

void Application::onSettingsKillSwitchModeChanged(int mode)
{
    if (m_trayIcon)
        m_trayIcon->onSettingsKillSwitchModeChanged(mode);
    if (m_fireWallController)
        m_fireWallController->setMode(mode);
}

void Application::onPushReplyParsed(bool ok)
{
    if (!ok) {
        qDebug().noquote() << "{Application} PUSH parse failed:"
                           << Qarn::Tunnel::Parser::Instance()->errorString();
        return;
    }
    qDebug() << "{Application} PUSH-message parsed successfully";
    Qarn::Tunnel::Connection* connection = Qarn::Tunnel::Connection::instance();
    // Only a valid IPv4 address is passed on to the reachability notifier.
    if (connection->isIPv4Valid())
        emit fireVpnIPReady(connection->ipv4());
}

void Application::onReachabilityChanged(bool online, bool isRouteChange)
{
    Q_UNUSED(online)
    using Qarn::QarnProcess;
    // In the remaining states there is no tunnel to restart, so a network change is ignored.
    if (m_lastState != QarnProcess::Started && m_lastState != QarnProcess::Connected &&
        m_lastState != QarnProcess::Reconnecting && m_lastState != QarnProcess::Prepare)
        return;
    qDebug().noquote() << "{Application} Send 'reconnect' signal due to " +
                              (isRouteChange ? QStringLiteral("DEFAULT ROUTE")
                                             : QStringLiteral("AVAILABLE IPs")) +
                              " change";
    // OpenVPN follows the default route; a WireGuard tunnel follows the local addresses.
    const bool wireguard = m_settings.wireguardUse();
    // Equal values are the pairs that don't matter: a route change under WireGuard, or an address
    // change under OpenVPN. A route change with OpenVPN (true, false) passes and reconnects.
    if (isRouteChange == wireguard)
        return;
    // Reset before the reconnect, so that the notifier starts afresh for the new tunnel.
    ReachabilityNotifier::instance()->reset();
    if (m_trayIcon)
        m_trayIcon->sendReconnectSignal();
}

void Application::onDaemonProxyDisconnected()
{
    // From now until the link returns, onQarnStateChanged() leaves m_lastState alone. A tunnel
    // that was Connected is thus still remembered as such, even if the engine reports Stopped
    // meanwhile.
    m_daemonLinkLost = true;
    if (m_mainWindow && m_mainWindow->qmlApp())
        m_mainWindow->qmlApp()->setDaemonState(false);
    qDebug() << "{Application} Daemon proxy disconnected";
}

void Application::onDaemonProxyConnected()
{
    qDebug().noquote() << "{Application} Daemon proxy connected, got after reconnect state: " +
                              Utils::BoolToString(m_daemonLinkLost) + ", prev " +
                              Qarn::QarnProcess::getStateLongDescription(m_lastState);
    QmlApp* controller = m_mainWindow ? m_mainWindow->qmlApp() : nullptr;
    if (controller)
        controller->setDaemonState(true);
    // The first connection of a session ends here; only a link that was lost needs recovery.
    if (!m_daemonLinkLost)
        return;
    m_daemonLinkLost = false;
    if (m_lastState != Qarn::QarnProcess::Connected)
        return;
    // The daemon restarted under a tunnel shown as up: start it again.
    qDebug() << "{Application} trying to reconnect...";
    // A persistent kill switch is set up again in the daemon, any other enabled one is removed,
    // and then the controller is stopped. This precedes the connect signal, so the new tunnel
    // starts from a settled state.
    if (m_fireWallController) {
        if (m_settings.isKillSwitchPersistent())
            m_fireWallController->setMode(m_settings.killSwitch());
        else if (!m_settings.isKillSwitchDisabled())
            m_fireWallController->runTaskToRemoveKillSwitch();
        m_fireWallController->forceStop();
    }
    if (controller)
        controller->sendConnectSignal();
    qDebug() << "{Application} On daemon-proxy connected finished";
}

void Application::onWireGuardNeedReconnection()
{
    // Read by onQarnStateChanged(), which suppresses the disconnect notice and words the next
    // connection as a reconnection.
    m_keysRegeneration = true;
}

void Application::onCurrentSpeed(uint downSpeed, uint upSpeed)
{
    showSpeed(downSpeed, upSpeed);
}

void Application::onFocusChanged(QWidget* old, QWidget* now)
{
    if (!m_mainWindow)
        return;
    // No old widget means that focus came from outside the program, and no new one that it left. A
    // move between two of its own widgets changes nothing.
    if (!old)
        m_mainWindow->setBackground(false);
    else if (!now)
        m_mainWindow->setBackground(true);
}

// Leaves the kill switch as it should be once the program is gone: persistent mode is applied
// again and outlasts the exit, otherwise an active one is removed so that the user keeps internet
// access.
void Application::settleKillSwitch()
{
    if (!m_fireWallController)
        return;
    if (m_settings.isKillSwitchPersistent())
        m_fireWallController->setMode(m_settings.killSwitch());
    else if (m_fireWallController->killSwitchActivated())
        m_fireWallController->runTaskToRemoveKillSwitch();
}

void Application::onQuitRequest()
{
    stopSentry();
    // Switched off before the disconnect is sent, or the tunnel's wanted end would count as a lost
    // connection.
    if (m_fireWallController)
        m_fireWallController->setEnableKillSwitchEventAtOpenVpnExit(false);
    {
        QMutexLocker lock(&m_initializeMutex);
        m_appInitialized = false;
    }
    qDebug() << "{Application} Quit requested";
    if (m_quitInProgress) {
        qDebug() << "{Application} Quit procedure in progress, skipping..";
        return;
    }

    bool emergency = false;
    // Without the daemon no command can be carried out, so the quit waits neither for the tunnel
    // nor for the kill switch.
    if (!m_daemonProxy || !m_daemonProxy->isConnected()) {
        if (m_daemonProxy)
            emit m_daemonProxy->emergencyQuit();
        emergency = true;
    }

    // Started before the disconnect, so the program ends even if Stopped never arrives.
    QTimer::singleShot(kQuitGuardMs, this, &Application::onQuitGuardTimerEvent);
    // Must be set before doQuit(), which otherwise returns at once, and before the disconnect
    // signal, since the Stopped handler continues the quit only if it sees this flag.
    m_quitInProgress = true;
    qDebug().noquote() << "{Application} Current state"
                       << Qarn::QarnProcess::getStateLongDescription(m_lastState);

    if (m_lastState == Qarn::QarnProcess::Stopped || emergency) {
        if (!emergency)
            settleKillSwitch();
        doQuit();
    } else {
        qDebug() << "{Application} Send signal to disconnect from VPN and close app";
        // The quit goes on in onQarnStateChanged() when the engine reports Stopped.
        if (m_trayIcon)
            m_trayIcon->sendDisconnectSignal();
    }

    if (m_mainWindow)
        m_mainWindow->hide();
    // The menu is disabled but the icon stays until doQuit(), as a sign that the program is still
    // ending.
    if (m_trayIcon)
        m_trayIcon->deactivateTrayIconMenu();
}

void Application::doQuit()
{
    qDebug() << "{Application} Do quit";
    if (!m_quitInProgress)
        return;
    if (m_trayIcon)
        m_trayIcon->hideSystemTrayIcon();
    m_userSettings.save();
    if (m_statistic)
        m_statistic->saveData();
    // After the saving above, so that the updater starts with settings and statistics on disk.
    if (m_updateAccepted)
        m_updater.updateApp(m_settings.enableBetaUpdates(), isMacosArm64());
    // The guard timer keeps running: if the tunnel stops 14 s after the request, this exit would
    // come at 16 s and the guard ends the program first, at 15 s.
    QTimer::singleShot(kQuitDelayMs, this, [this] {
        flushDaemonLink();
        QCoreApplication::exit(0);
    });
}

void Application::onQuitGuardTimerEvent()
{
    qDebug() << "{Application} Quit guard timer event <>";
    // The tunnel must not outlive the program (the tunnel tools would), nor the kill switch and
    // the tunnel's DNS stay by accident.
    endTunnelNow();
    // Has to come before finalizeChildObjects(), which deletes the kill switch controller.
    settleKillSwitch();
    // With a persistent kill switch the DNS setting is left alone, in line with the block that
    // stays up.
    if (m_daemonProxy && m_daemonProxy->isConnected() && !m_settings.isKillSwitchPersistent()) {
        Qarn::DnsController dns(m_daemonProxy);
        dns.restoreDns();
    }
    finalizeChildObjects();
    m_userSettings.save();
    if (m_statistic)
        m_statistic->saveData();
    // Last, because commands still waiting would be lost when the event loop ends.
    flushDaemonLink();
    QCoreApplication::exit(0);
}

void Application::endTunnelNow()
{
    const Qarn::QarnProcess::State state = m_qarn.nativeState();
    if (state == Qarn::QarnProcess::Stopped || state == Qarn::QarnProcess::Connected)
        return; // nothing runs, or finalizing shuts the tunnel down in order
    if (!m_daemonProxy || !m_daemonProxy->isConnected())
        return;
    // A stop that never finished: the daemon ends the tunnel program of that kind.
    const bool wireguard = m_qarn.property("wireguard").toBool();
    qDebug().noquote() << "{Application} Tunnel still" << Qarn::QarnProcess::stateWord(state)
                       << ", ending it";
    m_daemonProxy->sendCommand(wireguard ? QStringLiteral("killqarn wireguard")
                                         : QStringLiteral("killqarn openvpn"));
}

void Application::flushDaemonLink()
{
    // A failed flush is only logged; it doesn't hold up the exit.
    if (m_daemonProxy && !m_daemonProxy->flush(kFlushWaitMs))
        qWarning() << "{Application} Not every command reached the daemon before the end";
}

void Application::finalizeChildObjects()
{
    if (m_childObjectsFinalized)
        return;
    // Set before the work, so that the quit guard and the destructor can both call this and only
    // the first call acts.
    m_childObjectsFinalized = true;
    // Deleting the controller also cuts its connections, so it no longer reacts to the states the
    // engine passes through in finalize().
    delete m_fireWallController;
    m_fireWallController = nullptr;
    m_qarn.finalize();
    qDebug() << "{Application} Finalizing child objects finished";
}

// Returns an empty string on success and otherwise one reason. It relies on the clean option being
// set, which keeps start() from leading to the full set of components.
QString Application::clean()
{
    qDebug() << "{Application} Clean started";
    start();
    if (!m_daemonProxy->isConnected()) {
        // Waits in a local event loop until the link is up, the attempt fails or the time runs
        // out. The reason isn't recorded, so the link is tested again afterwards.
        QEventLoop loop;
        QTimer::singleShot(kCleanLinkWaitMs, &loop, &QEventLoop::quit);
        connect(m_daemonProxy, &Utils::DaemonProxyBase::connected, &loop, &QEventLoop::quit);
        connect(m_daemonProxy, &Utils::DaemonProxyBase::disconnect, &loop, &QEventLoop::quit);
        loop.exec();
    }
    if (!m_daemonProxy->isConnected()) {
        qDebug() << "{Application} Clean finished";
        return QStringLiteral("the daemon could not be reached");
    }
    m_fireWallController = new Qarn::FireWallController(m_daemonProxy, &m_settings, m_daemonProxy);
    QString removal;
    // Connected before clean() is called, so an answer given during the call is caught too. Only
    // words beginning with "ks_deactivate" count, and the last one wins.
    connect(m_fireWallController, &Qarn::FireWallController::killswitchState, this,
            [&removal](const QString& word) {
                if (word.startsWith(QLatin1String("ks_deactivate")))
                    removal = word;
            });
    m_fireWallController->clean();

    // The option promises the DNS half too.
    Qarn::DnsController dns(m_daemonProxy);
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(dns.restoreDns());
    // The loop is entered only while the work is still running, since it has no timeout of its
    // own.
    if (!watcher.isFinished())
        loop.exec();
    const bool restored = watcher.future().result();
    qDebug() << "{Application} Clean finished";
    // The kill switch is reported first: if both halves fail, the caller sees only its message.
    // DNS has been attempted in either case.
    if (removal != QLatin1String("ks_deactivate_ok"))
        return removal.isEmpty() ? QStringLiteral("the daemon did not answer the kill switch's removal")
                                 : QStringLiteral("the daemon could not remove the kill switch");
    return restored ? QString() : QStringLiteral("the DNS servers could not be restored");
}

} // namespace Qarnet
