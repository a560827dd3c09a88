// The one controller the QML calls: owns the view, the web API client and the catalogue's list
// models, and finds the application's other objects through the QML root context by name.
#pragma once

#include "api/server.h"
#include "vpn/dnscontroller.h"
#include "vpn/qarnprocess.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QVariant>

#include <functional>

// Exposes the client's state to QML as read-only properties and takes QML's commands as invokable
// methods. Those commands mostly return nothing; results arrive in the protected slots and reach
// QML through the signals. Login, chosen servers, timers and the flags of a pending connect are
// private fields shared by both directions, so a change to one of them can matter to a getter, a
// slot and a command at once. Only the small getters have their bodies here.
class QQmlContext;
class QQuickWidget;

namespace Qarnet {

class AddonListModel;
class ConnectionStart;
class DataCenterList;
class DataCenterListModel;
class NetworkApi;

namespace Utils {
class DaemonProxyBase;
}

namespace Qarn {
class FireWallController;
class LogsCleaner;
class Settings;
class Statistic;
class UserSettings;
} // namespace Qarn

// No property has a WRITE part, so QML changes state only by calling a method. A binding is
// evaluated again only when the property's NOTIFY signal is emitted: code that changes a value
// behind a getter has to emit the matching signal too, or the view keeps showing the old one.
class QmlApp : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString protocolName READ protocolName NOTIFY protocolNameChanged)
    Q_PROPERTY(QString addonName READ addonName NOTIFY addonNameChanged)
    Q_PROPERTY(int allowedDevices READ allowedDevices NOTIFY allowedDevicesChanged)
    Q_PROPERTY(QString serverName READ serverName NOTIFY serverNameChanged)
    Q_PROPERTY(QString entryServerName READ entryServerName NOTIFY entryServerNameChanged)
    Q_PROPERTY(QString ipv4 READ ipv4 NOTIFY ipv4Changed)
    Q_PROPERTY(QString ipv6 READ ipv6 NOTIFY ipv6Changed)
    Q_PROPERTY(QString countryFlagSource READ countryFlagSource NOTIFY countryFlagSourceChanged)
    Q_PROPERTY(
        bool browserExtensionInstalled READ browserExtensionInstalled NOTIFY browserExtensionInstalledChanged)
    Q_PROPERTY(QString counterTimer READ counterTimer NOTIFY counterTimerChanged)
    Q_PROPERTY(bool settingsIPv6 READ settingsIPv6 NOTIFY settingsIPv6Changed)
    Q_PROPERTY(bool settingsCompression READ settingsCompression NOTIFY settingsCompressionChanged)
    Q_PROPERTY(QString eventsKey READ eventsKey NOTIFY eventsKeyChanged)
    Q_PROPERTY(bool maintenanceMode READ maintenanceMode NOTIFY maintenanceModeChanged)
    Q_PROPERTY(bool connectionPossible READ connectionPossible NOTIFY connectionPossibleChanged)
    Q_PROPERTY(bool delayedConnection READ delayedConnection NOTIFY delayedConnectionChanged)
    Q_PROPERTY(bool minimized READ minimizedState NOTIFY minimizedStateChanged)
    // The automation channel's token of this run; empty without --websock.
    Q_PROPERTY(QString webSockToken READ webSockToken CONSTANT)

