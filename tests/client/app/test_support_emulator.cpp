// Support messages and votes as the provider receives them: the controller logged in to the
// emulator of the ctest fixture, its record read back through the control interface.
#include "api/networkapi.h"
#include "app/qmlapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/extraca.h"
#include "foundation/diagnostics/logs.h"
#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"
#include "support/emulatorcontrol.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"
#include "vpn/firewallcontroller.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QQuickWidget>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace Qarnet;
using Qarnet::Test::control;
using Qarnet::Test::recordedForms;
using Qarnet::Qarn::Settings;
using Qarnet::Test::StandInTransport;

namespace {

// Logs in to the emulator once, then sends a support message with logs, one without and a vote,
// and compares the forms the emulator recorded with what was passed in. initTestCase builds the
// objects and the logged-in session that the tests share, and QtTest skips them if it fails. Each
// test empties the emulator's record first, puts a spy on the result signal, makes the call and
// waits, and only then reads the record. Reading earlier could find no form yet.
const QString kUser = QStringLiteral("qarn-tester");
// Holds a space, both kinds of quote and a backslash, characters that a form has to encode.
const QString kPassword = QStringLiteral("te st'pa\\ss\"word");

} // namespace

class TestSupportEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void supportWithLogs();
    void supportWithoutLogs();
    void vote();

private:
    void write(const QString& relative, const QByteArray& content);

    // Members are destroyed in reverse order, so m_app goes before the objects it was built from,
    // and this directory goes last.
    QTemporaryDir m_dir;
    std::unique_ptr<TempXdgHome> m_home;
    std::shared_ptr<StandInTransport> m_transport;
    std::unique_ptr<Utils::DaemonProxyIPC> m_proxy;
    std::unique_ptr<Settings> m_settings;
    std::unique_ptr<Logs> m_logs;
    std::unique_ptr<Qarn::FireWallController> m_killSwitch;
    QHash<QString, QObject*> m_objects;
    std::unique_ptr<QmlApp> m_app;
};

// QVERIFY returns from this helper only: a failure marks the test as failed, but the caller
// carries on with its next line.
void TestSupportEmulator::write(const QString& relative, const QByteArray& content)
{
    const QString path = m_dir.filePath(relative);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(content);
}

