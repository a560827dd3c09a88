// The controller's support side without a provider: the feedback counter, the help table, what
// openUrl hands to the desktop, the dialog answers and a support message that cannot be built.
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QDesktopServices>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;

namespace {

// Builds a QmlApp over a transport that stands in for the daemon link. The order of the members
// matters: they are destroyed from the last to the first, so the app goes before the settings and
// the proxy it points to, and the temporary home goes last.
struct Rig
{
    Rig()
    {
        transport = std::make_shared<StandInTransport>();
        proxy = std::make_unique<Utils::DaemonProxyIPC>(transport, nullptr);
        settings = std::make_unique<Settings>();
        // The app receives its settings through this table under this key, so the entry must be
        // there before the app is constructed.
        objects.insert("clientSettings", settings.get());
        app = std::make_unique<QmlApp>(proxy.get(), objects, false);
        // Found among the app's children and owned there. The pointer is valid only as long as the
        // app.
        api = app->findChild<NetworkApi*>();
    }
    // The destructor body runs before the members are destroyed, so the widget is deleted while
    // the app is still alive.
    ~Rig() { delete app->quickWidget(); }

    TempXdgHome home;
    std::shared_ptr<StandInTransport> transport;
    std::unique_ptr<Utils::DaemonProxyIPC> proxy;
    std::unique_ptr<Settings> settings;
    QHash<QString, QObject*> objects;
    std::unique_ptr<QmlApp> app;
    NetworkApi* api = nullptr;
};

// Takes the place of the desktop. QDesktopServices calls its handler by slot name, so this has to
// be a QObject with a slot that takes a QUrl.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

} // namespace

class TestSupport : public QObject
{
    Q_OBJECT

private slots:
    void feedbackCounter_data();
    void feedbackCounter();
    void helpTable();
    void openUrlOnlyOpensWebPages_data();
    void openUrlOnlyOpensWebPages();
    void dialogAnswers();
    void logsWithoutKillSwitchReportAFailure();
};

// Each row gives the stored value, whether the popup shows and what the setting holds afterwards.
// From 10 upwards the popup shows and the count restarts at 1; below that the call adds one.
void TestSupport::feedbackCounter_data()
{
    QTest::addColumn<qint64>("stored");
    QTest::addColumn<bool>("maintenance");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<qint64>("left");
    QTest::newRow("10 shows and starts again") << qint64(10) << false << true << qint64(1);
    QTest::newRow("9 counts on") << qint64(9) << false << false << qint64(10);
    QTest::newRow("fresh") << qint64(0) << false << false << qint64(1);
    QTest::newRow("maintenance leaves it") << qint64(10) << true << false << qint64(10);
    // An old time stamp in the setting: only its low 32 bits count, signed.
    QTest::newRow("low 32 bits, small") << (qint64(1) << 32 | 5) << false << false << qint64(6);
    // Read as a signed 32-bit number, 0xFFFFFFF0 is -16. That is below 10, so nothing shows and
    // -15 is left.
    QTest::newRow("low 32 bits, negative") << qint64(0xFFFFFFF0) << false << false << qint64(-15);
    // Fits in 31 bits, so it stays positive and lies far above 10: the popup shows once and the
    // count restarts at 1.
    QTest::newRow("a time stamp") << qint64(1700000000) << false << true << qint64(1);
}

void TestSupport::feedbackCounter()
{
    QFETCH(qint64, stored);
    QFETCH(bool, maintenance);
    QFETCH(bool, shown);
    QFETCH(qint64, left);
    Rig rig;
    if (maintenance) {
        // A login answered without the API: maintenance mode.
        emit rig.api->requestUserCredentialsFinished(false, 0);
        QVERIFY(rig.app->maintenanceMode());
    }
    rig.settings->setConnectionFeedbackTimestamp(stored);
    // The call itself changes the setting. It must be made exactly once, and before the stored
    // value is read.
    QCOMPARE(rig.app->canShowConnectionFeedbackPopup(), shown);
    QCOMPARE(rig.settings->connectionFeedbackTimestamp(), left);
}

