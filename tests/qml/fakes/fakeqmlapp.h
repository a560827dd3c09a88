// A stand-in for the controller: the same properties, signals and invokable methods as QmlApp,
// every call recorded, every property settable and every signal emittable from a test.
#pragma once

#include <QObject>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace Qarnet::Test {

// Records the calls QML makes and replies with prepared values, so a test can check what the
// interface asked for. Methods without a result go through record, which appends to m_calls; those
// with one, except supportEmail, go through answer, which records the call and then looks in
// m_answers before using its fallback. No call changes a property or emits a signal in response:
// the test plays the controller's reaction itself. An answer has to be set before the QML that
// asks for it runs.
class FakeQmlApp : public QObject
{
    Q_OBJECT
    // The test's own side, which the program's controller does not have (test_qml_fakes holds the
    // rest to QmlApp's members).
    Q_CLASSINFO("testSide", "calls callsOf clearCalls setAnswer")
    Q_PROPERTY(QString protocolName MEMBER m_protocolName NOTIFY protocolNameChanged)
    Q_PROPERTY(QString addonName MEMBER m_addonName NOTIFY addonNameChanged)
    Q_PROPERTY(int allowedDevices MEMBER m_allowedDevices NOTIFY allowedDevicesChanged)
    Q_PROPERTY(QString serverName MEMBER m_serverName NOTIFY serverNameChanged)
    Q_PROPERTY(QString entryServerName MEMBER m_entryServerName NOTIFY entryServerNameChanged)
    Q_PROPERTY(QString ipv4 MEMBER m_ipv4 NOTIFY ipv4Changed)
    Q_PROPERTY(QString ipv6 MEMBER m_ipv6 NOTIFY ipv6Changed)
    Q_PROPERTY(QString countryFlagSource MEMBER m_countryFlagSource NOTIFY countryFlagSourceChanged)
    Q_PROPERTY(bool browserExtensionInstalled MEMBER m_browserExtensionInstalled NOTIFY
                   browserExtensionInstalledChanged)
    Q_PROPERTY(QString counterTimer MEMBER m_counterTimer NOTIFY counterTimerChanged)
    Q_PROPERTY(bool settingsIPv6 MEMBER m_settingsIPv6 NOTIFY settingsIPv6Changed)
    Q_PROPERTY(bool settingsCompression MEMBER m_settingsCompression NOTIFY settingsCompressionChanged)
    Q_PROPERTY(QString eventsKey MEMBER m_eventsKey NOTIFY eventsKeyChanged)
    Q_PROPERTY(bool maintenanceMode MEMBER m_maintenanceMode NOTIFY maintenanceModeChanged)
    Q_PROPERTY(bool connectionPossible MEMBER m_connectionPossible NOTIFY connectionPossibleChanged)
    Q_PROPERTY(bool delayedConnection MEMBER m_delayedConnection NOTIFY delayedConnectionChanged)
    Q_PROPERTY(bool minimized MEMBER m_minimized NOTIFY minimizedStateChanged)
    Q_PROPERTY(QString webSockToken MEMBER m_webSockToken)

public:
    explicit FakeQmlApp(QObject* parent = nullptr) : QObject(parent) {}

