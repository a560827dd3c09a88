// The update check against an emulator of its own (its repositories, a 404, a refused port, an
// error page), the version rules, the build's key and component file, and the detached start of
// the maintenance tool's stand-in.
#include "app/updater.h"
#include "qarn/buildconfig.h"
#include "support/emulatorprocess.h"
#include "support/logcapture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QSslKey>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using Qarnet::Updater;
using Qarnet::UpdaterConfig;

// Starts an emulator process of its own and points Updater at it, to check which version is
// reported, how versions compare and how the maintenance tool is launched. config() gives the
// settings the tests begin with, and a test that needs others alters its own copy. It reads the
// port and the CA path, so initTestCase has to run first. The repository override lives in the
// emulator and outlasts a test row, which is why check() removes it before each one.
class TestUpdater : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void versionRules_data();
    void versionRules();
    void repositoryPathIgnoresTheProcessor();
    void buildSettings();
    void check_data();
    void check();
    void checkRefusesABaseThatIsNotHttps();
    void updateAppStartsTheToolDetached();
    void missingToolIsOnlyLogged();

private:
    UpdaterConfig config() const;
    int control(const QByteArray& verb, const QByteArray& json = {});

    QTemporaryDir m_dir;
    QProcess m_emulator;
    quint16 m_port = 0;
    QString m_ca;
};

void TestUpdater::initTestCase()
{
    // The paths come from the environment, so the test needs QARN_BUILD_DIR and its fellow
    // variables set by whoever starts it.
    m_ca = qEnvironmentVariable("QARN_BUILD_DIR") + QStringLiteral("/pki/ca.crt");
    QVERIFY(m_dir.isValid());
    QVERIFY(
        startEmulator(m_emulator, qEnvironmentVariable("QARN_PROVIDER_EMULATOR"), {"--port", "0"}, m_port));
}

void TestUpdater::cleanupTestCase()
{
    // Asks the process to end and kills it only if it is still there after five seconds.
    m_emulator.terminate();
    if (!m_emulator.waitForFinished(5000))
        m_emulator.kill();
}

UpdaterConfig TestUpdater::config() const
{
    UpdaterConfig config;
    // The port differs from run to run, so the address is put together on each call.
    config.updateBase = QStringLiteral("https://localhost:%1/updates").arg(m_port);
    config.publicKey = QStringLiteral(QARN_UPDATE_PUBLIC_KEY);
    config.maintenanceTool = QStringLiteral(QARN_MAINTENANCE_TOOL);
    // The component file the build writes into the bundle.
    config.componentsFile = qEnvironmentVariable("QARN_BUNDLE_DIR") + QStringLiteral("/components.xml");
    config.extraCaFile = m_ca;
    return config;
}

// Sets or removes the emulator's override of the update repository; the control request's status.
int TestUpdater::control(const QByteArray& verb, const QByteArray& json)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(
        QUrl(QStringLiteral("https://localhost:%1/control/endpoints/updates").arg(m_port)));
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, json);
    // The spy may come after the request: finished is emitted from the event loop, which first
    // runs in wait().
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(10000);
    // A request that got no HTTP answer has no such attribute, and toInt() then gives 0, which
    // fails a caller's comparison with 200.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    delete reply;
    return status;
}

void TestUpdater::versionRules_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<bool>("update");
    QTest::newRow("newer build") << "2.5.0.5568"
                                 << "2.5.1.0" << true;
    QTest::newRow("same") << "2.5.0.5568"
                          << "2.5.0.5568" << false;
    QTest::newRow("older") << "2.5.0.5568"
                           << "2.4.9.9999" << false;
    QTest::newRow("numbers, not text") << "2.10.0.0"
                                       << "2.9.9.9" << false;
    QTest::newRow("last part decides") << "2.5.0.5568"
                                       << "2.5.0.5569" << true;
    QTest::newRow("missing parts count 0") << "2.5"
                                           << "2.5.0.1" << true;
    // The x counts as 0, which again leaves 0 against 1.
    QTest::newRow("a junk part counts 0") << "2.5.0.x"
                                          << "2.5.0.1" << true;
    // Without an installed version there is nothing to update, however high the offer.
    QTest::newRow("nothing installed") << ""
                                       << "9.0.0.0" << false;
    QTest::newRow("nothing offered") << "2.5.0.5568"
                                     << "" << false;
}

