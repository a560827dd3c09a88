// The keychain front and the login store against a real Secret Service (gnome-keyring in a
// private D-Bus session); run without a bus, the same calls must fail at once and be logged.
#include "foundation/settings/appkeychain.h"
#include "foundation/settings/usersettings.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

using Qarnet::Qarn::UserSettings;
using Qarnet::Utils::AppKeychain;

namespace {
const QString kAccount = QStringLiteral(QARN_WEBSITE);
// Quotes, a backslash and letters outside ASCII must come back byte for byte.
const QString kLogin = QString::fromUtf8("{\"password\":\"p\\\"\xc3\xa4\\\\\xc3\x9f\xe2\x82\xac "
                                         "\xf0\x9f\x99\x82\",\"username\":\"J\xc3\xb6ns \\\"J\\\"\"}");
} // namespace

class TestKeychain : public QObject
{
    Q_OBJECT

private:
    bool hasBus() const { return !qEnvironmentVariableIsEmpty("QARN_TEST_EXPECT_BUS"); }

private slots:
    void init()
    {
        // Every test starts without our items.
        if (hasBus()) {
            AppKeychain keychain("QARN");
            keychain.remove(kAccount);
            keychain.remove("wg_priv");
        }
    }

    void roundTrip()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        AppKeychain keychain("QARN");
        LogCapture log;
        QCOMPARE(keychain.restore("wg_priv"), QString());
        QVERIFY(keychain.save("wg_priv", "cGxhaW4ta2V5LXRleHQ="));
        QVERIFY(keychain.save(kAccount, kLogin));
        QCOMPARE(keychain.restore(kAccount), kLogin);
        QCOMPARE(keychain.restore("wg_priv"), QString("cGxhaW4ta2V5LXRleHQ="));
        // A second service does not see the first one's items.
        QCOMPARE(AppKeychain("QARN-other").restore("wg_priv"), QString());
        QVERIFY(keychain.remove("wg_priv"));
        QCOMPARE(keychain.restore("wg_priv"), QString());

        const QStringList lines = log.texts();
        QVERIFY(lines.first().startsWith(
            "Keychain: Restoring data failed for account \"wg_priv\", error text: "));
        QVERIFY(lines.contains("Keychain: Data stored successfully for account \"wg_priv\""));
        QVERIFY(lines.contains("Keychain: Data restored successfully for account \"" + kAccount + "\""));
        QVERIFY(lines.contains("Keychain: Data deleted successfully for account:\"wg_priv\""));
        QVERIFY(!log.contains("cGxhaW4ta2V5LXRleHQ=") && !log.contains("Jöns"));
    }

    void loginStoredAtOnceAndRestored()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        TempXdgHome home;
        LogCapture log;
        {
            UserSettings settings;
            QVERIFY(log.texts().first().startsWith("Keychain: Restoring data failed for account \"" +
                                                   kAccount + "\""));
            QCOMPARE(settings.user(), QString());

            QSignalSpy changed(&settings, &UserSettings::userChanged);
            QSignalSpy failed(&settings, &UserSettings::saveFailed);
            log.clear();
            settings.setUser(kLogin);
            QCOMPARE(changed.count(), 1);
            QCOMPARE(failed.count(), 0);
            QCOMPARE(AppKeychain("QARN").restore(kAccount), kLogin);
            const QStringList lines = log.texts();
            // Whether removing a missing item counts as success is the Secret Service's call.
            QCOMPARE(lines.filter(QRegularExpression("^>>> appKeychain.remove:  (true|false)$")).size(), 1);
            QVERIFY(lines.indexOf(">>> appKeychain.save: ok") >
                    lines.indexOf(QRegularExpression("^>>> appKeychain.remove")));

            // The same value again touches nothing.
            log.clear();
            settings.setUser(kLogin);
            QCOMPARE(changed.count(), 1);
            QVERIFY(log.texts().isEmpty());
        }
        UserSettings again;
        QCOMPARE(again.user(), kLogin);
        // Nothing is kept in the plain settings file.
        QVERIFY(!again.contains("user"));
        QVERIFY(again.allKeys().isEmpty());
    }

    // A value set while the keychain job of another runs is written after it, not lost.
    void nestedSetUserIsNeverSkipped()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        TempXdgHome home;
        UserSettings settings;
        const QString later = "{\"password\":\"second\",\"username\":\"u\"}";
        QTimer::singleShot(0, &settings, [&settings, later] { settings.setUser(later); });
        settings.setUser("{\"password\":\"first\",\"username\":\"u\"}");
        QCOMPARE(settings.user(), later);
        QCOMPARE(AppKeychain("QARN").restore(kAccount), later);
    }

    void noBusFailsAtOnce()
    {
        if (hasBus())
            QSKIP("runs without a D-Bus session");
        TempXdgHome home;
        LogCapture log;
        AppKeychain keychain("QARN");
        QVERIFY(!keychain.save("wg_priv", "secret-key-text"));
        QCOMPARE(keychain.restore("wg_priv"), QString());

        UserSettings settings;
        QSignalSpy failed(&settings, &UserSettings::saveFailed);
        QCOMPARE(settings.user(), QString());
        settings.setUser(kLogin);
        QCOMPARE(settings.user(), kLogin);
        QCOMPARE(failed.count(), 1);
        QVERIFY(log.textsOfType(QtWarningMsg)
                    .contains("UserSettings ERROR appKeychain.save() : Cannot save to keychain storage"));
        QVERIFY(log.contains("Keychain: Storing data failed for account \"wg_priv\", error text: "));
        // Still dirty: the quit path's save tries both steps again.
        log.clear();
        settings.save();
        QCOMPARE(failed.count(), 2);
        QVERIFY(log.texts().contains(">>> appKeychain.remove:  false"));
        QVERIFY(log.textsOfType(QtWarningMsg)
                    .contains("UserSettings ERROR appKeychain.save() : Cannot save to keychain storage"));
        QVERIFY(!log.contains("secret-key-text") && !log.contains("Jöns"));
        QVERIFY(settings.allKeys().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestKeychain)
#include "test_keychain.moc"
