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
#include "foundation/diagnostics/crashreporter.h"
#include "foundation/diagnostics/logs.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/ipc/linux/ipclinux.h"
#include "foundation/network/networktest.h"
#include "foundation/network/reachabilitynotifier.h"
#include "qarn/buildconfig.h"
#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"
#include "vpn/statistic.h"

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
QMutex Application::m_initializeMutex;

namespace {
constexpr int kQuitGuardMs = 15000;
constexpr int kQuitDelayMs = 2000;
constexpr int kStartProcessingDelayMs = 700;
constexpr int kCleanLinkWaitMs = 5000;
} // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv), m_qarn(m_settings)
{
    // Qt's own library paths stay: they hold the program folder and, on Debian, the system's
    // plug-ins (TLS back end, image formats, icons).
    {
        QMutexLocker lock(&m_initializeMutex);
        m_appInitialized = false;
    }
    connect(&m_updater, &Updater::fireVersion, this, &Application::checkForUpdatesRes, Qt::QueuedConnection);

    m_self = this;
    setQuitOnLastWindowClosed(false);
    setApplicationVersion(QStringLiteral(QARN_RELEASE));
    Utils::Autostart::setLaunchOnStartup(m_settings.launchOnStartup());
}

Application::~Application()
{
    if (m_trayIcon)
        m_trayIcon->hideSystemTrayIcon();
    m_userSettings.save();
    delete m_mainWindow;
    m_mainWindow = nullptr;
    finalizeChildObjects();
    qDebug() << "{Application} ----------- GOOD BYE -----------";
    if (m_self == this)
        m_self = nullptr;
}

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

QString Application::forcedTranslationFile(const QByteArray& marker)
{
    const QString code = QString::fromUtf8(marker.left(2));
    static const QStringList known{QStringLiteral("en"), QStringLiteral("sv"), QStringLiteral("de"),
                                   QStringLiteral("no")};
    if (!known.contains(code))
        return {};
    return QStringLiteral("project_") + code + QStringLiteral(".qm");
}

QString Application::localeTranslationFile(const QLocale& locale)
{
    if (locale.language() == QLocale::NorwegianBokmal || locale.language() == QLocale::NorwegianNynorsk)
        return QStringLiteral("project_no.qm");
    return {};
}

bool Application::start()
{
    if (m_options.daemonSocket.isEmpty())
        m_daemonProxy = new Utils::DaemonProxyIPC(this);
    else
        m_daemonProxy =
            new Utils::DaemonProxyIPC(std::make_shared<Utils::IPCLinux>(m_options.daemonSocket), this);
    qDebug() << "{Application} DaemonProxy started, waiting for connection";

    connect(m_daemonProxy, &Utils::DaemonProxyBase::initialConnectionStatusChanged, this,
            &Application::onDaemonProxyInitialConnectionStatusChanged);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::disconnect, this,
            &Application::onDaemonProxyInitialConnectionStatusChanged);

    RunGuard::setSignalHook([this](int event) { handleSignal(event); });
    RunGuard::startSignalReader();

    QMutexLocker lock(&m_initializeMutex);
    m_appInitialized = true;
    return true;
}

