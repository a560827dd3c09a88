// The controller's account side without a provider: the keychain text, the login answer, the
// day count, maintenance mode and the internet check's branches.
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;

namespace {

// Drives QmlApp and its NetworkApi child with hand-made replies and finish signals, and watches
// the answers through signal spies. Most tests build a Rig, feed it an account or catalogue text
// where the case needs one, then emit the signal that ends a request and check what QmlApp emits,
// stores or logs. Order matters: a spy or log capture has to exist before the step it watches, and
// the account has to be parsed before the login answer that uses it. The day count is a plain
// function of two times and needs no Rig.
const char* const kCatalogue =
    R"({"success": true, "datacenters": [{"country": "SE", "country_name": "Sweden",
    "city": "Stockholm", "slug": "se-sto", "ping_address": "127.0.10.1",
    "servers": [{"name": "VPN01 - Stockholm", "ip": "127.0.10.1", "load": 10, "online": true}]}]})";

// Without a session bus the keychain fails at once; the user settings keep the text in memory.
struct Rig
{
    // The test is isNull, not isEmpty: an empty but non-null text is still handed to setUser, and
    // only a null one, such as the default, leaves the user settings untouched.
    explicit Rig(const QString& stored = QString())
    {
        transport = std::make_shared<Test::StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Qarn::Settings>();
        userSettings = std::make_unique<Qarn::UserSettings>();
        if (!stored.isNull()) {
            userSettings->setUser(stored);
        }
        objects = {{"clientSettings", settings.get()}, {"userSettings", userSettings.get()}};
        app = std::make_unique<QmlApp>(proxy.get(), objects, false);
        // The QObject tree owns this one through app, so the pointer is good only as long as app
        // lives.
        api = app->findChild<NetworkApi*>();
    }
    // A destructor body runs before the members are destroyed, so the widget goes while its QmlApp
    // is still alive.
    ~Rig() { delete app->quickWidget(); }

    void account(const QByteArray& user)
    {
        bool notFound = false;
        // A failed QVERIFY marks the test as failed but returns from this helper alone; the
        // calling test carries on.
        QVERIFY(api->parseUserCredentialsReply(user, notFound));
    }

    // The order of these members counts. They are destroyed from last to first, so app goes before
    // the settings and the proxy it holds pointers to, and home, which exists before any settings
    // are made, goes last.
    TempXdgHome home;
    std::shared_ptr<Test::StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Qarn::Settings> settings;
    std::unique_ptr<Qarn::UserSettings> userSettings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    NetworkApi* api = nullptr;
};

QDateTime local(int day, int hour, int minute)
{
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), Qt::LocalTime);
}

} // namespace

