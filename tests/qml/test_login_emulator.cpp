// The login, renewal and support pages on the real controller, against the provider emulator of
// the ctest fixture: what each answer of the provider shows, that refusals are not retried, and
// that the support form always gets its answer.
#include "app/qmlapp.h"
#include "foundation/extraca.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"
#include "support/emulatorcontrol.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Test::control;
using Qarnet::Test::recordedForms;

namespace {

// Upper limit in milliseconds for one wait. A wait returns as soon as its signal arrives, so only
// a failing run takes this long.
const int kWaitMs = 20000;

// The user names of the recorded logins, in order.
QStringList recordedLogins()
{
    // Each recorded request carries its form as a list of [name, value] pairs, for instance
    // ["username", "qarn-tester"], so the user name has to be searched for. A request without that
    // field adds nothing.
    QStringList names;
    const QJsonArray requests = control("GET", QStringLiteral("/control/requests?endpoint=login"))
                                    .object()
                                    .value("requests")
                                    .toArray();
    for (const QJsonValue& request : requests) {
        for (const QJsonValue& pair : request.toObject().value("form").toArray()) {
            if (pair.toArray().at(0).toString() == QLatin1String("username"))
                names << pair.toArray().at(1).toString();
        }
    }
    return names;
}

// The controller, its collaborators and the three pages for one test. The order of the members is
// the order of construction, and the reverse of it the order of destruction, so each object is
// declared after those it uses.
struct Rig
{
    Rig()
    {
        transport = std::make_shared<Test::StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Qarn::Settings>();
        // The hash holds plain pointers and owns nothing; settings must outlive the controller
        // that gets them.
        objects.insert("clientSettings", settings.get());
        app = std::make_unique<QmlApp>(proxy.get(), objects, false);

        // The pages in an engine of their own, on the real controller.
        engine = std::make_unique<QQmlEngine>();
        // The context properties are set before the pages are created, because the pages' bindings
        // are evaluated during creation and would not find the names otherwise.
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("qmlApp"), app.get());
        context->setContextProperty(QStringLiteral("clientSettings"), settings.get());
        QQmlComponent script(engine.get());
        // A small inline object takes the place of the program's "application" object in the
        // context, with one property and one function that does nothing.
        script.setData("import QtQml\nQtObject { property string version: \"1.0.0\"; "
                       "function openLogsFolder() {} }",
                       QUrl());
        application.reset(script.create());
        context->setContextProperty(QStringLiteral("application"), application.get());
        loginPage.reset(create("qrc:/qml/LoginPage.qml"));
        renewalPage.reset(create("qrc:/qml/RenewSubscriptionPage.qml"));
        supportPage.reset(create("qrc:/qml/SupportPage.qml"));
        // The root document's part: the renewal button checks the subscription again.
        QObject::connect(renewalPage.get(), SIGNAL(buttonClicked()), app.get(), SLOT(checkSubscription()));
    }
    // The pages go first, since their bindings refer to the engine and the controller, and then
    // the engine. The widget is deleted while the controller still exists to hand it out; the
    // remaining members follow by themselves.
    ~Rig()
    {
        loginPage.reset();
        renewalPage.reset();
        supportPage.reset();
        engine.reset();
        delete app->quickWidget();
    }

    // Returns null when the document does not load and prints the reason, which would otherwise be
    // lost. The caller owns the result; the constructor puts it into a unique_ptr.
    QObject* create(const char* url)
    {
        QQmlComponent component(engine.get(), QUrl(QString::fromLatin1(url)));
        QObject* object = component.create();
        if (!object)
            qWarning().noquote() << component.errorString();
        return object;
    }

    // Searches the whole tree below root by objectName and returns null if there is no such item.
    // The callers use the result unchecked, so a renamed item in a page crashes the test instead
    // of failing it.
    QObject* item(QObject* root, const char* name) { return root->findChild<QObject*>(QLatin1String(name)); }

    // Types into the login form as the automation channel does, then clicks the button.
    bool signIn(const QString& user, const QString& password)
    {
        // The wait counts only emissions that arrive while it runs, so this relies on
        // loginFinished coming from the event loop and not from within the click. False means that
        // no answer came in time; whether the login succeeded is for the caller to check.
        QSignalSpy finished(app.get(), &QmlApp::loginFinished);
        item(loginPage.get(), "editUsername")->setProperty("text", user);
        item(loginPage.get(), "editPassword")->setProperty("text", password);
        // Emits the button's signal directly, without a mouse event. That works on a disabled or
        // hidden button too, so a test that cares about the state checks it separately.
        QMetaObject::invokeMethod(item(loginPage.get(), "btnSignIn"), "clicked");
        return finished.wait(kWaitMs);
    }