public:
    // The hash comes by non-const reference, so the caller has to pass a named hash, not a
    // temporary, and can't assume that it comes back unchanged.
    QmlApp(Utils::DaemonProxyBase* daemonProxy, QHash<QString, QObject*>& objects, bool webSock);
    ~QmlApp() override;

    QQuickWidget* quickWidget() const { return m_quickWidget; }

    // ---- automation channel ----
    QString webSockToken() const { return m_webSockToken; }
    // QARN_WEBSOCK_TOKEN, else a new random token written to <application data>/websock.token
    // (owner only); empty when neither works.
    static QString makeWebSockToken(const QString& dataFolder);

    void generateEventsKey();
    void setMinimizedState(bool minimized);
    bool minimizedState() const { return m_minimized; }
    void setDaemonState(bool ready);
    void startProcessing();
    void sendConnectSignal();

    // Server choice.
    Server findBestServerInternal(const DataCenterList& list, bool alternative) const;
    bool _updateSelectedServer(bool entry, bool alternative);
    bool prepareServers();
    QString selectedServerIp() const;
    QString selectedServerWireguardKey() const;
    QList<int> selectedServerWireguardPorts() const;
    QVariant ports() const;
    // Returns a reference to the member, not a copy. A caller that keeps it sees later changes of
    // the chosen server, and must copy the value if it needs the old one. The same holds for
    // exitServer().
    const Server& entryServer() const { return m_entryServer; }
    const Server& exitServer() const { return m_exitServer; }

    // The DNS choice of the QML's model.
    bool dnsCustom() const;
    bool dnsAdBlock() const;
    bool dnsQarn() const;
    QStringList dnsServersIPv4() const;
    QStringList dnsServersIPv6() const;

    // The subscription's whole days (local midnights) and, on day 0 only, its minutes; an expiry
    // not above 0 or already past a midnight gives (0, 0).
    struct DaysLeft
    {
        // Both defaults together are the (0, 0) answer, so a result left untouched already means
        // that no time remains. The types match the first two arguments of subscriptionDaysLeft.
        uint days = 0;
        int minutes = 0;
    };
    // Static, with the current time passed in, so the answer doesn't depend on the controller's
    // state and can be checked with fixed dates.
    static DaysLeft daysLeft(qint64 expirySeconds, const QDateTime& now);
    // The function is moved into the controller and lives as long as it does, so whatever it
    // captures by reference must stay alive for as long as it can be called.
    void setClock(std::function<QDateTime()> clock) { m_clock = std::move(clock); }

    // The elapsed-time text of a counter at s seconds.
    static QString counterText(qint64 seconds);
    // The automatic connect's timers, for the tests to read their intervals.
    const QTimer* autoConnectTimer() const { return &m_autoConnectTimer; }
    // Points to a timer that is a member of this object: never delete it, and don't use it after
    // the controller is gone.
    const QTimer* keysConnectTimer() const { return &m_keysConnectTimer; }
    ConnectionStart* connectionStart() const { return m_connectionStart; }

    void updateListViewModels();
    void fixUserSettings();
    void checkAddonsSubscription();
    void resetAddon();

    // Property getters.
    QString protocolName() const;
    QString addonName() const;
    int allowedDevices() const;
    QString serverName() const;
    QString entryServerName() const;
    QString ipv4() const { return m_ipv4; }
    QString ipv6() const { return m_ipv6; }
    QString countryFlagSource() const;
    bool browserExtensionInstalled() const;
    // Unlike the other property getters this one is not const, so it can't be called through a
    // const QmlApp.
    QString counterTimer();
    bool settingsIPv6() const;
    bool settingsCompression() const;
    QString eventsKey() const { return m_eventsKey; }
    bool maintenanceMode() const { return m_maintenanceMode; }
    bool connectionPossible() const { return m_connectionPossible; }
    // The inverse of m_pingsReady: the flag starts false, so QML first reads true here. Code that
    // flips the flag must emit delayedConnectionChanged with the opposite value.
    bool delayedConnection() const { return !m_pingsReady; }

    Q_INVOKABLE bool openUrl(QString url);
    Q_INVOKABLE QString localizedUrl(QString keyword);
    Q_INVOKABLE void login(QString userName, QString password);
    Q_INVOKABLE bool isWinArm64() { return false; }
    Q_INVOKABLE void checkSubscription();
    Q_INVOKABLE void checkInternetConnection();
    Q_INVOKABLE void processRegularEvents();
    Q_INVOKABLE void startIddleTimer();
    Q_INVOKABLE void logout();
    // QML may leave the argument out: startCounterTimer() is the same as startCounterTimer(true).
    Q_INVOKABLE void startCounterTimer(bool minSecDisplayFormat = true);
    Q_INVOKABLE void stopCounterTimer();
    Q_INVOKABLE QString emailForSupportMessage();
    Q_INVOKABLE void connectToVpn(bool manually);
    // Called without an argument, this is a plain disconnect; only a caller that means to connect
    // again passes true.
    Q_INVOKABLE void disconnectFromVpn(bool forReconnection = false);
    Q_INVOKABLE QString userName() { return m_userName; }
    // An invokable, not a property, so there is no change signal: a QML binding on it isn't
    // refreshed when the login changes, and QML has to call it again. userName() works the same
    // way.
    Q_INVOKABLE QString password() { return m_password; }
    Q_INVOKABLE void connectionFeedback(bool goodFeedback, QString message);
    Q_INVOKABLE void exitDialogResult(bool needExit);
    Q_INVOKABLE void updateDialogResult(bool needUpdate);
    Q_INVOKABLE bool canShowConnectionFeedbackPopup();
    Q_INVOKABLE void supportFeedback(QString email, QString message, bool attachLogs);
    // The provider's support address, a build setting, for when the client cannot send.
    Q_INVOKABLE QString supportEmail() const;
    Q_INVOKABLE void removeKillSwitch();
    Q_INVOKABLE int expireGapMins() { return 10; }
    Q_INVOKABLE bool cleanLogs();
    Q_INVOKABLE void onConnectedToVpn();
    Q_INVOKABLE bool runningOnUnix() { return true; }
    // Returns nothing, so QML can't take the call as proof of the new value; it has to follow the
    // settingsCompression property. requestSetIPv6 and settingsIPv6 pair up likewise.
    Q_INVOKABLE void requestSetCompression(bool enable);
    Q_INVOKABLE void requestSetIPv6(bool enable);
    Q_INVOKABLE void forceDisconnectIfDaemonIsStopped();
    Q_INVOKABLE void vpnInfoRetry();
    // The DNS choice model's store folder, and the build's provider and ad-block DNS servers as
    // the lists "dns4", "dns6", "adblock4" and "adblock6".
    Q_INVOKABLE QString dataStoragePath();
    Q_INVOKABLE QVariantMap providerDnsServers();

