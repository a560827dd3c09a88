// The client's persisted settings: one key per member in Qt's native store, each change written
// and synced before its setter returns; the WireGuard private key lives in the keychain instead.
#pragma once

#include "foundation/settings/appkeychain.h"

#include <QDateTime>
#include <QSettings>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace Qarnet {
namespace Qarn {

// Persisted client settings as one QObject, so QML and C++ share the same values. Getters answer
// from the members; the setters and change signals lead to the private save slots, which move
// values into the store. Since the base is public QSettings, anyone holding the object can also
// call setValue(), but that changes only the store: no member is updated and no change signal here
// fires. Go through the setters. The WireGuard private key follows its own path through
// m_keychain, and writing it can run other events before the call returns.
class Settings : public QSettings
{
    Q_OBJECT

    Q_PROPERTY(int killSwitch READ killSwitch WRITE setKillSwitch NOTIFY killSwitchChanged)
    Q_PROPERTY(
        bool connectOnStartup READ connectOnStartup WRITE setConnectOnStartup NOTIFY connectOnStartupChanged)
    Q_PROPERTY(bool verboseConnectionMessage READ verboseConnectionMessage WRITE setVerboseConnectionMessage
                   NOTIFY verboseConnectionMessageChanged)
    Q_PROPERTY(
        bool runClientInTray READ runClientInTray WRITE setRunClientInTray NOTIFY runClientInTrayChanged)
    Q_PROPERTY(bool startMinimized READ startMinimized WRITE setStartMinimized NOTIFY startMinimizedChanged)
    Q_PROPERTY(bool tcp READ tcp WRITE setTcp NOTIFY tcpChanged)
    Q_PROPERTY(
        bool launchOnStartup READ launchOnStartup WRITE setLaunchOnStartup NOTIFY launchOnStartupChanged)
    Q_PROPERTY(bool isSystemTrayAvailable READ isSystemTrayAvailable NOTIFY systemTrayAvailableChanged)
    Q_PROPERTY(bool enableNotifications READ enableNotifications WRITE setEnableNotifications NOTIFY
                   enableNotificationsChanged)
    Q_PROPERTY(bool enableBetaUpdates READ enableBetaUpdates WRITE setEnableBetaUpdates NOTIFY
                   enableBetaUpdatesChanged)
    Q_PROPERTY(Encryption encryption READ encryption WRITE setEncryption NOTIFY encryptionChanged)
    Q_PROPERTY(bool encryptionDefault READ encryptionDefault WRITE setEncryptionDefault NOTIFY
                   encryptionDefaultChanged)
    Q_PROPERTY(bool sendLogs READ sendLogs WRITE setSendLogs NOTIFY sendLogsChanged)
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    Q_PROPERTY(QString tmpLocation READ tmpLocation WRITE setTmpLocation)
    Q_PROPERTY(QString serverName READ serverName WRITE setServerName NOTIFY serverNameChanged)
    Q_PROPERTY(
        QString exitServerName READ exitServerName WRITE setExitServerName NOTIFY exitServerNameChanged)
    Q_PROPERTY(int addon READ addon WRITE setAddon NOTIFY addonChanged)
    Q_PROPERTY(QString multihopEntryLocation READ multihopEntryLocation WRITE setmultihopEntryLocation NOTIFY
                   multihopEntryLocationChanged)
    Q_PROPERTY(qint64 connectionFeedbackTimestamp READ connectionFeedbackTimestamp WRITE
                   setConnectionFeedbackTimestamp NOTIFY connectionFeedbackTimestampChanged)
    Q_PROPERTY(bool mtuDefault READ mtuDefault WRITE setMtuDefault NOTIFY mtuDefaultChanged)
    Q_PROPERTY(int mtu READ mtu WRITE setMTU NOTIFY mtuChanged)
    Q_PROPERTY(bool themeDark READ themeDark WRITE setThemeDark NOTIFY themeDarkChanged)
    Q_PROPERTY(QStringList splitTunnelingExcludeList READ splitTunnelingExcludeList WRITE
                   setSplitTunnelingExcludeList NOTIFY splitTunnelingExcludeListChanged)
    Q_PROPERTY(bool splitTunnelingEnabled READ splitTunnelingEnabled WRITE setSplitTunnelingEnabled NOTIFY
                   splitTunnelingEnabledChanged)