    QString error() { return item(loginPage.get(), "textLoginError")->property("text").toString(); }
    // After a refusal the user must be able to correct the entry, so both fields and the button
    // have to be enabled again.
    bool formUsable()
    {
        return item(loginPage.get(), "btnSignIn")->property("enabled").toBool() &&
               item(loginPage.get(), "editUsername")->property("enabled").toBool() &&
               item(loginPage.get(), "editPassword")->property("enabled").toBool();
    }

    // Declared first, so it exists before the settings are constructed and is destroyed after
    // everything else.
    TempXdgHome home;
    std::shared_ptr<Test::StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Qarn::Settings> settings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    std::unique_ptr<QQmlEngine> engine;
    std::unique_ptr<QObject> application;
    std::unique_ptr<QObject> loginPage;
    std::unique_ptr<QObject> renewalPage;
    std::unique_ptr<QObject> supportPage;
};

} // namespace

// Every test builds its own Rig, so no controller state passes from one to the next. The emulator
// is shared, and init() resets it.
class TestLoginEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void refusedNotRetried_data();
    void refusedNotRetried();
    void signedIn();
    void expiredAccountReachesRenewal();
    void supportForm_data();
    void supportForm();
};

void TestLoginEmulator::initTestCase()
{
    // Qt Test calls this once, ahead of init() and all tests, so the CA file is in place before
    // the first Rig signs in.
    Utils::trustExtraCa(QStringLiteral(QARN_EXTRA_CA_FILE));
}

void TestLoginEmulator::init()
{
    // Runs before each data row as well as each test. An override or a recorded login left by one
    // row would falsify the counts of the next.
    control("POST", "/control/reset");
}

void TestLoginEmulator::cleanupTestCase()
{
    // Leaves no override behind for the next program that uses the same emulator.
    control("POST", "/control/reset");
}

void TestLoginEmulator::refusedNotRetried_data()
{
    // An empty override leaves the emulator's own answer to the login in force.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("override");
    // Only the first row sends a wrong password. The other two use the one that signedIn()
    // succeeds with, so their refusal comes from the forced status alone.
    QTest::newRow("wrong password") << "wrong" << QByteArray();
    QTest::newRow("HTTP 403") << "te st'pa\\ss\"word" << QByteArray(R"({"status":403})");
    QTest::newRow("HTTP 400") << "te st'pa\\ss\"word" << QByteArray(R"({"status":400})");
}

void TestLoginEmulator::refusedNotRetried()
{
    QFETCH(QString, password);
    QFETCH(QByteArray, override);
    // Set before the Rig exists, so the first login request already meets it.
    if (!override.isEmpty())
        control("PUT", "/control/endpoints/login", override);
    Rig rig;
    QVERIFY(rig.signIn("qarn-tester", password));
    QCOMPARE(rig.error(), QStringLiteral("Incorrect user credentials."));
    QVERIFY(rig.formUsable());
    QVERIFY(rig.loginPage->property("visible").toBool());
    // No internet check and no second attempt follow.
    QTest::qWait(3000);
    // Exactly one entry after three more seconds. A retry would have added the name a second time.
    QCOMPARE(recordedLogins(), QStringList{"qarn-tester"});
    QCOMPARE(rig.error(), QStringLiteral("Incorrect user credentials."));
}

// The name is typed with blanks around it and must be trimmed both on the page and in the request.
// The password holds a blank, quotes and a backslash, which must reach the provider unchanged for
// the login to succeed.
void TestLoginEmulator::signedIn()
{
    Rig rig;
    QVERIFY(rig.signIn("  qarn-tester ", "te st'pa\\ss\"word"));
    // Polled, because the page need not be hidden yet at the moment loginFinished is emitted.
    QTRY_VERIFY_WITH_TIMEOUT(!rig.loginPage->property("visible").toBool(), kWaitMs);
    QCOMPARE(rig.loginPage->property("userName").toString(), QStringLiteral("qarn-tester"));
    // The password must not stay in the field after a successful login.
    QCOMPARE(rig.item(rig.loginPage.get(), "editPassword")->property("text").toString(), QString());
    QCOMPARE(recordedLogins(), QStringList{"qarn-tester"});
}