signals:
    void credentialsDataReaded(QString userName, QString password);
    void counterTimerChanged(QString value);
    void counterTimerTakeLonger(bool step);
    void supportMessageSent(bool success, int networkErrorCode);
    void connectionMessageSent(bool success, int networkErrorCode);
    void internetConnectionStatus(bool connected);
    void prepareWireguard(QStringList availableKeys);
    // Carries the same values as the slot onSetKeyInfo takes, plus allowedDevices at the end. Qt
    // lets a slot ignore trailing arguments, so the two fit together as long as the common ones
    // keep their order.
    void setKeyInfo(bool success, int networkErrorCode, QString key, QString ipv4, QString ipv6,
                    int allowedDevices);
    void browserExtensionInstalledChanged(bool installed);
    void loginFinished(bool success, int networkErrorCode);
    void subscriptionDaysLeft(uint daysLeft, int preciseMinsLeft, bool recurring);
    void userAddonsChanged(bool haveAddons);
    void daemonStateChanged(bool ready);
    void showExitDialog();
    void showUpdateDialog(QString newVersion);
    void showVPNInfo(QString info);
    void wireGuardNeedReconnection();
    void addonNameChanged(QString name);
    void allowedDevicesChanged(int num);
    void countryFlagSourceChanged(QString flag);
    void ipv4Changed(QString ipv4);
    void ipv6Changed(QString ipv6);
    void protocolNameChanged(QString name);
    void serverNameChanged(QString name);
    void entryServerNameChanged(QString name);
    void eventsKeyChanged(QString key);
    void settingsIPv6Changed(bool enabled);
    void settingsCompressionChanged(bool enabled);
    void maintenanceModeChanged(bool enabled);
    void connectionPossibleChanged(bool possible);
    void delayedConnectionChanged(bool delayed);
    void minimizedStateChanged(bool minimized);
    void acceptedExit();
    void acceptedUpdate();
    void startWebSockServer();

protected slots:
    void onCounterTimerTimeout();
    void onIddleTimerTimeout();
    void onAutoConnectTimer();
    void onIpV6Changed(QString ip);
    // The argument type is written with its full scope because Qt's meta-object system compares
    // type names as text; a shortened name could stop a connection made by name from matching.
    void onNativeStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void onPingUpdated();
    void onRequestAllDataCenterServersFinished(bool success, int networkErrorCode);
    // The second argument is a maintenance flag here, not the network error code that the other
    // request slots take in their last place.
    void onRequestCheckInternetConnectionFinished(bool success, bool networkMaintenanceMode);
    void onRequestConnectionFeedbackFinished(bool success, int networkErrorCode);
    void onRequestIpv4AddressFinished(bool success, QString ip, int networkErrorCode);
    void onRequestIpv6AddressFinished(bool success, QString ip, int networkErrorCode);
    void onRequestSetCompressionFinished(bool success, int networkErrorCode);
    void onRequestSetIPv6Finished(bool success, int networkErrorCode);
    void onRequestSupportMessageFinished(bool success, int networkErrorCode);
    void onRequestUserCredentialsFinished(bool success, int networkErrorCode);
    void onServersModelInitialized();
    void requestPing();
    void pingReady();
    void onSetKey(QString prevKey, QString newKey);
    void onKeyUpdated(bool success);
    void onSetKeyInfo(bool success, int networkErrorCode, QString key, QString ipv4, QString ipv6);