    // Protocol and WireGuard.
    Q_PROPERTY(bool wireguardUse READ wireguardUse WRITE setWireguardUse NOTIFY wireguardUseChanged)
    Q_PROPERTY(bool tmpOpenVPNUse READ tmpOpenVPNUse WRITE setTmpOpenVPNUse NOTIFY tmpOpenVPNUseChanged)
    Q_PROPERTY(QString wireguardPubKey READ wireguardPub NOTIFY wireguardPubChanged)
    Q_PROPERTY(QString wireguardIPv4 READ wireguardIPv4 NOTIFY wireguardIPv4Changed)
    Q_PROPERTY(QDateTime wireguardUpdateTime READ wireguardUpdateTime NOTIFY wireguardUpdateTimeChanged)
    Q_PROPERTY(uint32_t wireguardUpdatePeriod READ wireguardUpdatePeriod WRITE setWireguardUpdatePeriod NOTIFY
                   wireguardUpdatePeriodChanged)
    Q_PROPERTY(bool wireguardRegenTest READ wireguardRegenTest NOTIFY wireguardRegenTestChanged)

public:
    enum Encryption
    {
        // The numbers are fixed by hand because the choice is held as a plain int in m_encryption.
        // Renumbering or reordering would give an already stored value another meaning: a saved 1
        // must go on meaning Aes256Gcm. Add new ciphers with new numbers.
        Aes128Gcm = 0,
        Aes256Gcm = 1,
        Chacha20Poly1305 = 2,
    };
    // Registers the enum with Qt's meta-object system, so the encryption property and signal can
    // carry it by name to QML.
    Q_ENUM(Encryption)

    static const char* const kKeychainService;
    // The service and account texts are how the key is found again in the keychain. With either
    // one changed, a key stored under the old text is no longer found.
    static const char* const kPrivateKeyAccount;
    static const char* const kWireguardDefaultMarker;
    static const char* const kRegenTestFile;

    // Static, so it can be called without an object, even in a constructor's initialiser list
    // while the QSettings base does not exist yet.
    static QString appOrganizationName();
    static QString appName();

    // Takes no QObject parent, so whoever creates the object must also see to its destruction
    // unless a parent is set later.
    Settings();
    ~Settings() override;

    bool isReady() const;

    int killSwitch() const;
    bool connectOnStartup() const;
    bool verboseConnectionMessage() const;
    // The stored choice, and only while a system tray exists now.
    bool runClientInTray() const;
    bool startMinimized() const;
    bool tcp() const;
    bool launchOnStartup() const;
    // Not a stored choice: there is no setter, member or save slot behind it, only a getter and a
    // signal.
    bool isSystemTrayAvailable() const;
    bool enableNotifications() const;
    bool enableBetaUpdates() const;
    bool useBetaUpdates() const;
    Encryption encryption() const;
    bool encryptionDefault() const;
    bool sendLogs() const;
    QString location() const;
    QString tmpLocation() const;
    QString serverName() const;
    QString exitServerName() const;
    int addon() const;
    QString multihopEntryLocation() const;
    qint64 connectionFeedbackTimestamp() const;
    bool mtuDefault() const;
    int mtu() const;
    bool themeDark() const;
    // Returns a copy. To add or remove one entry, edit the copy and pass the whole list to
    // setSplitTunnelingExcludeList(); changing the copy alone has no effect on the settings.
    QStringList splitTunnelingExcludeList() const;
    bool splitTunnelingEnabled() const;

    bool wireguardUse() const;
    bool tmpOpenVPNUse() const;
    QString wireguardPub() const;
    // Neither a property nor invokable, unlike the public key, so QML cannot call this getter.
    QString wireguardPriv() const;
    QString wireguardIPv4() const;
    QString wireguardIPv6() const;
    QDateTime wireguardUpdateTime() const;
    uint32_t wireguardUpdatePeriod() const;
    // Looks for the tester's file on every call.
    bool wireguardRegenTest();