void Application::handleSignal(int event)
{
    if (event == RunGuard::QuitRequest) {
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
    if (m_componentsCreated || m_quitInProgress)
        return;
    qDebug() << "{Application} Got answer from DaemonProxy, continue";
    initComponents();
}

void Application::initComponents()
{
    m_componentsCreated = true;

    m_statistic = new Qarn::Statistic(this);
    m_fireWallController = new Qarn::FireWallController(m_daemonProxy, &m_settings, m_daemonProxy);
    m_networkTest = new Qarn::NetworkTest(this);
    if (!m_scriptApp)
        m_scriptApp = new ScriptApp(this);
    m_trayIcon = new TrayIcon(this);
    m_logs = new Logs(this);

    connect(&m_qarn, &Qarn::QarnProcess::nativeStateChanged, m_trayIcon, &TrayIcon::onQarnStateChanged);
    connect(&m_settings, &Qarn::Settings::enableBetaUpdatesChanged, this,
            &Application::onEnableBetaUpdatesChanged);

    const int mode = m_settings.killSwitch();
    m_trayIcon->onSettingsKillSwitchModeChanged(mode);
    m_fireWallController->setMode(mode);

    connect(&m_qarn, &Qarn::QarnProcess::managerCreated, m_statistic, &Qarn::Statistic::onQarnManager);
    connect(&m_qarn, &Qarn::QarnProcess::managerCreated, m_fireWallController,
            &Qarn::FireWallController::onQarnManagerCreated);
    connect(&m_qarn, &Qarn::QarnProcess::nativeStateChanged, m_fireWallController,
            &Qarn::FireWallController::onNativeQarnStateChanged);
    connect(&m_qarn, &Qarn::QarnProcess::serverIpChanged, m_fireWallController,
            &Qarn::FireWallController::setIPv4ServerQarn);
    connect(m_fireWallController, &Qarn::FireWallController::killSwitchActivatedChanged, &m_qarn,
            &Qarn::QarnProcess::onKillSwitchActiveFlagChanged);
    connect(this, &Application::fireVpnIPReady, ReachabilityNotifier::instance(),
            &ReachabilityNotifier::setVpnIP, Qt::QueuedConnection);
    connect(m_fireWallController, &Qarn::FireWallController::killSwitchStopForced, m_trayIcon,
            [this] { m_trayIcon->onQarnStateChanged(Qarn::QarnProcess::Stopped); });

    m_qarn.connectToDaemonProxy(m_daemonProxy);

    connect(&m_qarn, &Qarn::QarnProcess::nativeStateChanged, this, &Application::onQarnStateChanged);

    MacOSFunctions::setTrayIcon(m_trayIcon->systemTrayIcon());
    DockClickHandler::registerHandler();

    createMainWindow();

    QMetaObject::invokeMethod(this, &Application::checkForUpdates, Qt::QueuedConnection);
    qInfo().noquote() << QStringLiteral("{Application} qarn-daemon is running: ") +
                             (m_daemonProxy->isConnected() ? QStringLiteral("true")
                                                           : QStringLiteral("false"));
}

void Application::createMainWindow()
{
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
    QmlApp* controller = m_mainWindow->qmlApp();

    if (controller) {
        connect(controller, &QmlApp::prepareWireguard, &m_qarn, &Qarn::QarnProcess::onPrepareWireguard);
        connect(controller, &QmlApp::setKeyInfo, &m_qarn, &Qarn::QarnProcess::setKeyInfo);
        connect(&m_qarn, &Qarn::QarnProcess::showVPNInfo, controller, &QmlApp::showVPNInfo,
                Qt::QueuedConnection);
    }

    QTimer::singleShot(kStartProcessingDelayMs, m_mainWindow, &MainWindow::startProcessing);
    qDebug() << "{Application} Created main window";
    m_trayIcon->setPossibleConnect(false);

    connect(m_mainWindow, &MainWindow::quitRequest, this, &Application::onQuitRequest, Qt::DirectConnection);
    connect(&m_qarn, &Qarn::QarnProcess::nativeStateChanged, m_mainWindow, &MainWindow::onQarnStateChanged);
    if (controller) {
        connect(controller, &QmlApp::connectionPossibleChanged, m_trayIcon, &TrayIcon::setPossibleConnect);
        connect(controller, &QmlApp::acceptedUpdate, this, &Application::onConfirmUpdateDialogAccepted);
        // The controller's key registration is not public; the meta-object reaches it.
        connect(&m_qarn, SIGNAL(setKey(QString, QString)), controller, SLOT(onSetKey(QString, QString)),
                Qt::QueuedConnection);
        connect(&m_qarn, &Qarn::QarnProcess::needReconnection, controller, &QmlApp::wireGuardNeedReconnection,
                Qt::QueuedConnection);
    }

    if (m_settings.startMinimized())
        m_mainWindow->minimizeThisWindow();
    else
        m_mainWindow->showOnTop();
    m_mainWindow->adjustHeight();
}

void Application::checkForUpdates()
{
    QTimer::singleShot(0, this,
                       [this] { m_updater.checkForUpdates(m_settings.enableBetaUpdates(), isMacosArm64()); });
}

void Application::onEnableBetaUpdatesChanged(bool enabled)
{
    if (enabled)
        checkForUpdates();
}

void Application::checkForUpdatesRes(QString version)
{
    if (version.isEmpty() || !m_mainWindow || !m_mainWindow->qmlApp())
        return;
    emit m_mainWindow->qmlApp()->showUpdateDialog(version);
}

void Application::onConfirmUpdateDialogAccepted()
{
    qDebug() << "{Application} Going to start update";
    m_updateAccepted = true;
    if (m_mainWindow)
        m_mainWindow->requestToQuitApp();
}

void Application::onQarnStateChanged(Qarn::QarnProcess::State state)
{
    m_lastState = state;
    // A quit that waited for the tunnel to come down goes on from here.
    if (m_quitInProgress && state == Qarn::QarnProcess::Stopped)
        doQuit();
}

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
    if (!m_daemonProxy || !m_daemonProxy->isConnected()) {
        if (m_daemonProxy)
            emit m_daemonProxy->emergencyQuit();
        emergency = true;
    }

    QTimer::singleShot(kQuitGuardMs, this, &Application::onQuitGuardTimerEvent);
    m_quitInProgress = true;
    qDebug().noquote() << "{Application} Current state"
                       << Qarn::QarnProcess::getStateLongDescription(m_lastState);

    if (m_lastState == Qarn::QarnProcess::Stopped || emergency) {
        if (!emergency)
            settleKillSwitch();
        doQuit();
    } else {
        qDebug() << "{Application} Send signal to disconnect from VPN and close app";
        if (m_trayIcon)
            m_trayIcon->sendDisconnectSignal();
    }

    if (m_mainWindow)
        m_mainWindow->hide();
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
    if (m_updateAccepted)
        m_updater.updateApp(m_settings.enableBetaUpdates(), isMacosArm64());
    QTimer::singleShot(kQuitDelayMs, this, [] { QCoreApplication::exit(0); });
}