    // The test's side: the calls so far, each {"name": …, "args": […]}, and their reset.
    Q_INVOKABLE QVariantList calls() const { return m_calls; }
    // Matches the exact, case-sensitive method name and keeps call order. After
    // connectToVpn(true), logout() and connectToVpn(false), callsOf("connectToVpn") holds two
    // entries, with args [true] and [false]. A method that was not called gives an empty list, so
    // a test can check for length 0.
    Q_INVOKABLE QVariantList callsOf(const QString& name) const
    {
        QVariantList out;
        for (const QVariant& call : m_calls) {
            if (call.toMap().value(QStringLiteral("name")).toString() == name) {
                out.append(call);
            }
        }
        return out;
    }
    // Forgets the calls only. Answers given with setAnswer stay in force until they are
    // overwritten.
    Q_INVOKABLE void clearCalls() { m_calls.clear(); }
    // Return values of the methods that answer, by method name.
    Q_INVOKABLE void setAnswer(const QString& name, const QVariant& value) { m_answers.insert(name, value); }
    // Opens nothing: the url is only recorded, and success is reported unless the test has set
    // another answer.
    Q_INVOKABLE bool openUrl(QString url) { return answer("openUrl", {url}, true).toBool(); }
    Q_INVOKABLE QString localizedUrl(QString keyword)
    {
        // The fallback ends in the keyword, so a test can tell which page was asked for. The
        // .invalid domain is reserved and does not resolve, so a stray request reaches no real
        // site.
        return answer("localizedUrl", {keyword}, QStringLiteral("https://example.invalid/") + keyword)
            .toString();
    }
    // Leaves the login pending: a test emits loginFinished to play success or failure. The
    // recorded args are the user name, then the password.
    Q_INVOKABLE void login(QString userName, QString password) { record("login", {userName, password}); }
    Q_INVOKABLE bool isWinArm64() { return answer("isWinArm64", {}, false).toBool(); }
    Q_INVOKABLE void checkSubscription() { record("checkSubscription", {}); }
    Q_INVOKABLE void checkInternetConnection() { record("checkInternetConnection", {}); }
    Q_INVOKABLE void processRegularEvents() { record("processRegularEvents", {}); }
    Q_INVOKABLE void startIddleTimer() { record("startIddleTimer", {}); }
    Q_INVOKABLE void logout() { record("logout", {}); }
    // A call from QML without the argument is recorded with the default filled in, so args is
    // [true] and not an empty list.
    Q_INVOKABLE void startCounterTimer(bool minSecDisplayFormat = true)
    {
        record("startCounterTimer", {minSecDisplayFormat});
    }
    Q_INVOKABLE void stopCounterTimer() { record("stopCounterTimer", {}); }
    Q_INVOKABLE QString emailForSupportMessage()
    {
        return answer("emailForSupportMessage", {}, QString()).toString();
    }
    Q_INVOKABLE void connectToVpn(bool manually) { record("connectToVpn", {manually}); }
    // As with startCounterTimer, the default is recorded: a plain disconnectFromVpn() gives args
    // [false], and a disconnect made for a reconnection gives [true].
    Q_INVOKABLE void disconnectFromVpn(bool forReconnection = false)
    {
        record("disconnectFromVpn", {forReconnection});
    }
    Q_INVOKABLE QString userName() { return answer("userName", {}, QString()).toString(); }
    Q_INVOKABLE QString password() { return answer("password", {}, QString()).toString(); }
    Q_INVOKABLE void connectionFeedback(bool goodFeedback, QString message)
    {
        record("connectionFeedback", {goodFeedback, message});
    }
    Q_INVOKABLE void exitDialogResult(bool needExit) { record("exitDialogResult", {needExit}); }
    Q_INVOKABLE void updateDialogResult(bool needUpdate) { record("updateDialogResult", {needUpdate}); }
    Q_INVOKABLE bool canShowConnectionFeedbackPopup()
    {
        return answer("canShowConnectionFeedbackPopup", {}, false).toBool();
    }
    Q_INVOKABLE void supportFeedback(QString email, QString message, bool attachLogs)
    {
        record("supportFeedback", {email, message, attachLogs});
    }
    // Bypasses answer, so the call does not appear in calls() and setAnswer has no effect on it.
    Q_INVOKABLE QString supportEmail() const { return QStringLiteral("support@qarn.test"); }
    Q_INVOKABLE void removeKillSwitch() { record("removeKillSwitch", {}); }
    // The 10 applies only while no answer is set. An answer that does not convert to a number
    // gives 0, not 10.
    Q_INVOKABLE int expireGapMins() { return answer("expireGapMins", {}, 10).toInt(); }
    Q_INVOKABLE bool cleanLogs() { return answer("cleanLogs", {}, true).toBool(); }
    Q_INVOKABLE void onConnectedToVpn() { record("onConnectedToVpn", {}); }
    // True by default whatever the platform, so a test of the other branch must set the answer to
    // false.
    Q_INVOKABLE bool runningOnUnix() { return answer("runningOnUnix", {}, true).toBool(); }
    Q_INVOKABLE void requestSetCompression(bool enable) { record("requestSetCompression", {enable}); }
    // Records the request but leaves settingsIPv6 as it was. A test that plays acceptance sets
    // that property itself, which then notifies QML. requestSetCompression works the same way with
    // settingsCompression.
    Q_INVOKABLE void requestSetIPv6(bool enable) { record("requestSetIPv6", {enable}); }
    Q_INVOKABLE void forceDisconnectIfDaemonIsStopped() { record("forceDisconnectIfDaemonIsStopped", {}); }
    Q_INVOKABLE void vpnInfoRetry() { record("vpnInfoRetry", {}); }
    // As the real one: the private home's config folder, so the DNS store lands in the test's home.
    Q_INVOKABLE QString dataStoragePath()
    {
        // The path is worked out anew at each call, so it follows the environment of that moment.
        // The folder is not created here.
        return answer("dataStoragePath", {},
                      QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                          QStringLiteral("/QARN"))
            .toString();
    }
    // Documentation addresses, so a test tells each list from the others.
    Q_INVOKABLE QVariantMap providerDnsServers()
    {
        // A set answer replaces the whole map and is not merged with this one: an answer holding
        // only dns4 leaves dns6, adblock4 and adblock6 absent.
        return answer("providerDnsServers", {},
                      QVariantMap{{QStringLiteral("dns4"), QStringList{"192.0.2.10", "192.0.2.11"}},
                                  {QStringLiteral("dns6"), QStringList{"2001:db8::10", "2001:db8::11"}},
                                  {QStringLiteral("adblock4"), QStringList{"198.51.100.20", "198.51.100.21"}},
                                  {QStringLiteral("adblock6"), QStringList{"2001:db8::20", "2001:db8::21"}}})
            .toMap();
    }

signals:
    void credentialsDataReaded(QString userName, QString password);
    void counterTimerChanged(QString value);
    void counterTimerTakeLonger(bool step);
    void supportMessageSent(bool success, int networkErrorCode);
    void connectionMessageSent(bool success, int networkErrorCode);
    void internetConnectionStatus(bool connected);
    void prepareWireguard(QStringList availableKeys);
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
    // From here to minimizedStateChanged these are notify signals of MEMBER properties. Qt emits
    // them with the new value when a property write changes it, so writing an equal value is
    // silent.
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

private:
    // The name must be spelled as the method is, since callsOf compares it as text. For example,
    // connectToVpn(true) appends name "connectToVpn" with args [true].
    void record(const char* name, const QVariantList& args)
    {
        m_calls.append(
            QVariantMap{{QStringLiteral("name"), QString::fromLatin1(name)}, {QStringLiteral("args"), args}});
    }
    // The call is recorded first, so it shows in calls() whether the reply was prepared or not.
    // The fallback is used only when the name has no entry: an invalid value stored by setAnswer
    // still counts as an answer, and the callers' conversions turn it into false, 0 or an empty
    // value.
    QVariant answer(const char* name, const QVariantList& args, const QVariant& fallback)
    {
        record(name, args);
        return m_answers.value(QString::fromLatin1(name), fallback);
    }

    // Grows with each recorded call, oldest first, until clearCalls empties it.
    QVariantList m_calls;
    // One value for each method name, whatever the arguments of the call. Setting a name again
    // replaces its earlier value.
    QVariantMap m_answers;
    QString m_protocolName = QStringLiteral("WireGuard");
    QString m_addonName;
    int m_allowedDevices = 0;
    QString m_serverName;
    QString m_entryServerName;
    QString m_ipv4;
    QString m_ipv6;
    QString m_countryFlagSource = QStringLiteral("qrc:/resources/flags/se.png");
    bool m_browserExtensionInstalled = false;
    QString m_counterTimer;
    bool m_settingsIPv6 = false;
    bool m_settingsCompression = false;
    QString m_eventsKey;
    bool m_maintenanceMode = false;
    // Starts true, unlike the other flags, so a test of the blocked case must set it to false.
    bool m_connectionPossible = true;
    bool m_delayedConnection = false;
    bool m_minimized = false;
    // Its property has no notify signal, so a QML binding does not follow later writes. Set it
    // before the QML that reads it is loaded.
    QString m_webSockToken;
};

} // namespace Qarnet::Test
