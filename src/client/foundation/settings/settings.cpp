// The client's persisted settings, written key by key and synced on every change.
#include "foundation/settings/settings.h"

#include "foundation/desktop/autostart.h"
#include "foundation/utils.h"

#include <QApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaType>
#include <QStandardPaths>
#include <QSystemTrayIcon>

#include <atomic>

namespace Qarnet {
namespace Qarn {

// Holds the settings in members that load fills at construction and setters change. Most setters
// store and emit only on a real change, and the signal runs the matching save slot directly, so
// the value is handed to its store before the setter returns; save, also called by the destructor,
// writes most of them again. The WireGuard private key goes to the keychain instead of the
// settings file, and launch on startup goes to Autostart. A keychain call runs an event loop, so
// the key's save slot is built to be entered again while still at work.
const char* const Settings::kKeychainService = "QARN";
// The same text as kWgPriv below, but an account name in the keychain, where the other is a key in
// the settings file.
const char* const Settings::kPrivateKeyAccount = "wg_priv";
// Names a file in the user's configuration folder; once it exists, setWireguardAsDefault leaves
// the stored choice alone.
const char* const Settings::kWireguardDefaultMarker = "QARN-WG-Default";
// The mere presence of this file in the application data folder makes wireguardRegenTest answer
// true.
const char* const Settings::kRegenTestFile = "regen-test";

namespace {

// These names are what existing settings files hold: after renaming one, load no longer finds the
// stored value and takes the default.
const char* const kKillSwitch = "killSwitch";
const char* const kConnectOnStartup = "connectOnStartup";
const char* const kVerboseConnectionMessage = "verboseConnectionMessage";
const char* const kRunClientInTray = "runClientInTray";
const char* const kStartMinimized = "startMinimized";
const char* const kTcp = "tcp";
const char* const kEnableNotifications = "enableNotifications";
const char* const kEnableBetaUpdates = "enableBetaUpdates";
const char* const kLocation = "location";
const char* const kServerName = "serverName";
const char* const kExitServerName = "exitServerName";
const char* const kAddon = "addon";
const char* const kConnectionFeedbackTimestamp = "connectionFeedbackTimestamp";
const char* const kEncryption = "encryption";
const char* const kEncryptionDefault = "encryptionDefault";
const char* const kSendLogs = "sendLogs";
const char* const kThemeDark = "theme_dark";
const char* const kMtu = "mtu";
const char* const kMtuDefault = "mtuDefault";
const char* const kMultihopEntryLocation = "multihopEntryLocation";
const char* const kExcludeList = "excludeList";
const char* const kStEnable = "stEnable";
const char* const kWgUse = "wg_use";
const char* const kWgPub = "wg_pub";
// This entry is read and removed but not written; saveWireguardPriv stores the key in the
// keychain.
const char* const kWgPriv = "wg_priv";
const char* const kWgIPv4 = "wg_ipv4";
const char* const kWgIPv6 = "wg_ipv6";
const char* const kWgUpdateTime = "wg_update_time";
const char* const kWgUpdatePeriod = "wg_update_period";

// The last answer of wireguardRegenTest, shared by the process.
std::atomic<bool> g_regenTest{false};

// The setter rule: store and announce only a real change.
template <typename T, typename Signal>
void assign(Settings* settings, T& member, const T& value, Signal signal)
{
    // Without a signal nothing is written either, since saving hangs on the change signals.
    if (member == value)
        return;
    // Stored before the emit, because most save slots read the member and not the argument.
    member = value;
    emit(settings->*signal)(member);
}

bool trayAvailable()
{
    // The tray question needs a GUI application; without one there is no tray.
    return qobject_cast<QApplication*>(QCoreApplication::instance()) &&
           QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace

QString Settings::appOrganizationName()
{
    // Together with appName this picks the file QSettings opens; changing either would leave the
    // stored values behind in the old one.
    return QStringLiteral("QARN Tessvik AB");
}

QString Settings::appName()
{
    return QStringLiteral("QARN Client");
}

Settings::Settings()
    : QSettings(appOrganizationName(), appName()), m_wireguardUpdateTime(),
      m_keychain(QString::fromLatin1(kKeychainService))
{
    // Lets a queued connection find the type of an argument that is spelled uint32_t.
    qRegisterMetaType<quint32>("uint32_t");
    m_isReady = false;
    _connectSaveSlots();
    // Assigns the members without change signals, so ordinary values are not written straight back
    // after being read.
    load();
}

Settings::~Settings()
{
    // Once the private key is known this includes a keychain call, so events can be dispatched
    // during destruction.
    save();
}

void Settings::_connectSaveSlots()
{
    // Direct also when a setter is called from another thread, where the automatic type would
    // queue the save and the setter would return before it.
    const auto direct = Qt::DirectConnection;
    connect(this, &Settings::killSwitchChanged, this, &Settings::saveKillSwitch, direct);
    connect(this, &Settings::connectOnStartupChanged, this, &Settings::saveConnectOnStartup, direct);
    connect(this, &Settings::verboseConnectionMessageChanged, this, &Settings::saveVerboseConnectionMessage,
            direct);
    connect(this, &Settings::runClientInTrayChanged, this, &Settings::saveRunClientInTray, direct);
    connect(this, &Settings::startMinimizedChanged, this, &Settings::saveStartMinimized, direct);
    connect(this, &Settings::tcpChanged, this, &Settings::saveTcp, direct);
    connect(this, &Settings::launchOnStartupChanged, this, &Settings::saveLaunchOnStartup, direct);
    connect(this, &Settings::enableNotificationsChanged, this, &Settings::saveEnableNotifications, direct);
    connect(this, &Settings::enableBetaUpdatesChanged, this, &Settings::saveEnableBetaUpdates, direct);
    connect(this, &Settings::encryptionChanged, this, &Settings::saveEncryption, direct);
    connect(this, &Settings::encryptionDefaultChanged, this, &Settings::saveEncryptionDefault, direct);
    connect(this, &Settings::sendLogsChanged, this, &Settings::saveSendLogs, direct);
    connect(this, &Settings::locationChanged, this, &Settings::saveLocation, direct);
    connect(this, &Settings::serverNameChanged, this, &Settings::saveServerName, direct);
    connect(this, &Settings::exitServerNameChanged, this, &Settings::saveExitServerName, direct);
    connect(this, &Settings::addonChanged, this, &Settings::saveAddon, direct);
    connect(this, &Settings::multihopEntryLocationChanged, this, &Settings::savemultihopEntryLocation,
            direct);
    connect(this, &Settings::connectionFeedbackTimestampChanged, this,
            &Settings::saveConnectionFeedbackTimestamp, direct);
    connect(this, &Settings::mtuDefaultChanged, this, &Settings::saveMtuDefault, direct);
    connect(this, &Settings::mtuChanged, this, &Settings::saveMTU, direct);
    connect(this, &Settings::themeDarkChanged, this, &Settings::saveThemeDark, direct);
    connect(this, &Settings::splitTunnelingExcludeListChanged, this, &Settings::saveSplitTunnelingExcludeList,
            direct);
    connect(this, &Settings::splitTunnelingEnabledChanged, this, &Settings::saveSplitTunnelingEnabled,
            direct);

    // The slots of this group take the new value as an argument, while those above read the
    // member.
    connect(this, &Settings::wireguardUseChanged, this, &Settings::saveWireguardUse, direct);
    connect(this, &Settings::wireguardPubChanged, this, &Settings::saveWireguardPub, direct);
    connect(this, &Settings::wireguardPrivChanged, this, &Settings::saveWireguardPriv, direct);
    connect(this, &Settings::wireguardIPv4Changed, this, &Settings::saveWireguardIPv4, direct);
    connect(this, &Settings::wireguardIPv6Changed, this, &Settings::saveWireguardIPv6, direct);
    connect(this, &Settings::wireguardUpdateTimeChanged, this, &Settings::saveWireguardUpdateTime, direct);
    connect(this, &Settings::wireguardUpdatePeriodChanged, this, &Settings::saveWireguardUpdatePeriod,
            direct);
}

// ---- load and save

void Settings::load()
{
    // A missing key gives the fallback without writing it; the default reaches the file with the
    // next save of that setting.
    const auto read = [this](const char* key, const QVariant& fallback) {
        return contains(QLatin1String(key)) ? value(QLatin1String(key)) : fallback;
    };

    // The default 1 is the mode that isKillSwitchOnConnection tests for.
    m_killSwitch = read(kKillSwitch, 1).toInt();
    m_connectOnStartup = read(kConnectOnStartup, false).toBool();
    m_verboseConnectionMessage = read(kVerboseConnectionMessage, true).toBool();
    m_runClientInTray = read(kRunClientInTray, true).toBool();
    m_startMinimized = read(kStartMinimized, false).toBool();
    m_tcp = read(kTcp, false).toBool();

    // Comes from Autostart and not from a settings key, so there is no default for it here.
    m_launchOnStartup = Utils::Autostart::launchOnStarup();

    m_enableNotifications = read(kEnableNotifications, true).toBool();
    m_enableBetaUpdates = read(kEnableBetaUpdates, false).toBool();
    m_location = read(kLocation, QString()).toString();
    // Both start out equal; setTmpLocation later changes this one alone.
    m_tmpLocation = m_location;
    m_serverName = read(kServerName, QString()).toString();
    m_exitServerName = read(kExitServerName, QString()).toString();
    m_addon = read(kAddon, 0).toInt();
    m_connectionFeedbackTimestamp = read(kConnectionFeedbackTimestamp, qint64(0)).toLongLong();
    m_encryption = read(kEncryption, int(Aes256Gcm)).toInt();
    m_encryptionDefault = read(kEncryptionDefault, true).toBool();
    m_sendLogs = read(kSendLogs, false).toBool();

    // The keychain read in here runs an event loop, so other code can run while the settings below
    // are not loaded yet; on the first load isReady still says false then.
    _loadWireguard();

    m_themeDark = read(kThemeDark, false).toBool();
    m_mtu = read(kMtu, 1500).toInt();
    m_mtuDefault = read(kMtuDefault, true).toBool();
    m_multihopEntryLocation = read(kMultihopEntryLocation, QString()).toString();
    m_splitTunnelingExcludeList = read(kExcludeList, QStringList()).toStringList();
    m_splitTunnelingEnabled = read(kStEnable, true).toBool();

    // Set before the signal, so its receivers find isReady true. The load in the constructor comes
    // too early for outside receivers to be connected, and they have to ask isReady instead.
    m_isReady = true;
    emit loaded();
}

void Settings::_loadWireguard()
{
    m_wireguardUse = contains(QLatin1String(kWgUse)) ? value(QLatin1String(kWgUse)).toBool() : true;
    m_tmpOpenVPNUse = false;
    // Has to follow the read of wg_use, because without the marker file it replaces the stored
    // value with true.
    setWireguardAsDefault();

    if (contains(QLatin1String(kWgPriv))) {
        // An earlier release kept the key in the settings file: move it into the keychain.
        m_wireguardPriv = value(QLatin1String(kWgPriv)).toString();
        // Set before the save, which returns without writing as long as the key is not known.
        m_privKnown = true;
        // If the keychain refuses, the plain entry stays in the file and the next load tries the
        // move again.
        saveWireguardPriv(m_wireguardPriv);
    } else {
        // A failed read (no Secret Service yet, a locked keyring) keeps what memory holds, and
        // the key is not written back until it is known.
        bool read = false;
        const QString key = m_keychain.restore(QLatin1String(kPrivateKeyAccount), &read);
        if (read) {
            m_wireguardPriv = key;
            m_privKnown = true;
        }
    }

    m_wireguardPub = value(QLatin1String(kWgPub)).toString();
    m_wireguardIPv4 = value(QLatin1String(kWgIPv4)).toString();
    m_wireguardIPv6 = value(QLatin1String(kWgIPv6)).toString();
    // Without a stored time this is the start of the epoch, a valid date that compares as older
    // than any real update.
    m_wireguardUpdateTime = contains(QLatin1String(kWgUpdateTime))
                                ? value(QLatin1String(kWgUpdateTime)).toDateTime()
                                : QDateTime::fromMSecsSinceEpoch(0);
    // Keeps the low 32 bits, so a stored 4294967297 is read as 1; a missing key gives 14.
    m_wireguardUpdatePeriod =
        contains(QLatin1String(kWgUpdatePeriod))
            ? uint32_t(value(QLatin1String(kWgUpdatePeriod)).toULongLong() & 0xffffffffULL)
            : 14U;
}

void Settings::save()
{
    // Three settings are not in this list: launchOnStartup, encryptionDefault and sendLogs are
    // stored through their change signals alone.
    saveKillSwitch();
    saveConnectOnStartup();
    saveVerboseConnectionMessage();
    saveRunClientInTray();
    saveStartMinimized();
    saveTcp();
    saveEnableNotifications();
    saveEnableBetaUpdates();
    saveLocation();
    saveServerName();
    saveExitServerName();
    saveAddon();
    saveConnectionFeedbackTimestamp();
    saveEncryption();

    _saveWireguard();

    saveThemeDark();
    saveMTU();
    saveMtuDefault();
    savemultihopEntryLocation();
    saveSplitTunnelingExcludeList();
    saveSplitTunnelingEnabled();
    emit saved();
}

void Settings::_saveWireguard()
{
    saveWireguardPriv(m_wireguardPriv);
    saveWireguardPub(m_wireguardPub);
    saveWireguardIPv4(m_wireguardIPv4);
    saveWireguardIPv6(m_wireguardIPv6);
    saveWireguardUpdateTime(m_wireguardUpdateTime);
    saveWireguardUse(m_wireguardUse);
    saveWireguardUpdatePeriod(m_wireguardUpdatePeriod);
}

void Settings::_writeKey(const char* key, const QVariant& value)
{
    // The sync brings each value to the file at once instead of at some later turn of the event
    // loop, at the price of one file update per key when save runs.
    setValue(QLatin1String(key), value);
    sync();
}

// ---- getters

bool Settings::isReady() const
{
    return m_isReady;
}
int Settings::killSwitch() const
{
    return m_killSwitch;
}
bool Settings::connectOnStartup() const
{
    return m_connectOnStartup;
}
bool Settings::verboseConnectionMessage() const
{
    return m_verboseConnectionMessage;
}
bool Settings::runClientInTray() const
{
    // Worked out on every call, so the answer can change within a session when a tray appears or
    // goes away.
    return m_runClientInTray && trayAvailable();
}
bool Settings::startMinimized() const
{
    return m_startMinimized;
}
bool Settings::tcp() const
{
    return m_tcp;
}
bool Settings::launchOnStartup() const
{
    // The state as load found it or a setter left it; Autostart is not asked again.
    return m_launchOnStartup;
}
bool Settings::isSystemTrayAvailable() const
{
    return trayAvailable();
}
bool Settings::enableNotifications() const
{
    return m_enableNotifications;
}
bool Settings::enableBetaUpdates() const
{
    return m_enableBetaUpdates;
}
bool Settings::useBetaUpdates() const
{
    return m_enableBetaUpdates;
}
Settings::Encryption Settings::encryption() const
{
    // A stored number outside the enumeration is passed on as it is; callers need a branch for it,
    // as encryptionMethod has.
    return Encryption(m_encryption);
}
bool Settings::encryptionDefault() const
{
    return m_encryptionDefault;
}
bool Settings::sendLogs() const
{
    return m_sendLogs;
}
QString Settings::location() const
{
    return m_location;
}
QString Settings::tmpLocation() const
{
    return m_tmpLocation;
}
QString Settings::serverName() const
{
    return m_serverName;
}
QString Settings::exitServerName() const
{
    return m_exitServerName;
}
int Settings::addon() const
{
    return m_addon;
}
QString Settings::multihopEntryLocation() const
{
    return m_multihopEntryLocation;
}
qint64 Settings::connectionFeedbackTimestamp() const
{
    return m_connectionFeedbackTimestamp;
}
bool Settings::mtuDefault() const
{
    return m_mtuDefault;
}
int Settings::mtu() const
{
    // The number is returned whether or not mtuDefault is on, so a caller has to ask for both.
    return m_mtu;
}
bool Settings::themeDark() const
{
    return m_themeDark;
}
QStringList Settings::splitTunnelingExcludeList() const
{
    return m_splitTunnelingExcludeList;
}
bool Settings::splitTunnelingEnabled() const
{
    return m_splitTunnelingEnabled;
}

bool Settings::wireguardUse() const
{
    return m_wireguardUse;
}
bool Settings::tmpOpenVPNUse() const
{
    return m_tmpOpenVPNUse;
}
QString Settings::wireguardPub() const
{
    return m_wireguardPub;
}
QString Settings::wireguardPriv() const
{
    // Empty both when there is no key and when the keychain could not be read at the first load.
    return m_wireguardPriv;
}
QString Settings::wireguardIPv4() const
{
    return m_wireguardIPv4;
}
QString Settings::wireguardIPv6() const
{
    return m_wireguardIPv6;
}
QDateTime Settings::wireguardUpdateTime() const
{
    return m_wireguardUpdateTime;
}
uint32_t Settings::wireguardUpdatePeriod() const
{
    return m_wireguardUpdatePeriod;
}

bool Settings::wireguardRegenTest()
{
    const bool exists =
        QFileInfo::exists(Utils::GetAppDataLocation() + QLatin1Char('/') + QLatin1String(kRegenTestFile));
    // The exchange returns the previous answer, which all Settings objects share, so among several
    // callers only the one that meets the change emits the signal.
    if (g_regenTest.exchange(exists) != exists)
        emit wireguardRegenTestChanged(exists);
    return exists;
}

bool Settings::encryptionStrong() const
{
    // Judges the chosen cipher alone and does not consult encryptionDefault.
    return m_encryption == Aes256Gcm;
}
bool Settings::isKillSwitchDisabled() const
{
    // The modes are 0 for disabled, 1 for on connection and 2 for persistent; with any other
    // number all three tests answer false.
    return m_killSwitch == 0;
}
bool Settings::isKillSwitchOnConnection() const
{
    return m_killSwitch == 1;
}
bool Settings::isKillSwitchPersistent() const
{
    return m_killSwitch == 2;
}

namespace {
bool isAuto(const QString& location)
{
    // An empty location, which is what load gives when none is stored, counts as automatic.
    return location.isEmpty() || location == QLatin1String("auto");
}
bool isManual(const QString& location)
{
    return location == QLatin1String("manual");
}
bool isCountry(const QString& location)
{
    // Any two characters pass, such as "se"; "auto" and "manual" are longer, so the three kinds do
    // not overlap.
    return location.size() == 2;
}
} // namespace

bool Settings::locationIsAuto() const
{
    return isAuto(m_location);
}
bool Settings::locationIsManually() const
{
    return isManual(m_location);
}
bool Settings::locationIsCountry() const
{
    return isCountry(m_location);
}
bool Settings::locationExitIsAuto() const
{
    // The three locationExit tests classify m_multihopEntryLocation, by the same rules as the
    // location tests above.
    return isAuto(m_multihopEntryLocation);
}
bool Settings::locationExitIsManually() const
{
    return isManual(m_multihopEntryLocation);
}
bool Settings::locationExitIsCountry() const
{
    return isCountry(m_multihopEntryLocation);
}

QString Settings::encryptionMethod() const
{
    // Goes before the stored choice: with m_encryption at Aes256Gcm and this flag on, which are
    // both load defaults, the answer is CHACHA20-POLY1305.
    if (m_encryptionDefault)
        return QStringLiteral("CHACHA20-POLY1305");
    switch (m_encryption) {
    case Aes128Gcm:
        return QStringLiteral("AES-128-GCM");
    case Aes256Gcm:
        return QStringLiteral("AES-256-GCM");
    case Chacha20Poly1305:
        return QStringLiteral("CHACHA20-POLY1305");
    // The number comes from the settings file unchecked, so it may match none of the cases.
    default:
        return QStringLiteral("Unknown");
    }
}

// ---- setters

void Settings::setKillSwitch(int killSwitch)
{
    assign(this, m_killSwitch, killSwitch, &Settings::killSwitchChanged);
}
void Settings::setConnectOnStartup(bool v)
{
    assign(this, m_connectOnStartup, v, &Settings::connectOnStartupChanged);
}
void Settings::setVerboseConnectionMessage(bool v)
{
    assign(this, m_verboseConnectionMessage, v, &Settings::verboseConnectionMessageChanged);
}
void Settings::setRunClientInTray(bool v)
{
    assign(this, m_runClientInTray, v, &Settings::runClientInTrayChanged);
}
void Settings::setStartMinimized(bool v)
{
    assign(this, m_startMinimized, v, &Settings::startMinimizedChanged);
}
void Settings::setTcp(bool v)
{
    assign(this, m_tcp, v, &Settings::tcpChanged);
}
void Settings::setLaunchOnStartup(bool v)
{
    assign(this, m_launchOnStartup, v, &Settings::launchOnStartupChanged);
}
void Settings::setEnableNotifications(bool v)
{
    assign(this, m_enableNotifications, v, &Settings::enableNotificationsChanged);
}
void Settings::setEnableBetaUpdates(bool v)
{
    assign(this, m_enableBetaUpdates, v, &Settings::enableBetaUpdatesChanged);
}
void Settings::setEncryption(Encryption encryption)
{
    // Written out instead of using assign, because the member is an int while the signal carries
    // the enumeration.
    if (m_encryption == int(encryption))
        return;
    m_encryption = int(encryption);
    emit encryptionChanged(encryption);
}
void Settings::setEncryptionDefault(bool v)
{
    assign(this, m_encryptionDefault, v, &Settings::encryptionDefaultChanged);
}
void Settings::setSendLogs(bool v)
{
    assign(this, m_sendLogs, v, &Settings::sendLogsChanged);
}
void Settings::setLocation(QString location)
{
    if (m_location == location)
        return;
    m_location = location;
    // A lasting choice replaces a temporary one, and both are set before the signal so that
    // receivers read matching values.
    m_tmpLocation = location;
    emit locationChanged(m_location);
}
void Settings::setTmpLocation(QString location)
{
    // Neither announced nor saved, so the stored location returns with the next load.
    m_tmpLocation = location;
}
void Settings::setServerName(QString name)
{
    assign(this, m_serverName, name, &Settings::serverNameChanged);
}
void Settings::setExitServerName(QString name)
{
    assign(this, m_exitServerName, name, &Settings::exitServerNameChanged);
}
void Settings::setAddon(int index)
{
    assign(this, m_addon, index, &Settings::addonChanged);
}
void Settings::setmultihopEntryLocation(QString location)
{
    assign(this, m_multihopEntryLocation, location, &Settings::multihopEntryLocationChanged);
}
void Settings::setConnectionFeedbackTimestamp(qint64 timestamp)
{
    assign(this, m_connectionFeedbackTimestamp, timestamp, &Settings::connectionFeedbackTimestampChanged);
}
void Settings::setMtuDefault(bool isDefault)
{
    assign(this, m_mtuDefault, isDefault, &Settings::mtuDefaultChanged);
}
void Settings::setMTU(int mtu)
{
    assign(this, m_mtu, mtu, &Settings::mtuChanged);
}
void Settings::setThemeDark(bool isDark)
{
    assign(this, m_themeDark, isDark, &Settings::themeDarkChanged);
}
void Settings::setSplitTunnelingExcludeList(QStringList list)
{
    assign(this, m_splitTunnelingExcludeList, list, &Settings::splitTunnelingExcludeListChanged);
}
void Settings::setSplitTunnelingEnabled(bool enabled)
{
    assign(this, m_splitTunnelingEnabled, enabled, &Settings::splitTunnelingEnabledChanged);
}

void Settings::setWireguardUse(bool use)
{
    // Cleared before assign, because the save slot that its signal runs reads this flag.
    m_tmpOpenVPNUse = false;
    assign(this, m_wireguardUse, use, &Settings::wireguardUseChanged);
}

void Settings::setTmpOpenVPNUse(bool use)
{
    // Turning the temporary use off only clears the flag; m_wireguardUse is not put back here.
    m_tmpOpenVPNUse = use;
    if (use) {
        m_wireguardUse = false;
        // The flag is already set, so the save slot run by this emit stores false || true, which
        // is true: this session uses OpenVPN while the next start loads WireGuard.
        emit wireguardUseChanged(false);
    }
    emit tmpOpenVPNUseChanged(m_tmpOpenVPNUse);
}

void Settings::setWireguardKeyPair(QString priv, QString pub)
{
    // A pair given by the caller counts as known even if the keychain read failed; without this
    // the save slot would refuse to write it.
    m_privKnown = true;
    // While this signal is delivered the private key is still the old one, so a receiver that
    // needs both halves of a new pair should wait for wireguardPrivChanged.
    assign(this, m_wireguardPub, pub, &Settings::wireguardPubChanged);
    assign(this, m_wireguardPriv, priv, &Settings::wireguardPrivChanged);
}

void Settings::setWireguardKeyPairInfo(QString pubKey, QString ipv4, QString ipv6, qint64 updateTime)
{
    Q_UNUSED(pubKey);
    assign(this, m_wireguardIPv4, ipv4, &Settings::wireguardIPv4Changed);
    assign(this, m_wireguardIPv6, ipv6, &Settings::wireguardIPv6Changed);
    // The argument counts seconds, not milliseconds; a time equal to the present one causes
    // neither a signal nor a write.
    const QDateTime time = QDateTime::fromSecsSinceEpoch(updateTime);
    if (time != m_wireguardUpdateTime) {
        m_wireguardUpdateTime = time;
        emit wireguardUpdateTimeChanged(QDateTime(m_wireguardUpdateTime));
    }
}

void Settings::setWireguardUpdatePeriod(uint32_t period)
{
    assign(this, m_wireguardUpdatePeriod, period, &Settings::wireguardUpdatePeriodChanged);
}

void Settings::setWireguardAsDefault()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (QDir(folder).exists(QLatin1String(kWireguardDefaultMarker)))
        return;
    // Set without a signal, so nothing is written here; the value reaches the file with the next
    // save.
    m_wireguardUse = true;
    // The file stays empty, as its existence is the whole record. If it cannot be created, the
    // next load turns WireGuard on again.
    QFile marker(folder + QLatin1Char('/') + QLatin1String(kWireguardDefaultMarker));
    if (marker.open(QIODevice::WriteOnly))
        marker.close();
}

// ---- save slots

void Settings::saveKillSwitch()
{
    // The slots without a parameter write the current member, so the change signals and save can
    // share them.
    _writeKey(kKillSwitch, m_killSwitch);
}
void Settings::saveConnectOnStartup()
{
    _writeKey(kConnectOnStartup, m_connectOnStartup);
}
void Settings::saveVerboseConnectionMessage()
{
    _writeKey(kVerboseConnectionMessage, m_verboseConnectionMessage);
}
// The user's choice as made: whether a tray exists is applied when it is read, so a session
// whose tray is missing or late does not erase it.
void Settings::saveRunClientInTray()
{
    _writeKey(kRunClientInTray, m_runClientInTray);
}
void Settings::saveStartMinimized()
{
    _writeKey(kStartMinimized, m_startMinimized);
}
void Settings::saveTcp()
{
    _writeKey(kTcp, m_tcp);
}
void Settings::saveLaunchOnStartup()
{
    // Bypasses the settings file; load asks the same helper for the state.
    Utils::Autostart::setLaunchOnStartup(m_launchOnStartup);
}
void Settings::saveEnableNotifications()
{
    _writeKey(kEnableNotifications, m_enableNotifications);
}
void Settings::saveEnableBetaUpdates()
{
    _writeKey(kEnableBetaUpdates, m_enableBetaUpdates);
}
void Settings::saveEncryption()
{
    _writeKey(kEncryption, m_encryption);
}
void Settings::saveEncryptionDefault()
{
    _writeKey(kEncryptionDefault, m_encryptionDefault);
}
void Settings::saveSendLogs()
{
    _writeKey(kSendLogs, m_sendLogs);
}
void Settings::saveLocation()
{
    _writeKey(kLocation, m_location);
}
void Settings::saveServerName()
{
    _writeKey(kServerName, m_serverName);
}
void Settings::saveExitServerName()
{
    _writeKey(kExitServerName, m_exitServerName);
}
void Settings::saveAddon()
{
    _writeKey(kAddon, m_addon);
}
void Settings::savemultihopEntryLocation()
{
    _writeKey(kMultihopEntryLocation, m_multihopEntryLocation);
}
void Settings::saveConnectionFeedbackTimestamp()
{
    _writeKey(kConnectionFeedbackTimestamp, m_connectionFeedbackTimestamp);
}
void Settings::saveMtuDefault()
{
    _writeKey(kMtuDefault, m_mtuDefault);
}
void Settings::saveMTU()
{
    _writeKey(kMtu, m_mtu);
}
void Settings::saveThemeDark()
{
    _writeKey(kThemeDark, m_themeDark);
}
void Settings::saveSplitTunnelingExcludeList()
{
    _writeKey(kExcludeList, m_splitTunnelingExcludeList);
}
void Settings::saveSplitTunnelingEnabled()
{
    _writeKey(kStEnable, m_splitTunnelingEnabled);
}

void Settings::saveWireguardUse(bool use)
{
    // Also matters when save runs during temporary OpenVPN use: m_wireguardUse is false then, and
    // the flag keeps that from being stored as the lasting choice.
    _writeKey(kWgUse, use || m_tmpOpenVPNUse);
}
void Settings::saveWireguardPub(QString pub)
{
    _writeKey(kWgPub, pub);
}
void Settings::saveWireguardIPv4(QString ipv4)
{
    _writeKey(kWgIPv4, ipv4);
}
void Settings::saveWireguardIPv6(QString ipv6)
{
    _writeKey(kWgIPv6, ipv6);
}
void Settings::saveWireguardUpdateTime(QDateTime updateTime)
{
    _writeKey(kWgUpdateTime, updateTime);
}
void Settings::saveWireguardUpdatePeriod(uint32_t period)
{
    _writeKey(kWgUpdatePeriod, quint32(period));
}

void Settings::saveWireguardPriv(QString priv)
{
    Q_UNUSED(priv); // the newest in-memory key is written, also when a newer one came meanwhile
    // An empty key from a failed read would overwrite the registered one and leave its public
    // half without a private one.
    if (!m_privKnown) {
        qDebug()
            << "Settings: the WireGuard private key was not read from the keychain; the stored one stays";
        return;
    }
    // The keychain call below runs an event loop, from which a setter can lead back here. The
    // inner call only leaves a note, and the outer one does the writing.
    if (m_savingPriv) {
        m_privPending = true;
        return;
    }
    m_savingPriv = true;
    bool stored = false;
    // If key B is set while A is being saved, the inner call marks it pending and another round
    // saves B, so the keychain ends up with the newest key.
    do {
        m_privPending = false;
        const QString key = m_wireguardPriv;
        stored = m_keychain.save(QLatin1String(kPrivateKeyAccount), key);
        // A refusing keychain ends the loop even with a newer key pending, so it is not asked over
        // and over; the next call starts afresh.
        if (!stored)
            break;
        // Catches a key that changed during the save without a call to this slot, since load
        // assigns the member directly.
        if (key != m_wireguardPriv)
            m_privPending = true;
    } while (m_privPending);
    // Reached from both ways out of the loop; if it stayed set, later calls would only mark the
    // key as pending and never write it.
    m_savingPriv = false;

    // Only once the keychain holds the key may the plain copy of an earlier release go.
    if (stored && contains(QLatin1String(kWgPriv))) {
        remove(QLatin1String(kWgPriv));
        sync();
    }
}

} // namespace Qarn
} // namespace Qarnet
