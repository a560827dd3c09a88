// The settings store: every key with its default and a changed value that is on disk before the
// setter returns and survives a reload; derived answers; the protocol switches; the private key
// that lives only in the keychain (a real gnome-keyring in a private D-Bus session).
#include "foundation/desktop/linux/loginitemslinux.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/appkeychain.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "foundation/utils.h"
#include "qarn/buildconfig.h"
#include "support/tempxdghome.h"

#include <QApplication>
#include <QDirIterator>
#include <QProcess>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::Settings;
using Qarnet::Utils::AppKeychain;

namespace {

// What the file on disk holds now, read through a copy so no in-process cache answers.
QVariant onDisk(const Settings& settings, const QString& key)
{
    // The copy sits beside the store under a different path. QSettings objects in one process
    // share their data per file path, so opening the store's own path could show values not yet
    // written.
    const QString copy = settings.fileName() + ".copy";
    // QFile::copy() refuses to overwrite, so a copy left behind by an aborted run has to go first.
    QFile::remove(copy);
    // With no store file yet, the caller gets an invalid QVariant, which reads as an empty string,
    // 0 or false.
    if (!QFile::copy(settings.fileName(), copy))
        return QVariant();
    QVariant value;
    {
        // The inner block ends the reader's life before its file is removed.
        QSettings reader(copy, QSettings::IniFormat);
        value = reader.value(key);
    }
    QFile::remove(copy);
    return value;
}

// Lists the keys on disk, sorted. A store that was never written gives an empty list: the copy
// fails, and a QSettings on a missing file has no keys. The fresh-store test relies on that.
QStringList keysOnDisk(const Settings& settings)
{
    const QString copy = settings.fileName() + ".copy";
    QFile::remove(copy);
    QFile::copy(settings.fileName(), copy);
    QStringList keys;
    {
        QSettings reader(copy, QSettings::IniFormat);
        keys = reader.allKeys();
    }
    QFile::remove(copy);
    keys.sort();
    return keys;
}

// Path of the file that records that the WireGuard default was already applied. It is worked out
// at each call, so it follows the config directory in force at that moment and must be asked for
// after the temporary home is set up.
QString markerPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/QARN-WG-Default";
}

// Makes Settings respect a stored wg_use, as it does after a first run. Only the file's existence
// counts, so it stays empty. A failed QVERIFY returns from this helper alone, and the calling test
// goes on.
void writeMarker()
{
    QFile marker(markerPath());
    QVERIFY(marker.open(QIODevice::WriteOnly));
}

// Seeds the store before a Settings object reads it.
void seed(const QString& key, const QVariant& value)
{
    // These are the names Settings itself uses, so both open the same file. Call this before
    // constructing Settings, which reads its values at construction.
    QSettings store(Settings::appOrganizationName(), Settings::appName());
    store.setValue(key, value);
    store.sync();
}

// One client run in a child process whose Secret Service cannot be reached at start (as at login
// before the keyring is up) and is reached again before the run quits: the session's real bus
// comes back through the environment, where the keychain looks for it at each new connection.
const char* const kLateKeyringRun = "--late-keyring-run";
// Carries the real bus address to the child, whose DBUS_SESSION_BUS_ADDRESS starts out pointing
// nowhere.
const char* const kRealBusVariable = "QARN_TEST_REAL_SESSION_BUS";

// Returns 0 after a completed run and 2 if the private key could be read at start, which would
// mean the broken bus was not in effect. The parent test checks this code before it looks at the
// keychain.
int lateKeyringRun(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(Settings::appOrganizationName());
    QCoreApplication::setApplicationName(Settings::appName());
    // Declared after app and so destroyed before it: the save at exit still runs while the
    // application object exists.
    Settings settings;
    if (!settings.wireguardPriv().isEmpty())
        return 2; // the read was meant to fail
    // The address may change only after Settings has tried its read. Swapped earlier, the key
    // would load normally and the case under test would not arise.
    qputenv("DBUS_SESSION_BUS_ADDRESS", qgetenv(kRealBusVariable));
    if (app.arguments().contains("--set-key"))
        settings.setWireguardKeyPair("bmV3LWtleS1vZi10aGUtcnVu", "cHAmhTetVQ3iVENhRK1sdV9=");
    return 0; // the full save of the quit runs as settings goes
}

} // namespace

