// The GUI's application object: owns the long-lived objects, builds the components once the daemon
// link has answered, creates the window and runs the quit procedure.
#pragma once

#include "app/updater.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "vpn/qarnprocess.h"

#include <QApplication>
#include <QMutex>
#include <QString>

#include <functional>
#include <memory>

namespace Qarnet {

class MainWindow;
class ScriptApp;
class TrayIcon;
class Logs;

namespace Utils {
class DaemonProxyIPC;
class DaemonProxyBase;
} // namespace Utils

namespace Qarn {
class FireWallController;
class Statistic;
class NetworkTest;
} // namespace Qarn

class Application : public QApplication
{
    Q_OBJECT

public:
    // The long-lived objects that react to each other; any of the first two may be missing
    // (the engine's own tests run without the shell).
    struct Components
    {
        Application* application = nullptr;
        TrayIcon* trayIcon = nullptr;
        Qarn::Settings* settings = nullptr;
        Qarn::QarnProcess* qarn = nullptr;
        Qarn::Statistic* statistic = nullptr;
        Qarn::FireWallController* fireWallController = nullptr;
        Utils::DaemonProxyBase* daemonProxy = nullptr;
    };
    // Every wiring between the components, the kill-switch mode handed to the tray and the
    // controller, and the connection process bound to the daemon link. Called once.
    static void wireComponents(const Components& components);

    // Where the user's notifications go (title, text); tests record them here.
    using NotificationSink = std::function<void(const QString& title, const QString& text)>;
    void setNotificationSink(NotificationSink sink) { m_notificationSink = std::move(sink); }

    // What the command line asked for.
    struct Options
    {
        bool clean = false;
        bool webSock = false;
        QString daemonSocket; // empty: the built-in socket
    };

    Application(int& argc, char** argv);
    ~Application() override;

    static Application* instance() { return m_self; }

    // Reads the process arguments. False with the parser's message when they are not valid; help
    // and version print and end the process as the parser does.
    bool parseCommandLine(QString* error);
    const Options& options() const { return m_options; }

    bool start();
    // Empty on success, otherwise why the kill switch or DNS could not be cleaned.
    QString clean();

    Qarn::Settings& settings() { return m_settings; }
    Qarn::UserSettings& userSettings() { return m_userSettings; }
    Qarn::QarnProcess& qarnProcess() { return m_qarn; }
    MainWindow* mainWindow() const { return m_mainWindow; }
    Utils::DaemonProxyBase* daemonProxy() const;
    bool componentsCreated() const { return m_componentsCreated; }
    bool quitInProgress() const { return m_quitInProgress; }
    TrayIcon* trayIcon() const { return m_trayIcon; }
    Qarn::FireWallController* fireWallController() const { return m_fireWallController; }
    Qarn::Statistic* statistic() const { return m_statistic; }
    Qarn::QarnProcess::State lastState() const { return m_lastState; }
    bool daemonLinkLost() const { return m_daemonLinkLost; }

    bool isMacosArm64() const { return false; }

    static bool appInitialized();

    // The language marker's text to the translation file it forces; empty when it forces none.
    static QString forcedTranslationFile(const QByteArray& marker);
    // The translation for a system locale when nothing is forced; empty: load by the locale.
    static QString localeTranslationFile(const QLocale& locale);

public slots:
    void onQuitRequest();

    void onQarnStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void onKillswitchState(const QString& message);
    void onDisableKillSwitchAction();
    void onSettingsKillSwitchModeChanged(int mode);
    void onReachabilityChanged(bool online, bool isRouteChange);
    void onDaemonProxyConnected();
    void onDaemonProxyDisconnected();
    void onWireGuardNeedReconnection();
    void onCurrentSpeed(uint downSpeed, uint upSpeed);
    void onFocusChanged(QWidget* old, QWidget* now);
    void onPushReplyParsed(bool ok);

signals:
    void fireVpnIPReady(QString ip);

private slots:
    void onDaemonProxyInitialConnectionStatusChanged();
    void onQuitGuardTimerEvent();
    void onConfirmUpdateDialogAccepted();
    void checkForUpdates();
    void checkForUpdatesRes(QString version);
    void onEnableBetaUpdatesChanged(bool enabled);

private:
    void initComponents();
    void createMainWindow();
    void doQuit();
    void finalizeChildObjects();
    void settleKillSwitch();
    void handleSignal(int event);
    void notify(const QString& title, const QString& text);
    void showSpeed(uint downSpeed, uint upSpeed);
    void endTunnelNow();
    void flushDaemonLink();

    // The settings come first: the connection process and the kill-switch controller read them
    // while they are built.
    Qarn::Settings m_settings;
    Qarn::UserSettings m_userSettings;
    Qarn::QarnProcess m_qarn;
    Qarn::Statistic* m_statistic = nullptr;
    Qarn::FireWallController* m_fireWallController = nullptr;
    Qarn::NetworkTest* m_networkTest = nullptr;
    ScriptApp* m_scriptApp = nullptr;
    TrayIcon* m_trayIcon = nullptr;
    Logs* m_logs = nullptr;
    Updater m_updater;
    Utils::DaemonProxyIPC* m_daemonProxy = nullptr;
    MainWindow* m_mainWindow = nullptr;

    Options m_options;
    Qarn::QarnProcess::State m_lastState = Qarn::QarnProcess::Stopped;
    bool m_componentsCreated = false;
    bool m_quitInProgress = false;
    bool m_updateAccepted = false;
    bool m_childObjectsFinalized = false;
    bool m_daemonLinkLost = false;
    bool m_keysRegeneration = false;
    bool m_wasConnected = false;
    NotificationSink m_notificationSink;

    static Application* m_self;
    static bool m_appInitialized;
    static QMutex m_initializeMutex;
};

} // namespace Qarnet
