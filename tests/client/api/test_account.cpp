// The login reply reader and the account record.
#include "api/networkapi.h"

#include <QDateTime>
#include <QtTest>

using namespace Qarnet;

using AddonMap = QMap<UserInfo::Addon, bool>;
// QFETCH and addColumn need the type known to the meta-type system. The alias is required too,
// since the comma in QMap<UserInfo::Addon, bool> would split the macro argument.
Q_DECLARE_METATYPE(AddonMap)

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs this slot with readsTheLoginReply() by the _data suffix and runs that one once
    // for each row here.
    void readsTheLoginReply_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<bool>("userNotFound");
        QTest::addColumn<QList<qint32>>("ports");
        QTest::addColumn<AddonMap>("addons");
        QTest::addColumn<QStringList>("keys");

        // An account without addons does not have an empty map: the three known entries are
        // present and false.
        const AddonMap none{{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, false}, {UserInfo::Multihop, false}};
        // Mixed element types keep their places: "1194" is converted, 443 is taken as it is and {}
        // becomes 0. The unknown addon "other" leaves no entry, the repeated key stays twice and
        // the element without a key gives an empty string.
        QTest::newRow("full account")
            << QByteArray(R"({"success": true, "user": {"active": true, "admin": false, "ports": ["1194", 443, {}],
                 "allowed_devices": 5, "timestamp": 1893456000, "email": "a+b@example.com",
                 "addons": {"public-ipv4": {"active": true, "ports": [1300], "slug": "se-sto", "timestamp": 1},
                            "multihop": {"active": false, "ports": [1400]}, "other": {"active": true}},
                 "public_keys": [{"key": "k1"}, {"key": "k1"}, {}]}})")
            << true << false << QList<qint32>{1194, 443, 0}
            << AddonMap{{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, true}, {UserInfo::Multihop, false}}
            << QStringList{"k1", "k1", ""};
        // The reply counts as a success although it brings no account, so the result is true while
        // userInfo() has no ports and is not valid.
        QTest::newRow("success without user") << QByteArray(R"({"success": true})") << true << false
                                              << QList<qint32>{} << none << QStringList{};
        QTest::newRow("user not found") << QByteArray(R"({"success": false, "type": "UserNotFoundException"})")
                                        << false << true << QList<qint32>{} << none << QStringList{};
        // The exception name is compared with its case: this spelling is an ordinary failure and
        // does not set the not-found flag.
        QTest::newRow("user not found, other case")
            << QByteArray(R"({"success": false, "type": "usernotfoundexception"})") << false << false
            << QList<qint32>{} << none << QStringList{};
        // Another exception type fails the login as well, but must not be reported as a missing
        // user.
        QTest::newRow("wrong password") << QByteArray(R"({"success": false, "type": "AuthException"})") << false
                                        << false << QList<qint32>{} << none << QStringList{};
        QTest::newRow("not JSON") << QByteArray("oops") << false << false << QList<qint32>{} << none
                                  << QStringList{};
    }

    void readsTheLoginReply()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(bool, userNotFound);
        QFETCH(QList<qint32>, ports);
        QFETCH(AddonMap, addons);
        QFETCH(QStringList, keys);

        NetworkApi api;
        bool notFound = false;
        // A logged-in account first: a failed reply must leave nothing of it.
        QVERIFY(api.parseUserCredentialsReply(R"({"success": true, "user": {"ports": [1194]}})", notFound));
        // This proves that the first reply did fill the account; otherwise the empty values
        // expected after a failure would show nothing.
        QVERIFY(api.userInfo().valid());

        QCOMPARE(api.parseUserCredentialsReply(body, notFound), ok);
        QCOMPARE(notFound, userNotFound);
        QCOMPARE(api.userInfo().ports(), ports);
        // In these rows an account is valid exactly when it has ports, which is why the row
        // "success without user" returns true and still gives an invalid account.
        QCOMPARE(api.userInfo().valid(), !ports.isEmpty());
        QCOMPARE(api.userInfo().addonMap(), addons);
        QCOMPARE(api.userInfo().wireguardKeys(), keys);
    }

    // Reads the remaining account members from one reply in which the flags are all true. Numbers
    // come partly as text, to show that both forms are accepted.
    void fullAccountFields()
    {
        NetworkApi api;
        bool notFound = false;
        QVERIFY(api.parseUserCredentialsReply(
            R"({"success": true, "user": {"active": true, "active_paying": true, "admin": true, "recurring": true,
                "failed_payment": true, "email": "x@y", "is_email_real": true, "timestamp": "1893456000",
                "devices": 2, "ipv6": true, "compression": true, "circumvention": true, "allowed_devices": 7,
                "ports": [1194], "portforward": [5000, "5001"], "desktop_client": "latest",
                "browser_extension": true,
                "addons": {"multihop": {"active": true, "timestamp": 42, "ports": [1401]}}}})",
            notFound));
        // The reference points into api, so it must not outlive it.
        const UserInfo& u = api.userInfo();
        QVERIFY(u.active() && u.activePaying() && u.admin() && u.recurring() && u.failedPpayment());
        QVERIFY(u.isEmailReal() && u.ipv6() && u.compression() && u.circumvention());
        QVERIFY(u.browserExtensionInstalled());
        QCOMPARE(u.email(), QStringLiteral("x@y"));
        // The reply carries this timestamp as text, yet it must arrive as a 64-bit number.
        QCOMPARE(u.timestamp(), Q_INT64_C(1893456000));
        QCOMPARE(u.devices(), 2);
        QCOMPARE(u.allowedDevices(), 7);
        // 5000 comes as a number and "5001" as text; the order of the reply is kept.
        QCOMPARE(u.portForward(), (QList<qint32>{5000, 5001}));
        QCOMPARE(u.desktopClient(), QStringLiteral("latest"));
        QVERIFY(u.addonMultihopActive());
        // The reply names multihop alone, so the public IPv4 addon stays inactive, and one active
        // addon is enough for haveAddons().
        QVERIFY(!u.addonPublicIpv4Active());
        QVERIFY(u.haveAddons());
        QCOMPARE(u.addonMultihopTimestamp(), Q_INT64_C(42));
        QCOMPARE(u.addonMultihopPorts(), QList<qint32>{1401});
    }

    // Maintenance mode replaces the account by a placeholder that passes as valid: two ports, both
    // addons active and an expiry ten days ahead. The old email goes, while the WireGuard keys
    // stay.
    void maintenancePlaceholder()
    {
        UserInfo u;
        u.setWireguardKeys({"kept"});
        u.setEmail("gone@example.com");
        u.setMaintenanceMode();
        QVERIFY(u.valid());
        QCOMPARE(u.ports(), (QList<qint32>{1194, 1195}));
        QVERIFY(u.haveAddons());
        QVERIFY(u.addonPublicIpv4Active() && u.addonMultihopActive());
        QVERIFY(u.email().isEmpty());
        QCOMPARE(u.wireguardKeys(), QStringList{"kept"});
        const qint64 inTenDays = QDateTime::currentDateTime().addDays(10).toSecsSinceEpoch();
        // The clock is read again after the call, so the two times may differ a little; under five
        // seconds is accepted.
        QVERIFY(qAbs(u.timestamp() - inTenDays) < 5);

        // Clearing must also remove the addons that the placeholder switched on.
        u.clear();
        QVERIFY(!u.haveAddons());
        QCOMPARE(u.allowedDevices(), 0);
    }

    void addonNames()
    {
        QCOMPARE(UserInfo::addonName(UserInfo::PublicIpv4), QStringLiteral("Public IPv4"));
        // The cast makes a value for which there is no name; it gives an empty text.
        QCOMPARE(UserInfo::addonName(static_cast<UserInfo::Addon>(3)), QString());
    }
};

QTEST_GUILESS_MAIN(TestAccount)
#include "test_account.moc"