void TestSupport::helpTable()
{
    Rig rig;
    const QString host = QStringLiteral(QARN_WEB_HOST);
    const QStringList keywords{"killSwitch",
                               "dnsForce",
                               "connectOnStartup",
                               "verboseConnectionMessage",
                               "runClientInTray",
                               "startMinimized",
                               "tcp",
                               "ipv6",
                               "launchOnStartup",
                               "enableNotifications",
                               "enableBetaUpdates",
                               "compression",
                               "highResolutionSupport",
                               "forgotPassword",
                               "pricing",
                               "disableIpv6",
                               "encryption",
                               "encryptionRecomended",
                               "logs",
                               "useWireguard",
                               "useOpenVPN",
                               "darkMode",
                               "mtu",
                               "wg_regen",
                               "tos",
                               "privacy-policy",
                               "transparency-policy",
                               "acknowledgements"};
    for (const QString& keyword : keywords) {
        const QString url = rig.app->localizedUrl(keyword);
        // The language part "/en/" takes 4 characters, so the length check makes sure that a page
        // follows it and not just the bare prefix.
        QVERIFY2(url.startsWith(host + "/") && url.size() > host.size() + 4, qPrintable(keyword));
    }
    // Without a catalogue the source texts stand.
    QCOMPARE(rig.app->localizedUrl("tcp"), host + "/en/faq/client/connect-using-tcp-443");
    QCOMPARE(rig.app->localizedUrl("mtu"), host + "/en/faq/client/mtu");
    QCOMPARE(rig.app->localizedUrl("acknowledgements"), host + "/acknowledgments/desktop.txt");
    QCOMPARE(rig.app->localizedUrl("dnsLeakTest"), host + "/dns-leak-test");
    // Keys match by exact spelling: "encryptionRecomended" in the list above has a page, while
    // this one gives an empty string, as any unknown key does. openUrl then refuses the empty
    // address, as the last check shows.
    QCOMPARE(rig.app->localizedUrl("encryptionRecommended"), QString());
    QCOMPARE(rig.app->localizedUrl("winTun"), QString());
    QVERIFY(!rig.app->openUrl(rig.app->localizedUrl("winTun")));
}

// Only http and https addresses with a host may reach the desktop. The refused rows cover a local
// file, a custom scheme, a web scheme without a host, an empty text and an address that doesn't
// parse because its bracket is never closed.
void TestSupport::openUrlOnlyOpensWebPages_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("opened");
    QTest::newRow("https") << "https://qarn.test/en/tos" << true;
    QTest::newRow("http") << "http://qarn.test/en/pricing" << true;
    QTest::newRow("file") << "file:///usr/bin/xterm" << false;
    QTest::newRow("made-up scheme") << "qarnrun://start?x=1" << false;
    QTest::newRow("https without a host") << "https:///etc/passwd" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("invalid") << "http://[::1" << false;
}

void TestSupport::openUrlOnlyOpensWebPages()
{
    QFETCH(QString, url);
    QFETCH(bool, opened);
    Rig rig;
    UrlRecorder recorder;
    // The refused schemes get a handler too. If openUrl let one through, the recorder would note
    // it and no real program would start.
    const QStringList schemes{"https", "http", "file", "qarnrun"};
    for (const QString& scheme : schemes)
        QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    const bool result = rig.app->openUrl(url);
    // Unset before the comparisons, because a failed QCOMPARE leaves the function at once and
    // would leave the handlers pointing at a destroyed recorder.
    for (const QString& scheme : schemes)
        QDesktopServices::unsetUrlHandler(scheme);
    QCOMPARE(result, opened);
    QCOMPARE(recorder.urls.size(), opened ? 1 : 0);
    if (opened)
        QCOMPARE(recorder.urls.first(), QUrl(url));
}

void TestSupport::dialogAnswers()
{
    Rig rig;
    QSignalSpy exit(rig.app.get(), &QmlApp::acceptedExit);
    QSignalSpy update(rig.app.get(), &QmlApp::acceptedUpdate);
    rig.app->exitDialogResult(false);
    rig.app->updateDialogResult(false);
    // Declining either dialog must raise neither signal. The sum checks both at once, as sizes
    // can't be negative.
    QCOMPARE(exit.size() + update.size(), 0);
    rig.app->exitDialogResult(true);
    QCOMPARE(exit.size(), 1);
    rig.app->updateDialogResult(true);
    QCOMPARE(update.size(), 1);
}

void TestSupport::logsWithoutKillSwitchReportAFailure()
{
    Rig rig;
    LogCapture log;
    QSignalSpy sent(rig.app.get(), &QmlApp::supportMessageSent);
    // The last argument asks for logs to be sent along, which this test expects to fail when the
    // kill switch is missing.
    rig.app->supportFeedback("user@qarn.test", "help", true);
    QVERIFY(!log.contains("Send support message"));
    // Nothing goes out, and the form that waits for the answer gets a failure, after the call.
    QCOMPARE(sent.size(), 0);
    QTRY_COMPARE(sent.size(), 1);
    QCOMPARE(sent.first(), (QVariantList{false, 0}));
    // Leaves time for a second answer to arrive, so that the final count proves the failure is
    // reported only once.
    QTest::qWait(100);
    QCOMPARE(sent.size(), 1);
}

// The rig creates a QQuickWidget, so a full widget application is needed here.
QTEST_MAIN(TestSupport)
#include "test_support.moc"