void TestSupportEmulator::initTestCase()
{
    // Comes before the first request to the emulator.
    Utils::trustExtraCa(QStringLiteral(QARN_EXTRA_CA_FILE));
    control("POST", "/control/reset");

    // A small log fixture: one client log, one daemon log, the installer's log and an interface tool.
    write("client/qarn-client.log", "client line\n");
    write("daemon/daemon.log", "daemon line\n");
    write("installer/InstallationLog.txt", "installed\n");
    // A script with one fixed line of output, so the interface listing doesn't depend on the
    // machine's own tools or network.
    write("ifconfig", "#!/bin/sh\necho lo: up\n");
    // A newly written file has no execute permission, and without it the script can't be started.
    QFile::setPermissions(m_dir.filePath("ifconfig"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_logs = std::make_unique<Logs>(Logs::Places{m_dir.filePath("client"), m_dir.filePath("daemon"),
                                                 m_dir.filePath("installer/InstallationLog.txt"),
                                                 m_dir.filePath("ifconfig"), 5000},
                                    nullptr);

    m_home = std::make_unique<TempXdgHome>();
    m_transport = std::make_shared<StandInTransport>();
    m_proxy = std::make_unique<Utils::DaemonProxyIPC>(m_transport, nullptr);
    m_settings = std::make_unique<Settings>();
    // supportWithLogs expects this choice as OpenVPN in the protocol field, and the mode 1 set
    // next as on_connection.
    m_settings->setWireguardUse(false);
    m_settings->setKillSwitch(1);
    m_killSwitch = std::make_unique<Qarn::FireWallController>(m_proxy.get(), m_settings.get());
    // The hash holds raw pointers under fixed names; the unique_ptr members keep the ownership.
    m_objects.insert("clientSettings", m_settings.get());
    m_objects.insert("logs", m_logs.get());
    m_objects.insert("killSwitch", m_killSwitch.get());
    m_app = std::make_unique<QmlApp>(m_proxy.get(), m_objects, false);

    QSignalSpy login(m_app.get(), &QmlApp::loginFinished);
    m_app->login(kUser, kPassword);
    QVERIFY(login.wait(20000));
    QCOMPARE(login.first().first().toBool(), true);
}

void TestSupportEmulator::cleanupTestCase()
{
    // QtTest calls this even after a failed initTestCase, hence the null check. The widget is
    // fetched through m_app, so it has to be deleted before the reset.
    if (m_app)
        delete m_app->quickWidget();
    m_app.reset();
}

void TestSupportEmulator::supportWithLogs()
{
    control("DELETE", "/control/requests");
    QSignalSpy sent(m_app.get(), &QmlApp::supportMessageSent);
    m_app->supportFeedback(QString(), "with logs", true);
    QVERIFY(sent.wait(20000));
    QCOMPARE(sent.first().first().toBool(), true);

    const auto received = recordedForms("support");
    // Exactly one form, so a message sent twice fails too.
    QCOMPARE(received.size(), 1);
    // A copy, because take() removes each field once it is checked. Only the settings and
    // killswitch fields are left for the key comparison, where a surplus field would show up.
    QMap<QString, QString> form = received.first();
    QCOMPARE(form.take("username"), kUser);
    // The empty e-mail became the account's.
    const QString email = form.take("email");
    // Needed besides the next comparison, which two empty strings would pass.
    QVERIFY(!email.isEmpty());
    QCOMPARE(email, m_app->findChild<NetworkApi*>()->userInfo().email());
    QCOMPARE(form.take("message"), QStringLiteral("with logs"));
    const QByteArray archive = form.take("archive").toLatin1();

    QStringList names = form.keys();
    QStringList expected{"settings[connectOnStartup]",
                         "settings[enableNotifications]",
                         "settings[killSwitch]",
                         "settings[launchOnStartup]",
                         "settings[runClientInTray]",
                         "settings[tcp]",
                         "settings[verboseConnectionMessage]",
                         "settings[encryptionDefault]",
                         "settings[encryptionStrong]",
                         "settings[protocol]",
                         "settings[mtu]",
                         "settings[dns]",
                         "settings[ipv6]",
                         "settings[compression]",
                         "killswitch[activated]",
                         "killswitch[timestamp]"};
    // The expected names aren't in alphabetical order, so both lists are sorted before they are
    // compared.
    names.sort();
    expected.sort();
    QCOMPARE(names, expected);
    QCOMPARE(form.value("settings[killSwitch]"), QStringLiteral("on_connection"));
    QCOMPARE(form.value("settings[protocol]"), QStringLiteral("OpenVPN"));
    // The mode and the state are separate fields: the mode is on_connection while the switch
    // itself is still inactive.
    QCOMPARE(form.value("killswitch[activated]"), QStringLiteral("0"));
    // The test doesn't set tcp, dns or mtu, so these are only held to their allowed values.
    QVERIFY(QStringList({"0", "1"}).contains(form.value("settings[tcp]")));
    QVERIFY(QStringList({"QARN", "ad-block", "custom"}).contains(form.value("settings[dns]")));
    // toInt() gives 0 for text that is no number, so junk fails here as well.
    QVERIFY(form.value("settings[mtu]") == "default" || form.value("settings[mtu]").toInt() > 0);

    // The archive unpacks to the fixture's files and the interface listing.
    const QString zip = m_dir.filePath("support.zip");
    QFile file(zip);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // With this flag a bad character gives an empty array, and the listing below then fails. By
    // default such characters are skipped, which would hide damage such as a plus sign turned into
    // a space.
    file.write(QByteArray::fromBase64(archive, QByteArray::AbortOnBase64DecodingErrors));
    // Closing writes out the buffered bytes; unzip opens the file by name from another process.
    file.close();
    QProcess unzip;
    // These options print bare entry names, one on each line.
    unzip.start("unzip", {"-Z1", zip});
    QVERIFY(unzip.waitForFinished(10000));
    QStringList entries = QString::fromUtf8(unzip.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    entries.sort();
    // Upper case sorts before lower case, so InstallationLog.txt comes first. netif.txt holds the
    // interface listing.
    QCOMPARE(entries, QStringList({"InstallationLog.txt", "daemon.log", "netif.txt", "qarn-client.log"}));
}

void TestSupportEmulator::supportWithoutLogs()
{
    control("DELETE", "/control/requests");
    QSignalSpy sent(m_app.get(), &QmlApp::supportMessageSent);
    m_app->supportFeedback("me@qarn.test", "no logs", false);
    QVERIFY(sent.wait(20000));
    QCOMPARE(sent.first().first().toBool(), true);
    const auto received = recordedForms("support");
    QCOMPARE(received.size(), 1);
    const QMap<QString, QString> expected{
        {"username", kUser}, {"email", "me@qarn.test"}, {"message", "no logs"}};
    // The whole map is compared, so an archive or settings field sent without consent to logs
    // would fail the test.
    QCOMPARE(received.first(), expected);
}

void TestSupportEmulator::vote()
{
    control("DELETE", "/control/requests");
    QSignalSpy sent(m_app.get(), &QmlApp::connectionMessageSent);
    // An unencoded plus would arrive as a space and a bare percent sign could be read as the start
    // of an escape. The false vote arrives as 0.
    m_app->connectionFeedback(false, "slow + 100%");
    QVERIFY(sent.wait(20000));
    QCOMPARE(sent.first().first().toBool(), true);
    const auto received = recordedForms("feedback");
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().value("username"), kUser);
    QCOMPARE(received.first().value("vote"), QStringLiteral("0"));
    QCOMPARE(received.first().value("message"), QStringLiteral("slow + 100%"));
    // The call takes no address, so the account's own has to be filled in.
    QCOMPARE(received.first().value("email"), m_app->findChild<NetworkApi*>()->userInfo().email());
}

QTEST_MAIN(TestSupportEmulator)
#include "test_support_emulator.moc"
