// The controller's login against the provider emulator over real TLS: with a real keychain in a
// private D-Bus session, and (the same binary) without any session bus.
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "foundation/settings/appkeychain.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QDirIterator>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;

namespace {

const QString kUser = QStringLiteral("qarn-tester");
// The space, quotes and backslash show whether the text survives both the JSON that is stored and
// the form that is sent.
const QString kPassword = QStringLiteral("te st'pa\\ss\"word");
// The exact compact text: the quote and the backslash escaped, "password" first.
const QString kStored =
    QStringLiteral("{\"password\":\"te st'pa\\\\ss\\\"word\",\"username\":\"qarn-tester\"}");
// What a logout leaves in the keychain. It differs from an empty string, which the tests expect
// where no login was stored.
const QString kEmpty = QStringLiteral("{\"password\":\"\",\"username\":\"\"}");
const QString kKey = QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");
const int kWaitMs = 10000;

// Reads what the run was set up for instead of probing for a bus. If a bus is expected but does
// not work, the tests fail instead of being skipped.
bool hasBus()
{
    return !qEnvironmentVariableIsEmpty("QARN_TEST_EXPECT_BUS");
}

// Reads through a keychain object of its own, so the tests see what was really stored and not a
// value UserSettings holds in memory.
QString storedLogin()
{
    return Utils::AppKeychain(QString::fromLatin1(Qarn::UserSettings::kKeychainService))
        .restore(QStringLiteral(QARN_WEBSITE));
}

struct Rig
{
    // The objects are made in the body, when the member home already exists, so the settings go to
    // the temporary home. Each step uses the ones before it.
    Rig()
    {
        transport = std::make_shared<Test::StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Qarn::Settings>();
        userSettings = std::make_unique<Qarn::UserSettings>();
        objects = {{"clientSettings", settings.get()}, {"userSettings", userSettings.get()}};
        app = std::make_unique<QmlApp>(proxy.get(), objects, false);
        api = app->findChild<NetworkApi*>();
    }
    // Deletes the view first; the controller and the settings its document uses are released only
    // afterwards, with the members.
    ~Rig() { delete app->quickWidget(); }

    // Logs in and waits for the answer; the catalogue request runs beside it.
    QVariantList login(const QString& name, const QString& password)
    {
        // Gives the arguments of loginFinished, success and a code, such as {true, 0}. A timeout
        // gives an empty list, which fails any comparison with such a pair.
        QSignalSpy finished(app.get(), &QmlApp::loginFinished);
        app->login(name, password);
        if (!finished.wait(kWaitMs))
            return {};
        return finished.first();
    }

    bool waitForCatalogue()
    {
        QElapsedTimer timer;
        timer.start();
        while (api->dataCenterList().isEmpty() && timer.elapsed() < kWaitMs)
            QTest::qWait(20);
        return !api->dataCenterList().isEmpty();
    }

    TempXdgHome home;
    std::shared_ptr<Test::StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Qarn::Settings> settings;
    std::unique_ptr<Qarn::UserSettings> userSettings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    // Not owned: found among the controller's children and gone with it.
    NetworkApi* api = nullptr;
};

} // namespace

// Logs in through the controller and compares its signals with what ends up in the keychain and
// with what the emulator recorded. A Rig is a fresh client with a new home, while the keychain and
// the emulator's state outlive it; init therefore resets both before each test. One binary serves
// two runs: most tests need the session bus, the last one needs its absence, and each skips itself
// in the wrong run.
class TestLoginEmulator : public QObject
{
    Q_OBJECT

private:
    QNetworkAccessManager m_control;

    // Turns the request into a blocking call by running a local event loop until the reply is
    // finished. A failed request is not reported separately; callers see it as a missing text or
    // an empty array.
    QByteArray control(const QByteArray& verb, const QString& path, const QJsonObject& body = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral(QARN_WEB_HOST "/control") + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = m_control.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // Deletion waits for a later turn of the event loop, so the reply can still be read in the
        // next line.
        reply->deleteLater();
        return reply->readAll();
    }