protected:
    void setContextProperty(QQmlContext* context);
    void registerQmlComponents(QHash<QString, QObject*>& objects);

    // Peers, read from the root context at each use; null when absent or of another type.
    Qarn::Settings* settingsObject() const;
    Qarn::UserSettings* userSettingsObject() const;
    QObject* trayIconObject() const;
    Qarn::QarnProcess* qarnObject() const;
    Qarn::FireWallController* firewallObject() const;
    Qarn::Statistic* statisticObject() const;

private:
    QObject* peerObject(const char* name) const;
    // The class is given as text, so the compiler doesn't notice when a peer's class is renamed;
    // the string has to be changed by hand.
    QObject* peerOfClass(const char* name, const char* className) const;
    // The method name is text as well: a rename in the QML model shows up only at run time.
    QVariant callDnsModel(const char* method) const;
    void readFromKeychainStorage();
    void writeToKeyChainStorage();
    // Being const, it can't store the login itself. The result leaves through the two references,
    // and with no return value those strings are all a caller has to tell success from failure.
    void decryptKeychainStorageData(const QString& data, QString& userName, QString& password) const;
    void updateSubscriptionDaysLeft();
    void reloadCatalogue();
    void fillHelpLinks();
    void reportUnsentSupportMessage();

    void updateQmlProperties();
    bool daemonLinkUp() const;

    int m_counterPhase = 0;
    QQuickWidget* m_quickWidget = nullptr;
    AddonListModel* m_addonModel = nullptr;
    DataCenterListModel* m_dataCenterModel = nullptr;
    DataCenterListModel* m_serverModel = nullptr;
    QMap<QString, QString> m_helpLinks;
    NetworkApi* m_networkApi = nullptr;
    // Starts as Stopped, so code that reads the state before the first report sees no tunnel.
    Qarn::QarnProcess::State m_connectionState = Qarn::QarnProcess::Stopped;
    // Invalid until a start time is set; Qt's secsTo() gives 0 for an invalid date, not an error.
    QDateTime m_counterStart;
    QQmlContext* m_rootContext = nullptr;
    QString m_password;
    QString m_counterFormat;
    QString m_userName;
    QString m_ipv4;
    QString m_ipv6;
    QTimer* m_counterTicker = nullptr;
    QTimer* m_idleTimer = nullptr;
    // This timer and the next are members by value and end with the controller, while the two
    // timers above are pointers that stay null until they are created.
    QTimer m_autoConnectTimer;
    QTimer m_keysConnectTimer;
    ConnectionStart* m_connectionStart = nullptr;
    Server m_entryServer;
    Server m_exitServer;
    // The only flag here that starts true.
    bool m_abortAutomatically = true;
    // Separate from m_connectWhenKeysArrive, so a connect waiting for pings and one waiting for
    // keys can be noted and cleared independently.
    bool m_connectWhenPingsArrive = false;
    bool m_maintenanceMode = false;
    bool m_refreshModels = false;
    bool m_keysAfterCatalogue = false; // a login answered before the catalogue
    bool m_connectionPossible = false;
    bool m_pingsReady = false;
    bool m_connectWhenKeysArrive = false;
    bool m_minimized = false;
    bool m_loggedIn = false;
    bool m_loginKeptInMemory = false;
    // Held by value, so it still exists while the destructor's body runs and is destroyed only
    // after that.
    Qarn::DnsController m_dnsController;
    QString m_eventsKey;
    bool m_disconnectedForReconnection = false;
    Utils::DaemonProxyBase* m_daemonProxy = nullptr;
    Qarn::LogsCleaner* m_logsCleaner = nullptr;
    // Calling an empty std::function throws std::bad_function_call, so a clock has to be set
    // before the first use.
    std::function<QDateTime()> m_clock;
    // Its property is CONSTANT and has no change signal, so the value must be final before QML
    // first reads it.
    QString m_webSockToken;
};

} // namespace Qarnet