    // QML does not track what an invokable method reads, so a binding that only calls one of these
    // is not evaluated again when the setting changes. Such a binding should also read the
    // matching property, for example killSwitch next to isKillSwitchDisabled().
    Q_INVOKABLE bool encryptionStrong() const;
    Q_INVOKABLE bool isKillSwitchDisabled() const;
    Q_INVOKABLE bool isKillSwitchOnConnection() const;
    Q_INVOKABLE bool isKillSwitchPersistent() const;
    Q_INVOKABLE bool locationIsAuto() const;
    Q_INVOKABLE bool locationIsManually() const;
    Q_INVOKABLE bool locationIsCountry() const;
    Q_INVOKABLE bool locationExitIsAuto() const;
    Q_INVOKABLE bool locationExitIsManually() const;
    Q_INVOKABLE bool locationExitIsCountry() const;
    Q_INVOKABLE QString encryptionMethod() const;

public slots:
    void load();
    void save();

    void setKillSwitch(int killSwitch);
    void setConnectOnStartup(bool connectOnStartup);
    void setVerboseConnectionMessage(bool verboseConnectionMessage);
    void setRunClientInTray(bool runClientInTray);
    void setStartMinimized(bool startMinimized);
    void setTcp(bool tcp);
    void setLaunchOnStartup(bool launchOnStartup);
    void setEnableNotifications(bool enable);
    void setEnableBetaUpdates(bool enable);
    void setEncryption(Encryption encryption);
    void setEncryptionDefault(bool def);
    void setSendLogs(bool enabled);
    void setLocation(QString location);
    // There is no change signal for this value, so a QML binding on tmpLocation is not told of a
    // new one; read it at the moment of use.
    void setTmpLocation(QString location);
    void setServerName(QString name);
    void setExitServerName(QString name);
    void setAddon(int index);
    // The WRITE clause of the property names this method with its lower-case m, so the two must be
    // renamed together or the generated code will not compile.
    void setmultihopEntryLocation(QString location);
    void setConnectionFeedbackTimestamp(qint64 timestamp);
    void setMtuDefault(bool isDefault);
    void setMTU(int mtu);
    void setThemeDark(bool isDark);
    void setSplitTunnelingExcludeList(QStringList list);
    void setSplitTunnelingEnabled(bool enabled);

    void setWireguardUse(bool use);
    void setTmpOpenVPNUse(bool use);
    // The private key comes first. Both arguments are QString, so swapping them compiles without a
    // warning. Storing the private key runs a local event loop, so timers, slots and even other
    // setters may run before this returns; callers should read again any state they rely on
    // afterwards.
    void setWireguardKeyPair(QString priv, QString pub);
    // Carries no private key; that half enters through setWireguardKeyPair(). The three
    // neighbouring QString arguments make order matter, and the time arrives as an integer
    // although the member is a QDateTime.
    void setWireguardKeyPairInfo(QString pubKey, QString ipv4, QString ipv6, qint64 updateTime);
    void setWireguardUpdatePeriod(uint32_t period);
    void setWireguardAsDefault();

signals:
    void loaded();
    void saved();

    void killSwitchChanged(int killSwitch);
    void connectOnStartupChanged(bool connectOnStartup);
    void verboseConnectionMessageChanged(bool verboseConnectionMessage);
    void runClientInTrayChanged(bool runClientInTray);
    void startMinimizedChanged(bool startMinimized);
    void tcpChanged(bool tcp);
    void launchOnStartupChanged(bool launchOnStartup);
    void systemTrayAvailableChanged(bool available);
    void enableNotificationsChanged(bool enable);
    void enableBetaUpdatesChanged(bool enable);
    void encryptionChanged(Encryption encryption);
    void encryptionDefaultChanged(bool def);
    void sendLogsChanged(bool);
    void locationChanged(QString location);
    void serverNameChanged(QString name);
    void exitServerNameChanged(QString name);
    void addonChanged(int index);
    void multihopEntryLocationChanged(QString location);
    void connectionFeedbackTimestampChanged(qint64 timestamp);
    void mtuDefaultChanged(bool);
    void mtuChanged(int);
    void themeDarkChanged(bool isDark);
    void splitTunnelingExcludeListChanged(QStringList);
    void splitTunnelingEnabledChanged(bool);