    // An answer that cannot be parsed gives an empty array, the same as no requests yet, so
    // callers can poll until an entry appears.
    QJsonArray requests(const QString& endpoint)
    {
        return QJsonDocument::fromJson(control("GET", "/requests?endpoint=" + endpoint))
            .object()
            .value("requests")
            .toArray();
    }

private slots:
    void initTestCase()
    {
        // The controller's web API client trusts the build's CA; the control requests use it too.
        NetworkApi trust;
        // A failure here keeps all tests from running, so a missing emulator gives one clear
        // message instead of many timeouts.
        QVERIFY2(control("GET", "").contains("\"port\":18443"),
                 "the provider_emulator fixture is not running");
    }

    void init()
    {
        control("POST", "/reset");
        if (hasBus())
            Utils::AppKeychain(QString::fromLatin1(Qarn::UserSettings::kKeychainService))
                .remove(QStringLiteral(QARN_WEBSITE));
    }

    void loginStoresTheExactTextOnce()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        Rig rig;
        // Set up before startProcessing, so keys prepared at any moment of the start are counted.
        QSignalSpy firstKeys(rig.app.get(), &QmlApp::prepareWireguard);
        rig.app->startProcessing();
        QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
        QCOMPARE(storedLogin(), kStored);
        QCOMPARE(rig.userSettings->user(), kStored);
        QVERIFY(!rig.app->maintenanceMode());

        // The keys are prepared once, whichever of the login and the catalogue answered first.
        QVERIFY(rig.waitForCatalogue());
        QTRY_COMPARE_WITH_TIMEOUT(firstKeys.size(), 1, kWaitMs);