void Application::onQuitGuardTimerEvent()
{
    qDebug() << "{Application} Quit guard timer event <>";
    // The tunnel must not outlive the program, nor the kill switch stay up by accident.
    settleKillSwitch();
    finalizeChildObjects();
    m_userSettings.save();
    if (m_statistic)
        m_statistic->saveData();
    QCoreApplication::exit(0);
}

void Application::finalizeChildObjects()
{
    if (m_childObjectsFinalized)
        return;
    m_childObjectsFinalized = true;
    delete m_fireWallController;
    m_fireWallController = nullptr;
    m_qarn.finalize();
    qDebug() << "{Application} Finalizing child objects finished";
}

QString Application::clean()
{
    qDebug() << "{Application} Clean started";
    start();
    if (!m_daemonProxy->isConnected()) {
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
    m_fireWallController->clean();

    // The option promises the DNS half too.
    Qarn::DnsController dns(m_daemonProxy);
    QFutureWatcher<bool> watcher;
    QEventLoop loop;
    connect(&watcher, &QFutureWatcher<bool>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(dns.restoreDns());
    if (!watcher.isFinished())
        loop.exec();
    const bool restored = watcher.future().result();
    qDebug() << "{Application} Clean finished";
    return restored ? QString() : QStringLiteral("the DNS servers could not be restored");
}

} // namespace Qarnet