// Each test creates its TempXdgHome before its first Settings, so that the store starts empty and
// is gone afterwards. The keychain lies outside that directory and is shared by the tests, hence
// the removals in initTestCase() and cleanup().
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // The application names are set before a test builds a Settings object, and a key left by an
    // earlier, aborted run is removed.
    void initTestCase()
    {
        QCoreApplication::setOrganizationName(Settings::appOrganizationName());
        QCoreApplication::setApplicationName(Settings::appName());
        AppKeychain("QARN").remove("wg_priv");
    }
    // Qt Test calls this after each test function and each data row, also after a failed one, so a
    // stored key does not reach the next test.
    void cleanup() { AppKeychain("QARN").remove("wg_priv"); }

    // "property" is the Qt property name and "key" the name in the file. They differ in places, as
    // with themeDark and theme_dark, and renaming a key would lose the value users already have
    // stored.
    void keyDefaultAndChange_data()
    {
        QTest::addColumn<QString>("property");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("defaultValue");
        QTest::addColumn<QVariant>("changed");
        QTest::newRow("killSwitch") << "killSwitch"
                                    << "killSwitch" << QVariant(1) << QVariant(2);
        QTest::newRow("connectOnStartup") << "connectOnStartup"
                                          << "connectOnStartup" << QVariant(false) << QVariant(true);
        QTest::newRow("verboseConnectionMessage")
            << "verboseConnectionMessage"
            << "verboseConnectionMessage" << QVariant(true) << QVariant(false);
        QTest::newRow("startMinimized") << "startMinimized"
                                        << "startMinimized" << QVariant(false) << QVariant(true);
        QTest::newRow("tcp") << "tcp"
                             << "tcp" << QVariant(false) << QVariant(true);
        QTest::newRow("enableNotifications") << "enableNotifications"
                                             << "enableNotifications" << QVariant(true) << QVariant(false);
        QTest::newRow("enableBetaUpdates") << "enableBetaUpdates"
                                           << "enableBetaUpdates" << QVariant(false) << QVariant(true);
        QTest::newRow("location") << "location"
                                  << "location" << QVariant(QString()) << QVariant("se");
        QTest::newRow("serverName") << "serverName"
                                    << "serverName" << QVariant(QString()) << QVariant("se-sto-001");
        QTest::newRow("exitServerName") << "exitServerName"
                                        << "exitServerName" << QVariant(QString()) << QVariant("de-fra-002");
        QTest::newRow("addon") << "addon"
                               << "addon" << QVariant(0) << QVariant(2);
        // The changed value is 78187493520, too big for 32 bits. Cut to 32 bits on the way it
        // would come back as 878082192.
        QTest::newRow("connectionFeedbackTimestamp")
            << "connectionFeedbackTimestamp"
            << "connectionFeedbackTimestamp" << QVariant(qint64(0)) << QVariant(qint64(0x1234567890LL));
        // Changes to 0, so a stored zero must not be taken for a missing key and replaced by the
        // default 1.
        QTest::newRow("encryption") << "encryption"
                                    << "encryption" << QVariant(1) << QVariant(0);
        QTest::newRow("encryptionDefault") << "encryptionDefault"
                                           << "encryptionDefault" << QVariant(true) << QVariant(false);
        QTest::newRow("sendLogs") << "sendLogs"
                                  << "sendLogs" << QVariant(false) << QVariant(true);
        QTest::newRow("themeDark") << "themeDark"
                                   << "theme_dark" << QVariant(false) << QVariant(true);
        QTest::newRow("mtu") << "mtu"
                             << "mtu" << QVariant(1500) << QVariant(1380);
        QTest::newRow("mtuDefault") << "mtuDefault"
                                    << "mtuDefault" << QVariant(true) << QVariant(false);
        // The INI format uses commas to separate list items and quotes to enclose text, so this
        // value comes back whole only if it is escaped properly.
        QTest::newRow("multihopEntryLocation")
            << "multihopEntryLocation"
            << "multihopEntryLocation" << QVariant(QString()) << QVariant("Zürich, \"x\"");
        // One item contains a comma and the last one is empty. Three items must come back, neither
        // four from a split at the comma nor two from a dropped tail.
        QTest::newRow("excludeList") << "splitTunnelingExcludeList"
                                     << "excludeList" << QVariant(QStringList())
                                     << QVariant(QStringList{"/usr/bin/firefox", "a, b", ""});
        QTest::newRow("stEnable") << "splitTunnelingEnabled"
                                  << "stEnable" << QVariant(true) << QVariant(false);
        QTest::newRow("wg_use") << "wireguardUse"
                                << "wg_use" << QVariant(true) << QVariant(false);
        // 4000000000 fits an unsigned 32-bit number but is above the signed limit of 2147483647.
        // Handled as a signed int it would turn into -294967296.
        QTest::newRow("wg_update_period") << "wireguardUpdatePeriod"
                                          << "wg_update_period" << QVariant(14U) << QVariant(4000000000U);
    }
    // Works through the meta-object, so a row also checks the property's READ, WRITE and NOTIFY
    // declarations. The steps are default, change, file, same value again, and reload by a second
    // object.
    void keyDefaultAndChange()
    {
        QFETCH(QString, property);
        QFETCH(QString, key);
        QFETCH(QVariant, defaultValue);
        QFETCH(QVariant, changed);
        const QByteArray name = property.toLatin1();
        // Values compare as text so that an enum, int and string list all read alike.
        const auto text = [](const QVariant& v) {
            // Lists need their own branch: QVariant::toString() gives an empty string for a list
            // of several items, so different lists would compare equal.
            if (v.typeId() == QMetaType::QStringList)
                return v.toStringList().join("|");
            // For a registered enum, toString() can give the name of the value, while the file
            // holds its number.
            if (v.metaType().flags() & QMetaType::IsEnumeration)
                return QString::number(v.toInt());
            // Values read from an INI file arrive as strings. Comparing text makes the bool true
            // equal to the stored "true" and the int 1380 equal to "1380".
            return v.toString();
        };
        TempXdgHome home;
        {
            Settings settings;
            QVERIFY(settings.isReady());
            QCOMPARE(text(settings.property(name)), text(defaultValue));

            const QMetaProperty meta =
                settings.metaObject()->property(settings.metaObject()->indexOfProperty(name));
            // The signal is taken from the property's NOTIFY declaration. A property without one
            // gives a spy that stays at 0, and the count below fails.
            QSignalSpy spy(&settings, meta.notifySignal());
            // setProperty() returns false when the class declares no such property, so a
            // misspelled name in the table fails here.
            QVERIFY(settings.setProperty(name, changed));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(text(settings.property(name)), text(changed));
            QCOMPARE(text(onDisk(settings, key)), text(changed));

            // Setting the same value again is accepted but must not signal a second time.
            QVERIFY(settings.setProperty(name, changed));
            QCOMPARE(spy.count(), 1);
        }
        Settings reloaded;
        QCOMPARE(text(reloaded.property(name)), text(changed));
    }

    void freshStoreLoadsDefaultsAndExitSavesThem()
    {
        TempXdgHome home;
        QString fileName;
        {
            Settings settings;
            fileName = settings.fileName();
            QVERIFY2(fileName.startsWith(home.configHome()), qPrintable(fileName));
            QCOMPARE(settings.wireguardUpdateTime(), QDateTime::fromMSecsSinceEpoch(0));
            QCOMPARE(settings.tmpOpenVPNUse(), false);
            QVERIFY(QFileInfo::exists(markerPath()));
            // Nothing is written until a change or the exit save.
            QVERIFY(keysOnDisk(settings).isEmpty());
            // Connected after construction, so the spy counts only the explicit load() and not
            // what the constructor did.
            QSignalSpy loaded(&settings, &Settings::loaded);
            settings.load();
            QCOMPARE(loaded.count(), 1);
        }
        QSettings copy(fileName, QSettings::IniFormat);
        QStringList keys = copy.allKeys();
        keys.sort();
        // encryptionDefault and sendLogs are not expected, although their setters do write them: a
        // run that never sets them leaves them out of the file. wg_priv belongs to the keychain
        // and launchOnStartup to the autostart entry, so neither may appear.
        QStringList expected = {"addon",
                                "connectOnStartup",
                                "connectionFeedbackTimestamp",
                                "enableBetaUpdates",
                                "enableNotifications",
                                "encryption",
                                "exitServerName",
                                "excludeList",
                                "killSwitch",
                                "location",
                                "multihopEntryLocation",
                                "mtu",
                                "mtuDefault",
                                "runClientInTray",
                                "serverName",
                                "stEnable",
                                "startMinimized",
                                "tcp",
                                "theme_dark",
                                "verboseConnectionMessage",
                                "wg_ipv4",
                                "wg_ipv6",
                                "wg_pub",
                                "wg_update_period",
                                "wg_update_time",
                                "wg_use"};
        // The literal list is not in sort() order, for example exitServerName stands before
        // excludeList, so it is sorted like the keys it is compared with.
        expected.sort();
        QCOMPARE(keys, expected);
        QCOMPARE(copy.value("wg_use").toBool(), true);
        QCOMPARE(copy.value("wg_update_time").toDateTime(), QDateTime::fromMSecsSinceEpoch(0));
    }

    // The tray is applied when the choice is read: without one the answer is false, but the
    // user's choice stays stored for a session that has a tray.
    void runInTrayKeepsTheChoice()
    {
        TempXdgHome home;
        Settings settings;
        // A precondition of the test: on a desktop with a tray the next line would get true.
        QVERIFY(!QSystemTrayIcon::isSystemTrayAvailable());
        QCOMPARE(settings.runClientInTray(), false);
        settings.save();
        QCOMPARE(onDisk(settings, "runClientInTray").toBool(), true);
        QSignalSpy spy(&settings, &Settings::runClientInTrayChanged);
        // The getter already answers false, yet this counts as a change, because the setter
        // compares with the stored choice, which is still true.
        settings.setRunClientInTray(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(onDisk(settings, "runClientInTray").toBool(), false);
    }

    // Values outside the expected range or type are neither rejected nor replaced by defaults. A
    // kill switch of 3 matches none of the named modes, and text stored as the MTU reads as 0, not
    // 1500.
    void storedValuesOfOtherTypes()
    {
        TempXdgHome home;
        seed("killSwitch", 3);
        seed("encryption", 7);
        // Needed for the "Unknown" check below: with the default switched on, encryptionMethod()
        // answers with the default cipher whatever is stored.
        seed("encryptionDefault", false);
        seed("mtu", "not a number");
        // This is 4294967301, that is 2^32 + 5. The getter returns the low 32 bits, 5.
        seed("wg_update_period", 0x100000005ULL);
        Settings settings;
        QCOMPARE(settings.killSwitch(), 3);
        QVERIFY(!settings.isKillSwitchDisabled() && !settings.isKillSwitchOnConnection() &&
                !settings.isKillSwitchPersistent());
        QCOMPARE(int(settings.encryption()), 7);
        QCOMPARE(settings.encryptionMethod(), QString("Unknown"));
        QCOMPARE(settings.mtu(), 0);
        QCOMPARE(settings.wireguardUpdatePeriod(), 5U);
        // An unknown cipher number survives a save unchanged, so the value is not normalised on
        // its way through the program.
        settings.save();
        QCOMPARE(onDisk(settings, "encryption").toInt(), 7);
    }

    // The empty text counts as automatic, and the match on "auto" is case-sensitive. "Auto" and
    // "swe" fit none of the three answers, so callers cannot assume that one of them is true.
    void derivedAnswers_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("isAuto");
        QTest::addColumn<bool>("isManual");
        QTest::addColumn<bool>("isCountry");
        QTest::newRow("empty") << "" << true << false << false;
        QTest::newRow("auto") << "auto" << true << false << false;
        QTest::newRow("manual") << "manual" << false << true << false;
        QTest::newRow("country") << "se" << false << false << true;
        QTest::newRow("Auto") << "Auto" << false << false << false;
        QTest::newRow("swe") << "swe" << false << false << false;
    }
    void derivedAnswers()
    {
        QFETCH(QString, location);
        QFETCH(bool, isAuto);
        QFETCH(bool, isManual);
        QFETCH(bool, isCountry);
        TempXdgHome home;
        Settings settings;
        settings.setLocation(location);
        // Both locations get the same text, so the two groups of answers must agree in each row.
        settings.setmultihopEntryLocation(location);
        QCOMPARE(settings.locationIsAuto(), isAuto);
        QCOMPARE(settings.locationIsManually(), isManual);
        QCOMPARE(settings.locationIsCountry(), isCountry);
        QCOMPARE(settings.locationExitIsAuto(), isAuto);
        QCOMPARE(settings.locationExitIsManually(), isManual);
        QCOMPARE(settings.locationExitIsCountry(), isCountry);
    }

    // encryptionMethod() lets the default flag win over the choice: the first row picks Aes128Gcm
    // but reports CHACHA20-POLY1305. With the flag off, the chosen cipher is reported.
    void encryptionMethod()
    {
        TempXdgHome home;
        Settings settings;
        const struct
        {
            bool byDefault;
            Settings::Encryption encryption;
            const char* method;
        } cases[] = {
            {true, Settings::Aes128Gcm, "CHACHA20-POLY1305"},
            {false, Settings::Aes128Gcm, "AES-128-GCM"},
            {false, Settings::Aes256Gcm, "AES-256-GCM"},
            {false, Settings::Chacha20Poly1305, "CHACHA20-POLY1305"},
        };
        for (const auto& c : cases) {
            // One Settings object serves all rows, so each row sets both values and does not
            // depend on the one before.
            settings.setEncryptionDefault(c.byDefault);
            settings.setEncryption(c.encryption);
            QCOMPARE(settings.encryptionMethod(), QString(c.method));
            QCOMPARE(settings.encryptionStrong(), c.encryption == Settings::Aes256Gcm);
        }
    }

    // tmpLocation() starts as a copy of the stored location and setLocation() overwrites it.
    // setTmpLocation() leaves location() alone and does not emit locationChanged.
    void tmpLocationFollowsLocationOnly()
    {
        TempXdgHome home;
        seed("location", "de");
        Settings settings;
        QCOMPARE(settings.tmpLocation(), QString("de"));
        settings.setLocation("manual");
        QCOMPARE(settings.tmpLocation(), QString("manual"));
        QSignalSpy spy(&settings, &Settings::locationChanged);
        settings.setTmpLocation("se");
        QCOMPARE(settings.tmpLocation(), QString("se"));
        QCOMPARE(settings.location(), QString("manual"));
        QCOMPARE(spy.count(), 0);
        // Loading again drops the temporary value and goes back to the stored "manual".
        settings.load();
        QCOMPARE(settings.tmpLocation(), QString("manual"));
    }

    void launchOnStartupMirrorsTheAutostartEntry()
    {
        TempXdgHome home;
        const QString entry = Qarnet::Utils::LoginItemsLinux::desktopFilePath();
        QVERIFY(entry.startsWith(home.configHome() + "/autostart/"));
        Settings settings;
        QCOMPARE(settings.launchOnStartup(), false);

        settings.setLaunchOnStartup(true);
        QVERIFY(QFileInfo::exists(entry));
        QFile file(entry);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(
            file.readAll().contains("Exec=\"" + QCoreApplication::applicationFilePath().toUtf8() + "\"\n"));
        QVERIFY(!keysOnDisk(settings).contains("launchOnStartup"));
        // A new object has to read the entry itself, so this does not depend on what the first one
        // remembers.
        QCOMPARE(Settings().launchOnStartup(), true);

        // The entry is the only record: removed behind the store's back, load reads false.
        QVERIFY(QFile::remove(entry));
        settings.load();
        QCOMPARE(settings.launchOnStartup(), false);

        // An entry that starts another program is not ours: reported off, replaced when turned on.
        QVERIFY(QDir().mkpath(QFileInfo(entry).absolutePath()));
        QFile other(entry);
        QVERIFY(other.open(QIODevice::WriteOnly));
        // The file name is right but Exec points to another path. Ownership is judged by the
        // program the entry starts, not by the file being there.
        other.write("[Desktop Entry]\nType=Application\nExec=/opt/elsewhere/Qarn\n");
        // Closing flushes the text to disk, where load() looks for it.
        other.close();
        settings.load();
        QCOMPARE(settings.launchOnStartup(), false);
        settings.setLaunchOnStartup(true);
        QCOMPARE(Settings().launchOnStartup(), true);

        // Switched off by the desktop's own settings: off here too, and on again when chosen.
        for (const char* off : {"Hidden=true\n", "X-GNOME-Autostart-enabled=false\n"}) {
            QFile edited(entry);
            QVERIFY(edited.open(QIODevice::Append));
            edited.write(off);
            edited.close();
            settings.load();
            QCOMPARE(settings.launchOnStartup(), false);
            // Turning it on has to rewrite the entry and not just change the flag. The line
            // appended above would otherwise remain, and the new object would still read false.
            settings.setLaunchOnStartup(true);
            QCOMPARE(Settings().launchOnStartup(), true);
        }

        settings.setLaunchOnStartup(false);
        QVERIFY(!QFileInfo::exists(entry));
    }

    // ---- protocol and WireGuard

    void wireguardDefaultAppliesOncePerAccount()
    {
        // With no marker in the new home, the first Settings overrides the stored false with true
        // and leaves the marker behind. From then on a stored false is respected.
        TempXdgHome home;
        seed("wg_use", false);
        {
            Settings first;
            QCOMPARE(first.wireguardUse(), true);
        }
        // Read after the first object is gone, so this covers what its exit save wrote.
        QCOMPARE(QSettings(Settings::appOrganizationName(), Settings::appName()).value("wg_use").toBool(),
                 true);

        Settings(); // (the exit save stored true)
        // The same stored value as at the start, now with the marker present, gives the opposite
        // result.
        seed("wg_use", false);
        Settings later;
        QCOMPARE(later.wireguardUse(), false);
    }

    void temporaryOpenVpnKeepsTheStoredChoice()
    {
        TempXdgHome home;
        writeMarker();
        {
            Settings settings;
            QStringList order;
            connect(&settings, &Settings::wireguardUseChanged, this,
                    [&order](bool use) { order << QString("use %1").arg(use); });
            connect(&settings, &Settings::tmpOpenVPNUseChanged, this,
                    [&order](bool tmp) { order << QString("tmp %1").arg(tmp); });

            // The repeated call emits both signals again, unlike the ordinary setters. In each
            // round wireguardUse is announced before tmpOpenVPNUse.
            settings.setTmpOpenVPNUse(true);
            settings.setTmpOpenVPNUse(true);
            QCOMPARE(order, (QStringList{"use 0", "tmp 1", "use 0", "tmp 1"}));
            QCOMPARE(settings.wireguardUse(), false);
            // wireguardUse() answers false for this run while the stored choice stays true. A
            // missing key would read as false here, so the key must really be in the file.
            QCOMPARE(onDisk(settings, "wg_use").toBool(), true);

            // The user's own choice ends the switch without announcing it.
            order.clear();
            settings.setWireguardUse(true);
            QCOMPARE(order, QStringList{"use 1"});
            QCOMPARE(settings.tmpOpenVPNUse(), false);
            QCOMPARE(onDisk(settings, "wg_use").toBool(), true);

            // Left switched on at exit to show that the next start knows nothing of it.
            settings.setTmpOpenVPNUse(true);
        }
        Settings next;
        QCOMPARE(next.wireguardUse(), true);
        QCOMPARE(next.tmpOpenVPNUse(), false);
    }

    void keyPairAndInfo()
    {
        TempXdgHome home;
        writeMarker();
        {
            Settings settings;
            QSignalSpy pub(&settings, &Settings::wireguardPubChanged);
            QSignalSpy priv(&settings, &Settings::wireguardPrivChanged);
            settings.setWireguardKeyPair("cHWoilQ6WN9vTYwzLJ==", "cHVibGljLWtleS0x");
            QCOMPARE(pub.count(), 1);
            QCOMPARE(priv.count(), 1);
            // One call splits the pair: the private half goes to the keychain, the public half to
            // the settings file.
            QCOMPARE(AppKeychain("QARN").restore("wg_priv"), QString("cHWoilQ6WN9vTYwzLJ=="));
            QCOMPARE(onDisk(settings, "wg_pub").toString(), QString("cHVibGljLWtleS0x"));
            QVERIFY(!keysOnDisk(settings).contains("wg_priv"));

            QSignalSpy time(&settings, &Settings::wireguardUpdateTimeChanged);
            QSignalSpy ipv4(&settings, &Settings::wireguardIPv4Changed);
            settings.setWireguardKeyPairInfo("cHVibGljLWtleS0x", "10.8.0.2", "fd00::2", 1700000000);
            // Repeating the same data must not signal again, so both counts below stay at 1.
            settings.setWireguardKeyPairInfo("cHVibGljLWtleS0x", "10.8.0.2", "fd00::2", 1700000000);
            QCOMPARE(time.count(), 1);
            QCOMPARE(ipv4.count(), 1);
            // The time is passed in seconds since the epoch, not in milliseconds.
            QCOMPARE(settings.wireguardUpdateTime().toSecsSinceEpoch(), 1700000000);

            // Logout clears the pair; the keychain item stays with an empty text.
            settings.setWireguardKeyPair("", "");
            QCOMPARE(pub.count(), 2);
            QCOMPARE(priv.count(), 2);
            QCOMPARE(onDisk(settings, "wg_pub").toString(), QString());
            settings.setWireguardKeyPair("cHJpdmF0ZS1rZXktMg==", "cHVibGljLWtleS0y");
        }
        Settings reloaded;
        QCOMPARE(reloaded.wireguardPriv(), QString("cHJpdmF0ZS1rZXktMg=="));
        QCOMPARE(reloaded.wireguardPub(), QString("cHVibGljLWtleS0y"));
        // Address and update time outlive both the cleared pair and the new one:
        // setWireguardKeyPair() changes the keys only.
        QCOMPARE(reloaded.wireguardIPv6(), QString("fd00::2"));
        QCOMPARE(reloaded.wireguardUpdateTime().toSecsSinceEpoch(), 1700000000);
    }

    // A key pair stored while the keychain job of the previous one runs must win.
    void nestedKeyWriteIsNeverSkipped()
    {
        TempXdgHome home;
        writeMarker();
        Settings settings;
        // The timer can fire only inside an event loop, and this test starts none itself. It
        // therefore runs while the call below waits for its keychain job, which puts the second
        // write in the middle of the first.
        QTimer::singleShot(0, &settings,
                           [&settings] { settings.setWireguardKeyPair("bmV3ZXN0", "cHViLW5ld2VzdA=="); });
        settings.setWireguardKeyPair("b2xkZXI=", "cHViLW9sZGVy");
        // Memory, keychain and file must all hold the newer pair. If the outer call finished with
        // its own values, a private key could end up beside the wrong public one.
        QCOMPARE(settings.wireguardPriv(), QString("bmV3ZXN0"));
        QCOMPARE(AppKeychain("QARN").restore("wg_priv"), QString("bmV3ZXN0"));
        QCOMPARE(onDisk(settings, "wg_pub").toString(), QString("cHViLW5ld2VzdA=="));
    }

    // A private key found in the settings file is stored in the keychain and removed from the file
    // during construction, without any call from the program.
    void legacyPrivateKeyMovesIntoTheKeychain()
    {
        TempXdgHome home;
        writeMarker();
        seed("wg_priv", "bGZkRCJ0XGpqoL==");
        Settings settings;
        QCOMPARE(settings.wireguardPriv(), QString("bGZkRCJ0XGpqoL=="));
        QCOMPARE(AppKeychain("QARN").restore("wg_priv"), QString("bGZkRCJ0XGpqoL=="));
        QVERIFY(!keysOnDisk(settings).contains("wg_priv"));
    }

    // A key that could not be read at start is not written back at the quit: the stored one stays,
    // unless the run set a key of its own.
    void aKeyNotReadAtStartIsNotWipedAtQuit_data()
    {
        QTest::addColumn<bool>("setDuringRun");
        QTest::addColumn<QString>("expected");
        QTest::newRow("nothing set") << false << QString("c3MsjiGjEYxugA==");
        QTest::newRow("key set in the run") << true << QString("bmV3LWtleS1vZi10aGUtcnVu");
    }
    void aKeyNotReadAtStartIsNotWipedAtQuit()
    {
        QFETCH(bool, setDuringRun);
        QFETCH(QString, expected);
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            QSKIP("needs the private D-Bus session of the test");
        TempXdgHome home;
        writeMarker();
        // Stored through the working bus of this process, so the child has something it could
        // wipe.
        QVERIFY(AppKeychain("QARN").save("wg_priv", "c3MsjiGjEYxugA=="));
        // The public key stays readable from the file, so the child starts with only half of the
        // pair.
        seed("wg_pub", "cHVibGljLXN0b3JlZA==");

        QProcess run;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The real address has to be saved before the next line overwrites it.
        env.insert(kRealBusVariable, env.value("DBUS_SESSION_BUS_ADDRESS"));
        env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/qarn-no-bus");
        run.setProcessEnvironment(env);
        run.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        // The flag must come first, because main() looks only at argv[1].
        QStringList arguments{kLateKeyringRun};
        if (setDuringRun)
            arguments << "--set-key";
        run.start(QCoreApplication::applicationFilePath(), arguments);
        QVERIFY(run.waitForFinished(30000));
        // Checked before the exit code, which means something only if the child did not crash.
        QCOMPARE(run.exitStatus(), QProcess::NormalExit);
        QCOMPARE(run.exitCode(), 0);
        // Read after the child has ended, so its exit save has already had its chance to overwrite
        // the key.
        QCOMPARE(AppKeychain("QARN").restore("wg_priv"), expected);
    }

    // The getter itself looks for the file and emits the signal when the answer differs from the
    // last one. The four calls give false, true, true and false, and the count goes 0, 1, 1, 2.
    void regenTestFileIsLookedForOnEveryCall()
    {
        TempXdgHome home;
        Settings settings;
        QSignalSpy spy(&settings, &Settings::wireguardRegenTestChanged);
        QCOMPARE(settings.wireguardRegenTest(), false);
        // The new temporary home may not have this directory yet, and QFile does not create
        // missing parents.
        QVERIFY(QDir().mkpath(Qarnet::Utils::GetAppDataLocation()));
        QFile file(Qarnet::Utils::GetAppDataLocation() + "/regen-test");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QCOMPARE(settings.wireguardRegenTest(), true);
        QCOMPARE(settings.wireguardRegenTest(), true);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.first().first().toBool(), true);
        QVERIFY(file.remove());
        QCOMPARE(settings.wireguardRegenTest(), false);
        QCOMPARE(spy.count(), 2);
    }

    // After a full run with a login and a key pair, neither secret is in a log line or a file.
    void secretsStayInTheKeychain()
    {
        TempXdgHome home;
        writeMarker();
        const QString password = "marker-pass-7Hq";
        const QString privateKey = "bWVwp7UwKAMrwSKnhAIts6O0";
        // Starts the client log before the secrets are used, so that lines from the setters and
        // saves below end up in a file the search reads.
        QVERIFY(Qarnet::Debug::init());
        {
            Settings settings;
            Qarnet::Qarn::UserSettings user;
            user.setUser("{\"password\":\"" + password + "\",\"username\":\"someone\"}");
            settings.setWireguardKeyPair(privateKey, "cHVibGlj");
            settings.save();
            user.save();
        }
        {
            // A second start and exit, so the messages from reading the key back out of the
            // keychain are searched too.
            Settings();
        }
        // Puts Qt's default message handler back before the files are read, so later messages do
        // not go to the log.
        qInstallMessageHandler(nullptr);

        int filesRead = 0;
        // The Hidden flag matters because XDG directories often begin with a dot and would
        // otherwise be skipped.
        QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray content = file.readAll();
            QVERIFY2(!content.contains(password.toUtf8()), qPrintable(file.fileName()));
            QVERIFY2(!content.contains(privateKey.toUtf8()), qPrintable(file.fileName()));
            ++filesRead;
        }
        // Without this check a search that found no files would pass.
        QVERIFY(filesRead >= 2); // the settings file and the client log at least
        // An empty log would make the search for secrets in it meaningless.
        QVERIFY(QFileInfo(Qarnet::Debug::getPathToClientLog()).size() > 0);
        // cleanup() removes only wg_priv, so the login item is removed here.
        AppKeychain("QARN").remove(QARN_WEBSITE);
    }
};

// A custom main() lets the test program serve as its own child process. Run normally, it returns
// the result of qExec(), which is 0 when all tests pass.
int main(int argc, char** argv)
{
    // Decided before the QApplication is created, because lateKeyringRun() makes its own and a
    // process may have only one. Without this branch the child would start the tests again.
    if (argc > 1 && qstrcmp(argv[1], kLateKeyringRun) == 0)
        return lateKeyringRun(argc, argv);
    QApplication app(argc, argv);
    TestSettings test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "test_settings.moc"