        // The same login again: nothing is written, and with the catalogue in, the keys are prepared.
        QSignalSpy written(rig.userSettings.get(), &Qarn::UserSettings::userChanged);
        QSignalSpy keys(rig.app.get(), &QmlApp::prepareWireguard);
        // The catalogue is already there, so this login alone brings about the one signal checked
        // below; no further wait is needed.
        QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
        // The stored text is identical, so the settings must not report a change.
        QCOMPARE(written.size(), 0);
        QCOMPARE(storedLogin(), kStored);
        QCOMPARE(keys.size(), 1);
    }

    void preparesTheAccountsKeys()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        Rig rig;
        QSignalSpy added(rig.api, &NetworkApi::requestWireguardKeyAddFinished);
        // Registers the key directly with the provider, so that it belongs to the account before
        // the controller logs in.
        rig.api->requestWireguardKeySet(kUser, kPassword, QString(), kKey);
        QVERIFY(added.wait(kWaitMs));
        QCOMPARE(added.first().at(0).toBool(), true);

        // The first login and the catalogue are settled before the spy is set, which leaves
        // exactly one signal for the second login.
        rig.login(kUser, kPassword);
        QVERIFY(rig.waitForCatalogue());
        QSignalSpy keys(rig.app.get(), &QmlApp::prepareWireguard);
        QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
        QCOMPARE(keys.size(), 1);
        QCOMPARE(keys.first().at(0).toStringList(), QStringList{kKey});
    }

    void logoutRemovesTheKeyAndStoresTheEmptyObject()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        Rig rig;
        QSignalSpy added(rig.api, &NetworkApi::requestWireguardKeyAddFinished);
        rig.api->requestWireguardKeySet(kUser, kPassword, QString(), kKey);
        QVERIFY(added.wait(kWaitMs));
        QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
        // The logout takes the public key to remove from this pair. The private half can be any
        // text, as the request checked below carries only name, password and key.
        rig.settings->setWireguardKeyPair(QStringLiteral("private-key-text"), kKey);

        rig.app->logout();
        QCOMPARE(storedLogin(), kEmpty);
        QCOMPARE(rig.settings->wireguardPub(), QString());

        // The removal went out with the login it had before the logout cleared it.
        QTRY_VERIFY_WITH_TIMEOUT(!requests("key-remove").isEmpty(), kWaitMs);
        // The form is a list of name and value pairs, so the comparison covers the order of the
        // fields as well as their content.
        const QJsonArray form = requests("key-remove").first().toObject().value("form").toArray();
        QCOMPARE(form, (QJsonArray{QJsonArray{"username", kUser}, QJsonArray{"password", kPassword},
                                   QJsonArray{"key", kKey}}));
        // Besides the request itself, this checks its effect: the emulator's account no longer
        // lists the key.
        QTRY_VERIFY_WITH_TIMEOUT(!control("GET", "/accounts/" + kUser).contains(kKey.toUtf8()), kWaitMs);

        // A second client with an empty home of its own. The empty name and password it reports
        // come from the empty object in the keychain, which it must accept as no login.
        Rig next;
        QSignalSpy read(next.app.get(), &QmlApp::credentialsDataReaded);
        next.app->startProcessing();
        QCOMPARE(read.first(), (QVariantList{QString(), QString()}));
    }

    void expiredAccountReportsNoDays()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        Rig rig;
        QSignalSpy days(rig.app.get(), &QmlApp::subscriptionDaysLeft);
        // The provider's refusal reaches the caller as false with its code, and the days are
        // reported all the same.
        QCOMPARE(rig.login(QStringLiteral("qarn-expired"), QStringLiteral("expired-pass")),
                 (QVariantList{false, 299}));
        QCOMPARE(days.size(), 1);
        QCOMPARE(days.first().at(0).toUInt(), 0u);
        QCOMPARE(days.first().at(1).toInt(), 0);
        QVERIFY(!rig.app->maintenanceMode());
        // A refused login is not stored.
        QCOMPARE(storedLogin(), QString());
    }

    void maintenanceMode()
    {
        if (!hasBus())
            QSKIP("needs the private D-Bus session");
        Rig rig;
        QSignalSpy mode(rig.app.get(), &QmlApp::maintenanceModeChanged);
        QSignalSpy finished(rig.app.get(), &QmlApp::loginFinished);
        // Network down (which the emulator cannot give): never maintenance mode.
        emit rig.api->requestUserCredentialsFinished(false, 99);
        QCOMPARE(finished.first(), (QVariantList{false, 99}));
        QCOMPARE(mode.size(), 0);

        // The provider is down: its catalogue too, else a good catalogue answer could come first.
        for (const QString& endpoint : {QStringLiteral("login"), QStringLiteral("serverlist")})
            control("PUT", "/endpoints/" + endpoint, QJsonObject{{"status", 503}, {"body", "down"}});
        const QVariantList answer = rig.login(kUser, kPassword);
        QCOMPARE(answer.value(0).toBool(), false);
        // Login and catalogue both fail, yet the change is announced only once.
        QCOMPARE(mode.size(), 1);
        QVERIFY(rig.app->maintenanceMode());
        QCOMPARE(storedLogin(), QString());
    }

    // No Secret Service: the login works for this run, held in memory only, and said so once.
    void withoutBusTheLoginIsKeptInMemory()
    {
        if (hasBus())
            QSKIP("runs without a D-Bus session");
        LogCapture log;
        QString home;
        {
            Rig rig;
            home = rig.home.path();
            rig.app->startProcessing();
            QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
            QCOMPARE(rig.app->userName(), kUser);
            QCOMPARE(rig.userSettings->user(), kStored);
            // Without a bus the keychain gives nothing back, so the login that UserSettings just
            // returned is held in memory alone.
            QCOMPARE(storedLogin(), QString());
            rig.app->logout();
            QCOMPARE(log.texts().filter("kept for this run only").size(), 1);
            QVERIFY(log.contains("{QmlApp} No keychain: the login is kept for this run only"));
            for (const QString& line : log.texts())
                QVERIFY2(!line.contains(kPassword), qPrintable(line));

            // Logs in again after the logout, to show that the notice comes once per run and not
            // once per login.
            QCOMPARE(rig.login(kUser, kPassword), (QVariantList{true, 0}));
            // Writes pending settings to disk first; otherwise the search below could miss
            // something not yet saved.
            rig.settings->sync();
            rig.userSettings->sync();
            QCOMPARE(log.texts().filter("kept for this run only").size(), 1);

            // Neither the settings file nor any other file of the home holds it.
            QDirIterator files(home, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
            int seen = 0;
            while (files.hasNext()) {
                QFile file(files.next());
                QVERIFY(file.open(QIODevice::ReadOnly));
                const QByteArray bytes = file.readAll();
                QVERIFY2(!bytes.contains(kUser.toUtf8()), qPrintable(file.fileName()));
                // Searches for a piece of the password without a quote or backslash, which reads
                // the same in plain and in JSON-escaped text.
                QVERIFY2(!bytes.contains("st'pa"), qPrintable(file.fileName()));
                ++seen;
            }
            // If no file were found, the loop would pass without having checked anything.
            QVERIFY(seen > 0); // the settings file itself
        }
    }
};

QTEST_MAIN(TestLoginEmulator)
#include "test_login_emulator.moc"