class TestAccount : public QObject
{
    Q_OBJECT

private slots:
    void keychainTextToFields_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("logged");
        QTest::newRow("both") << "{\"password\":\"a \\\"q\\\" \\\\ b\",\"username\":\"qarn-tester\"}"
                              << "qarn-tester"
                              << "a \"q\" \\ b"
                              << "";
        QTest::newRow("nothing stored") << ""
                                        << ""
                                        << ""
                                        << "";
        QTest::newRow("not JSON") << "qarn-tester:secret"
                                  << ""
                                  << ""
                                  << "{QmlApp} Cannot parse JSON document. Error: '";
        // This is valid JSON, so no parse error is expected, yet an array has no members to read
        // and both fields stay empty. An empty last column means that the log text is not checked,
        // not that the log must be empty.
        QTest::newRow("not an object") << R"(["qarn-tester"])"
                                       << ""
                                       << ""
                                       << "";
        QTest::newRow("member missing") << R"({"username":"qarn-tester"})"
                                        << "qarn-tester"
                                        << ""
                                        << "";
    }

    void keychainTextToFields()
    {
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, logged);
        Rig rig(stored);
        QSignalSpy read(rig.app.get(), &QmlApp::credentialsDataReaded);
        LogCapture log;
        rig.app->startProcessing();
        // The count is read without waiting, so the signal has to be emitted within
        // startProcessing itself.
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first().at(0).toString(), name);
        QCOMPARE(read.first().at(1).toString(), password);
        QCOMPARE(rig.app->userName(), name);
        QCOMPARE(rig.app->password(), password);
        if (!logged.isEmpty()) {
            QVERIFY2(log.contains(logged), qPrintable(log.texts().join('\n')));
        }
        // The password must not show up in any captured line. Rows with an empty password are let
        // through, because every string contains the empty string and the check would fail.
        for (const QString& line : log.texts()) {
            QVERIFY2(password.isEmpty() || !line.contains(password), qPrintable(line));
        }
    }

    void withoutUserSettingsBothTextsAreEmpty()
    {
        Rig rig;
        QHash<QString, QObject*> none;
        QmlApp bare(rig.proxy.get(), none, false);
        // Declared after bare, so it is destroyed first, the same order as in Rig's destructor.
        std::unique_ptr<QQuickWidget> widget(bare.quickWidget());
        QSignalSpy read(&bare, &QmlApp::credentialsDataReaded);
        LogCapture log;
        bare.startProcessing();
        bare.logout();
        QCOMPARE(read.size(), 1);
        QCOMPARE(read.first(), (QVariantList{QString(), QString()}));
        QVERIFY(log.contains("{QmlApp} ReadFromKeychainStorage: userSettings is null"));
        QVERIFY(log.contains("{QmlApp}:writeToKeyChainStorage: userSettings is null"));
    }

    // Without any API answer the controller is in maintenance mode after the first login answer,
    // so no keys are prepared here; the provider emulator tests cover that path.
    void successfulAnswerKeepsAnEqualLogin()
    {
        // Has the same compact form and key order as the text the logout test expects. A needless
        // rewrite could leave an equal text, so userChanged is spied on as well as the text
        // compared.
        const QString stored = R"({"password":"p w","username":"qarn-tester"})";
        Rig rig(stored);
        rig.app->startProcessing();
        rig.account(R"({"success": true, "user": {"ports": [1194], "ipv6": true, "browser_extension": true,
                        "public_keys": ["k1", "k2"]}})");
        QSignalSpy written(rig.userSettings.get(), &Qarn::UserSettings::userChanged);
        QSignalSpy finished(rig.app.get(), &QmlApp::loginFinished);
        QSignalSpy ipv6(rig.app.get(), &QmlApp::settingsIPv6Changed);
        QSignalSpy keys(rig.app.get(), &QmlApp::prepareWireguard);

        // The catalogue is still empty: no key preparation for this answer.
        emit rig.api->requestUserCredentialsFinished(true, 0);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(ipv6.first().at(0).toBool(), true);
        QCOMPARE(keys.size(), 0);
        QCOMPARE(written.size(), 0);
        QCOMPARE(rig.userSettings->user(), stored);
        QVERIFY(rig.app->maintenanceMode());

        // With account and catalogue both present, an empty catalogue can no longer explain the
        // zero that follows.
        QVERIFY(rig.api->parseAllDataCenterServersReply(kCatalogue, false));
        emit rig.api->requestUserCredentialsFinished(true, 0);
        QCOMPARE(keys.size(), 0); // maintenance mode
        QCOMPARE(written.size(), 0);
    }

    void logoutStoresTheEmptyObject()
    {
        Rig rig(R"({"password":"secret","username":"qarn-tester"})");
        rig.app->startProcessing();
        rig.settings->setWireguardKeyPair("", ""); // no key to remove at the provider
        rig.app->logout();
        QCOMPARE(rig.userSettings->user(), QString(R"({"password":"","username":""})"));
        QCOMPARE(rig.app->userName(), QString());

        // A second controller on the same settings objects plays the next program start: it must
        // read the empty login that logout has just stored.
        QmlApp next(rig.proxy.get(), rig.objects, false);
        std::unique_ptr<QQuickWidget> widget(next.quickWidget());
        QSignalSpy read(&next, &QmlApp::credentialsDataReaded);
        next.startProcessing();
        QCOMPARE(read.first(), (QVariantList{QString(), QString()}));
    }

    // Days count the midnights crossed, not spans of 24 hours: 23:00 to 08:00 is 1 day, though
    // only nine hours pass. Minutes are given only for an expiry on today's date and may be
    // negative. The u suffixes and qint64 casts are needed, since QtTest insists that a value has
    // exactly its column's type.
    void daysLeft_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<qint64>("expiry");
        QTest::addColumn<uint>("days");
        QTest::addColumn<int>("minutes");
        QTest::newRow("23:00 to 23:30")
            << local(10, 23, 0) << local(10, 23, 30).toSecsSinceEpoch() << 0u << 30;
        QTest::newRow("23:00 to 08:00 next day")
            << local(10, 23, 0) << local(11, 8, 0).toSecsSinceEpoch() << 1u << 0;
        // Only 9 days and 13 hours lie between the two times, but ten midnights do.
        QTest::newRow("ten days") << local(10, 12, 0) << local(20, 1, 0).toSecsSinceEpoch() << 10u << 0;
        QTest::newRow("earlier today")
            << local(10, 12, 0) << local(10, 11, 0).toSecsSinceEpoch() << 0u << -60;
        // Just 40 minutes past, but on the day before, so the minutes are 0 and not -40; the row
        // above, an hour past on the same day, gives -60.
        QTest::newRow("yesterday") << local(10, 0, 10) << local(9, 23, 30).toSecsSinceEpoch() << 0u << 0;
        QTest::newRow("a year past") << local(10, 12, 0) << local(10, 12, 0).addYears(-1).toSecsSinceEpoch()
                                     << 0u << 0;
        QTest::newRow("zero") << local(10, 12, 0) << qint64(0) << 0u << 0;
        QTest::newRow("negative") << local(10, 12, 0) << qint64(-5) << 0u << 0;
    }

    void daysLeft()
    {
        QFETCH(QDateTime, now);
        QFETCH(qint64, expiry);
        QFETCH(uint, days);
        QFETCH(int, minutes);
        const QmlApp::DaysLeft left = QmlApp::daysLeft(expiry, now);
        QCOMPARE(left.days, days);
        QCOMPARE(left.minutes, minutes);
    }

    void refusedWith299ReportsTheDays()
    {
        Rig rig;
        // The fixed clock makes the result independent of the real date. The account ran out on 1
        // March, nine days before this noon, which gives 0 days and 0 minutes; the true in the
        // expected list matches the recurring flag of the account.
        rig.app->setClock([] { return local(10, 12, 0); });
        rig.account(QStringLiteral(R"({"success": true, "user": {"ports": [1194], "recurring": true,
                        "timestamp": %1}})")
                        .arg(local(1, 12, 0).toSecsSinceEpoch())
                        .toUtf8());
        QSignalSpy days(rig.app.get(), &QmlApp::subscriptionDaysLeft);
        emit rig.api->requestUserCredentialsFinished(false, 299);
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.first(), (QVariantList{0u, 0, true}));
        // A refusal with another code must not report the days again, so the count stays at 1.
        emit rig.api->requestUserCredentialsFinished(false, 204);
        QCOMPARE(days.size(), 1);
    }

    void maintenanceMode_data()
    {
        // The API counts as unavailable until an answer with a status below 500 arrives.
        QTest::addColumn<int>("code");
        QTest::addColumn<bool>("alreadyOn");
        QTest::addColumn<int>("switchedOn");
        // Code 99 is the one failure here that leaves the mode off. The switchedOn column counts
        // the expected change signals, which is why the last row has 0 although the mode is on.
        QTest::newRow("network down") << 99 << false << 0;
        QTest::newRow("no answer") << 1 << false << 1;
        QTest::newRow("http error") << 299 << false << 1;
        QTest::newRow("already on") << 299 << true << 0;
    }

    void maintenanceMode()
    {
        QFETCH(int, code);
        QFETCH(bool, alreadyOn);
        QFETCH(int, switchedOn);
        Rig rig;
        // This failure comes before the spies are made, so the change it causes is not counted
        // below.
        if (alreadyOn) {
            emit rig.api->requestUserCredentialsFinished(false, 1);
            QVERIFY(rig.app->maintenanceMode());
        }
        QSignalSpy mode(rig.app.get(), &QmlApp::maintenanceModeChanged);
        QSignalSpy finished(rig.app.get(), &QmlApp::loginFinished);
        emit rig.api->requestUserCredentialsFinished(false, code);
        QCOMPARE(mode.size(), switchedOn);
        QCOMPARE(rig.app->maintenanceMode(), alreadyOn || switchedOn == 1);
        QCOMPARE(finished.first(), (QVariantList{false, code}));
    }

    void internetCheckBranches()
    {
        Rig rig;
        QSignalSpy status(rig.app.get(), &QmlApp::internetConnectionStatus);
        LogCapture log;
        emit rig.api->requestCheckInternetConnectionFinished(false, false); // not in maintenance
        QCOMPARE(status.size(), 1);
        QVERIFY(log.contains("{QmlApp} Check Internet Connection Finished: false, false"));

        emit rig.api->requestUserCredentialsFinished(false, 1); // maintenance on
        QVERIFY(rig.app->maintenanceMode());
        // Without this the line logged by the first check would still be found, and the check for
        // its absence would fail.
        log.clear();
        emit rig.api->requestCheckInternetConnectionFinished(false, false); // still no internet
        QCOMPARE(status.size(), 1);
        QVERIFY(!log.contains("Check Internet Connection Finished"));
        QVERIFY(rig.app->maintenanceMode());

        // The provider reports maintenance: the shipped account and catalogue are loaded.
        emit rig.api->requestCheckInternetConnectionFinished(true, true);
        QCOMPARE(status.size(), 2);
        // This test parsed no account and no catalogue itself, so a valid user and a filled list
        // can come only from the shipped data.
        QVERIFY(rig.api->userInfo().valid());
        QVERIFY(!rig.api->dataCenterList().isEmpty());
    }

    void reloadsSkipMaintenance()
    {
        Rig rig;
        emit rig.api->requestUserCredentialsFinished(false, 1); // maintenance on
        QSignalSpy catalogue(rig.api, &NetworkApi::requestAllDataCenterServersFinished);
        LogCapture log;
        // The slot is called by name, so renaming it would still compile; the log line checked
        // next proves that it ran.
        QMetaObject::invokeMethod(rig.app.get(), "onIddleTimerTimeout");
        QVERIFY(log.contains("{QmlApp} Iddle timeout"));
        rig.app->processRegularEvents();
        // A reload may finish late, so the event loop runs for a while before the zero is trusted.
        QTest::qWait(1300);
        QCOMPARE(catalogue.size(), 0);
    }
};

// QmlApp brings a QQuickWidget, which needs a QApplication; QTEST_GUILESS_MAIN would make only a
// QCoreApplication.
QTEST_MAIN(TestAccount)
#include "test_account.moc"