// Runs once for each row. The parseVersion checks don't use the row's data, so they simply repeat.
void TestUpdater::versionRules()
{
    QFETCH(QString, current);
    QFETCH(QString, offered);
    QFETCH(bool, update);
    QCOMPARE(Updater::needUpdate(current, offered), update);

    // parseVersion: the first version element of a repository file, whatever follows it.
    QCOMPARE(Updater::parseVersion("<Updates><PackageUpdate><Version>3.0.0.1</Version></PackageUpdate>"
                                   "<PackageUpdate><Version>1.0.0.0</Version></PackageUpdate></Updates>"),
             QStringLiteral("3.0.0.1"));
    // The leading Version element is passed over and the second one is taken; the next check shows
    // that a lone one gives nothing.
    QCOMPARE(Updater::parseVersion("<Version>1.0.0.0</Version><Version>2.0.0.0</Version>"),
             QStringLiteral("2.0.0.0"));
    QCOMPARE(Updater::parseVersion("<Version>1.0.0.0</Version>"), QString());
    // The element name has to match as a whole; ending in Version isn't enough.
    QCOMPARE(Updater::parseVersion("<Updates><ApplicationVersion>1.0</ApplicationVersion></Updates>"),
             QString());
    // An empty element gives no version, with the outer element left unclosed.
    QCOMPARE(Updater::parseVersion("<Updates><Version></Version>"), QString());
}

void TestUpdater::repositoryPathIgnoresTheProcessor()
{
    Updater updater(config());
    const QString base = config().updateBase + QStringLiteral("/client/new-updates/linux-x86_64");
    // The first argument chooses between release and testers. The second is varied on its own here
    // and must leave the path unchanged.
    QCOMPARE(updater.updateServer(false, false), base + QStringLiteral("/release/repo"));
    QCOMPARE(updater.updateServer(false, true), base + QStringLiteral("/release/repo"));
    QCOMPARE(updater.updateServer(true, true), base + QStringLiteral("/testers/repo"));
}

void TestUpdater::buildSettings()
{
    // The key is the DER public key of the PKI's update-signing pair, a P-256 key.
    const QString key = QStringLiteral(QARN_UPDATE_PUBLIC_KEY);
    // Two hex digits for each byte make 91 bytes, the size of a DER public key on P-256 with an
    // uncompressed point.
    QCOMPARE(key.size(), 182);
    QFile der(qEnvironmentVariable("QARN_BUILD_DIR") + QStringLiteral("/pki/update-signing.pub.der"));
    QVERIFY(der.open(QIODevice::ReadOnly));
    const QByteArray bytes = der.readAll();
    // toHex() writes lower-case digits, so the build's key has to be in lower case too.
    QCOMPARE(QString::fromLatin1(bytes.toHex()), key);
    // The key is null if the bytes don't parse as an EC public key; its length is counted in bits.
    const QSslKey publicKey(bytes, QSsl::Ec, QSsl::Der, QSsl::PublicKey);
    QVERIFY(!publicKey.isNull());
    QCOMPARE(publicKey.length(), 256);

    const UpdaterConfig build = UpdaterConfig::fromBuild();
    QVERIFY(build.updateBase.startsWith(QStringLiteral("https://")));
    QCOMPARE(build.publicKey, key);
    // False for a missing file as well, so this also shows that the tool exists.
    QVERIFY(QFileInfo(build.maintenanceTool).isExecutable());

    // The bundle's component file names the release.
    QCOMPARE(Updater(config()).currentVersion(), QStringLiteral(QARN_RELEASE));
}

void TestUpdater::check_data()
{
    QTest::addColumn<QString>("base"); // empty: the emulator's
    QTest::addColumn<bool>("beta");
    QTest::addColumn<QByteArray>("override");
    QTest::addColumn<bool>("noComponents");
    QTest::addColumn<QString>("version");

    // Equal versions are no update, so the reported version is empty.
    QTest::newRow("release offers the installed one") << QString() << false << QByteArray() << false << "";
    // Holds only while the installed release is below 2.5.1.5600. check() looks for the same
    // number in the log.
    QTest::newRow("testers offer a newer one") << QString() << true << QByteArray() << false << "2.5.1.5600";
    QTest::newRow("no component file") << QString() << true << QByteArray() << true << "";
    // Appended to the emulator's base address, so the request reaches the server but no
    // repository.
    QTest::newRow("404") << "/missing" << true << QByteArray() << false << "";
    // A keyword that check() looks for, not a path.
    QTest::newRow("refused port") << "refused" << true << QByteArray() << false << "";
    // The body offers a version above the installed one, so the status 500 alone has to keep it
    // from being reported.
    QTest::newRow("error page holding a version")
        << QString() << true
        << QByteArray(R"({"status":500,"body":"<Updates><PackageUpdate><Version>9.0.0.0</Version>"})")
        << false << "";
    QTest::newRow("body without a version")
        << QString() << true << QByteArray(R"({"body":"<Updates></Updates>"})") << false << "";
}