void TestLoginEmulator::expiredAccountReachesRenewal()
{
    Rig rig;
    // Connected before the login, since the report may already arrive while signIn() is still
    // waiting.
    QSignalSpy report(rig.app.get(), &QmlApp::subscriptionDaysLeft);
    QVERIFY(rig.signIn("qarn-expired", "expired-pass"));
    // A report that came during signIn() is seen by the count; wait() alone would miss it and run
    // into the time limit.
    QVERIFY(report.count() == 1 || report.wait(kWaitMs));
    QVERIFY(!rig.loginPage->property("visible").toBool());
    // Expired by the pages' rule: no days, and minutes not above the gap.
    QCOMPARE(report.first().at(0).toUInt(), 0u);
    QVERIFY(report.first().at(1).toInt() <= rig.app->expireGapMins());

    QObject* renewed = rig.item(rig.renewalPage.get(), "btnRenewed");
    // The page's buttonClicked() leads to checkSubscription() through the connection made in Rig.
    // The button must be disabled as soon as the call returns, before any event is processed, so a
    // second click cannot start another check.
    QMetaObject::invokeMethod(renewed, "clicked");
    QVERIFY(!renewed->property("enabled").toBool());
    QVERIFY(report.wait(kWaitMs));
    QTRY_VERIFY_WITH_TIMEOUT(renewed->property("enabled").toBool(), kWaitMs);
    // The check signs in again with the same account, hence the second entry.
    QCOMPARE(recordedLogins(), (QStringList{"qarn-expired", "qarn-expired"}));
    // Still refused: the login page stays hidden, the view on the renewal page.
    QCOMPARE(report.last().at(0).toUInt(), 0u);
    QVERIFY(!rig.loginPage->property("visible").toBool());
}

// The second column is the result that supportMessageSent must carry.
void TestLoginEmulator::supportForm_data()
{
    QTest::addColumn<bool>("logs");
    QTest::addColumn<bool>("sent");
    QTest::newRow("without logs") << false << true;
    // This rig has no kill-switch object, so a message with logs cannot be built.
    QTest::newRow("with logs, unbuildable") << true << false;
}

void TestLoginEmulator::supportForm()
{
    QFETCH(bool, logs);
    QFETCH(bool, sent);
    Rig rig;
    QVERIFY(rig.signIn("qarn-tester", "te st'pa\\ss\"word"));
    // Clears the record of the sign-in, so that what is recorded from here on comes from the form.
    control("DELETE", "/control/requests");
    // Set before the click, so the choice is in force when the message is built.
    rig.settings->setSendLogs(logs);
    QObject* page = rig.supportPage.get();
    QSignalSpy answered(rig.app.get(), &QmlApp::supportMessageSent);
    // Mixed case on purpose: the address is later compared letter for letter, on the page and in
    // the request.
    rig.item(page, "editEmail")->setProperty("text", QStringLiteral("Me@Qarn.Test"));
    rig.item(page, "editMessage")->setProperty("text", QStringLiteral("It does not connect."));
    QObject* button = rig.item(page, "btnSendMessage");
    // The click below would go through on a disabled button as well, so the state is checked
    // first.
    QVERIFY(button->property("enabled").toBool());
    QMetaObject::invokeMethod(button, "clicked");
    // The label changes within the click itself; no event has been processed yet.
    QCOMPARE(button->property("text").toString(), QStringLiteral("Sending"));
    QVERIFY(answered.wait(kWaitMs));
    QCOMPARE(answered.first().first().toBool(), sent);
    // The form comes back either way: the message emptied, the e-mail kept.
    QCOMPARE(button->property("text").toString(), QStringLiteral("Send message"));
    QVERIFY(rig.item(page, "editEmail")->property("enabled").toBool());
    QCOMPARE(rig.item(page, "editMessage")->property("text").toString(), QString());
    QCOMPARE(rig.item(page, "editEmail")->property("text").toString(), QStringLiteral("Me@Qarn.Test"));
    const auto forms = recordedForms(QStringLiteral("support"));
    // A message that could not be built must not reach the provider at all, not even in part.
    QCOMPARE(forms.size(), sent ? 1 : 0);
    if (sent) {
        QCOMPARE(forms.first().value("email"), QStringLiteral("Me@Qarn.Test"));
        QCOMPARE(forms.first().value("message"), QStringLiteral("It does not connect."));
        // The user name is not typed into the form; it comes from the login above.
        QCOMPARE(forms.first().value("username"), QStringLiteral("qarn-tester"));
    }
}

// The pages are Qt Quick items, so a full GUI application is needed here and not the guiless main.
QTEST_MAIN(TestLoginEmulator)

#include "test_login_emulator.moc"