    void wireguardUseChanged(bool use);
    void tmpOpenVPNUseChanged(bool use);
    void wireguardPubChanged(QString pub);
    // The argument is the private key itself as a plain QString, so connect only receivers that
    // need the key and keep it out of logs.
    void wireguardPrivChanged(QString priv);
    void wireguardIPv4Changed(QString ipv4);
    void wireguardIPv6Changed(QString ipv6);
    void wireguardUpdateTimeChanged(QDateTime updateTime);
    void wireguardUpdatePeriodChanged(uint32_t period);
    void wireguardRegenTestChanged(bool);

private slots:
    // The slots without arguments can read the new value only from the member, so a setter has to
    // assign the member before it emits. Qt lets such a slot be connected to a signal that does
    // carry a value.
    void saveKillSwitch();
    void saveConnectOnStartup();
    void saveVerboseConnectionMessage();
    void saveRunClientInTray();
    void saveStartMinimized();
    void saveTcp();
    void saveLaunchOnStartup();
    void saveEnableNotifications();
    void saveEnableBetaUpdates();
    void saveEncryption();
    void saveEncryptionDefault();
    void saveSendLogs();
    void saveLocation();
    void saveServerName();
    void saveExitServerName();
    void saveAddon();
    void savemultihopEntryLocation();
    void saveConnectionFeedbackTimestamp();
    void saveMtuDefault();
    void saveMTU();
    void saveThemeDark();
    void saveSplitTunnelingExcludeList();
    void saveSplitTunnelingEnabled();

    // Unlike the slots above, the WireGuard ones receive the value as an argument, with the same
    // type as the matching change signal.
    void saveWireguardUse(bool use);
    void saveWireguardPub(QString pub);
    void saveWireguardPriv(QString priv);
    void saveWireguardIPv4(QString ipv4);
    void saveWireguardIPv6(QString ipv6);
    void saveWireguardUpdateTime(QDateTime updateTime);
    void saveWireguardUpdatePeriod(uint32_t period);

private:
    // Qt keeps duplicate connections unless a unique one is asked for, so making these twice would
    // run each save twice per change. They must also be direct: a queued slot would write only
    // after the setter had returned.
    void _connectSaveSlots();
    void _loadWireguard();
    void _saveWireguard();
    // QVariant lets one function take the differing member types, such as bool, int, QString,
    // QStringList and qint64.
    void _writeKey(const char* key, const QVariant& value);

    // While this is false the members may still hold their initial values below instead of the
    // stored ones.
    bool m_isReady = false;

    int m_killSwitch = 0;
    bool m_connectOnStartup = false;
    bool m_verboseConnectionMessage = false;
    // The raw choice, which can differ from runClientInTray(). With true here and no tray present,
    // the getter returns false; saving must use this member, or a tray missing for a moment would
    // erase the user's choice.
    bool m_runClientInTray = false;
    bool m_startMinimized = false;
    bool m_tcp = false;
    bool m_launchOnStartup = false;
    bool m_enableNotifications = false;
    bool m_enableBetaUpdates = false;
    // An int, while the getter returns Encryption. Values outside 0 to 2 match no named cipher.
    int m_encryption = 0;
    bool m_encryptionDefault = false;
    bool m_sendLogs = false;
    QString m_location;
    QString m_tmpLocation;
    QString m_serverName;
    QString m_exitServerName;
    int m_addon = 0;
    QString m_multihopEntryLocation;
    qint64 m_connectionFeedbackTimestamp = 0;
    // Separate from m_mtu, so a number can be kept while the default is switched on.
    bool m_mtuDefault = false;
    int m_mtu = 0;
    bool m_themeDark = false;
    QStringList m_splitTunnelingExcludeList;
    bool m_splitTunnelingEnabled = false;

    bool m_wireguardUse = false;
    bool m_tmpOpenVPNUse = false;
    QString m_wireguardPub;
    // Empty can mean that there is no key or that it has not been read; m_privKnown tells these
    // apart, so check it before treating an empty value as the truth.
    QString m_wireguardPriv;
    QString m_wireguardIPv4;
    QString m_wireguardIPv6;
    QDateTime m_wireguardUpdateTime;
    uint32_t m_wireguardUpdatePeriod = 0;

    Utils::AppKeychain m_keychain;
    // The private-key write runs a local event loop; a write entered from it leaves its value
    // to the running one, which goes on until the newest key is stored.
    bool m_savingPriv = false;
    // A flag, not a queue. If B and then C are set while A is being written, it records only that
    // something newer waits; the running write ends with C, and B need not be stored at all.
    bool m_privPending = false;
    // The in-memory key was read, moved from an earlier release's file, or set in this run.
    bool m_privKnown = false;
};

} // namespace Qarn
} // namespace Qarnet