void TestUpdater::check()
{
    QFETCH(QString, base);
    QFETCH(bool, beta);
    QFETCH(QByteArray, override);
    QFETCH(bool, noComponents);
    QFETCH(QString, version);

    UpdaterConfig updaterConfig = config();
    if (base == QLatin1String("refused")) {
        // Listening without a port number takes a free one. The server closes at the end of this
        // block, after its port has been read, so the updater finds nobody listening there.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        updaterConfig.updateBase = QStringLiteral("https://localhost:%1/updates").arg(closed.serverPort());
    } else {
        updaterConfig.updateBase += base;
    }
    if (noComponents)
        updaterConfig.componentsFile = m_dir.filePath("absent.xml");
    // Each row starts without an override of the repository.
    QCOMPARE(control("DELETE"), 200);
    if (!override.isEmpty())
        QCOMPARE(control("PUT", override), 200);

    LogCapture log;
    Updater updater(updaterConfig);
    // The signal is expected after a failed check too, with an empty version; otherwise the wait
    // would run out.
    QSignalSpy fired(&updater, &Updater::fireVersion);
    updater.checkForUpdates(beta, false);
    QVERIFY(fired.wait(15000));
    QCOMPARE(fired.size(), 1);
    QCOMPARE(fired.first().first().toString(), version);
    QVERIFY(log.contains(QStringLiteral("{Updater} Output from maintenance tool:")));
    if (version.isEmpty())
        return;
    // A found version's body shows among the log lines.
    QVERIFY(log.contains(QStringLiteral("<Version>2.5.1.5600</Version>")));
}

void TestUpdater::checkRefusesABaseThatIsNotHttps()
{
    UpdaterConfig plain = config();
    // Only the scheme differs from config(). The updater still has to answer, with an empty
    // version, instead of staying silent.
    plain.updateBase = QStringLiteral("http://localhost:%1/updates").arg(m_port);
    Updater updater(plain);
    QSignalSpy fired(&updater, &Updater::fireVersion);
    updater.checkForUpdates(true, false);
    QVERIFY(fired.wait(5000));
    QCOMPARE(fired.first().first().toString(), QString());
}

void TestUpdater::updateAppStartsTheToolDetached()
{
    const QString record = m_dir.filePath("tool.record");
    // The tool inherits the environment at its start, so both variables must be set before
    // updateApp().
    qputenv("QARN_MAINTENANCE_TOOL_RECORD", record.toLocal8Bit());
    qputenv("QARN_MAINTENANCE_TOOL_LINGER", "30");
    // On the heap, so that it can be deleted before the tool is examined.
    auto* updater = new Updater(config());
    const QString repository = updater->updateServer(true, true);
    updater->updateApp(true, true);
    delete updater;
    qunsetenv("QARN_MAINTENANCE_TOOL_LINGER");

    // Gives an empty array while the file doesn't exist yet, so the polling below just tries
    // again.
    const auto readRecord = [&record]() {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    // The end line is written last; waiting for it keeps a half-written record from being read.
    QTRY_VERIFY_WITH_TIMEOUT(readRecord().endsWith("end\n"), 10000);
    QStringList lines = QString::fromUtf8(readRecord()).split('\n', Qt::SkipEmptyParts);
    QVERIFY(lines.size() > 1);
    // Taken off the list, so that only the arguments and the end line are left to compare.
    const QString pidLine = lines.takeFirst();
    QVERIFY(pidLine.startsWith(QStringLiteral("pid ")));
    const pid_t pid = pid_t(pidLine.mid(4).toLongLong());
    // Must hold before kill() is called: there 0 means the whole process group and -1 every
    // process that may be signalled.
    QVERIFY(pid > 0);
    QCOMPARE(lines,
             QStringList({"arg --updater", "arg --add-temp-repository", "arg " + repository,
                          "arg --public-key", "arg " + QStringLiteral(QARN_UPDATE_PUBLIC_KEY), "end"}));
    // Still running after its updater has gone.
    const bool alive = ::kill(pid, 0) == 0;
    ::kill(pid, SIGTERM);
    // Checked only after the tool was told to stop, since a failed QVERIFY returns at once and
    // would leave it running.
    QVERIFY(alive);
}

void TestUpdater::missingToolIsOnlyLogged()
{
    UpdaterConfig missing = config();
    // Nothing creates this file, so the start has to fail; the call still returns normally and
    // leaves a log line.
    missing.maintenanceTool = m_dir.filePath("no-such-tool");
    LogCapture log;
    Updater updater(missing);
    updater.updateApp(false, false);
    QVERIFY(log.contains(QStringLiteral(" started: false")));
}

// Creates no GUI application, so the test needs no display.
QTEST_GUILESS_MAIN(TestUpdater)
#include "test_updater.moc"
