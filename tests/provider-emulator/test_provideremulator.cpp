// The provider emulator as its users drive it: curl with the development CA against a running emulator on a
// free port.
#include "support/emulatorprocess.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// One answer as curl delivered it. The defaults remain when curl could not be started, and status
// is also 0 when the server sent no reply, because curl then prints 000. json() gives an empty
// object for a body that is not a JSON object, so member lookups on it yield undefined values and
// the comparisons fail in the ordinary way.
struct Http
{
    int curlExit = -1;
    int status = 0;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// The client's encoding of an "encoded" field value, "+" included.
QByteArray enc(const QString& text)
{
    // Letters, digits and "-._~" stay, everything else becomes the escapes of its UTF-8 bytes: a
    // blank gives %20, "+" gives %2B.
    return QUrl::toPercentEncoding(text);
}

const QString kTester = QStringLiteral("qarn-encoding");
// Holds the characters that mean something in a form body (+, %, & and =), a blank and a letter of
// two UTF-8 bytes. A login with it succeeds only if the encoding here and the decoding in the
// emulator agree on all of them.
const QString kTesterPassword = QStringLiteral("open sesame+1%&a=b/\u00f6");
// Base64 text with "+", "/" or "=" in it, so the keys pass through enc() before they enter a form.
// JSON replies and the hook's log show them plain.
const QString kKeyA = QStringLiteral("MIdD5sZDzrUI5bTZqHVu+59c7BQkZ5szMNX9nwuvSvc=");
const QString kKeyB = QStringLiteral("qKCuF5SVex4fWWr/MiQcSyW85t34FAqrU1h06pJJ/MI=");
const QByteArray kForm = "Content-Type: application/x-www-form-urlencoded";

QByteArray credentials(const QString& user, const QString& password)
{
    return "username=" + enc(user) + "&password=" + enc(password);
}

} // namespace

// Drives one emulator process, started in initTestCase and shared by all test functions. init()
// resets it before each of them, so a function may change accounts, keys and overrides without
// affecting the next. Requests go out through curl in request() or form(). What the emulator did
// is read back over its /control paths with recorded() and account(), and from the key hook's log
// with hookLog().
class TestProviderEmulator : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void serverListIsTheCatalogueOnLoopback();
    void login_data();
    void login();
    void settingsChangeTheAccount();
    void feedbackAndSupport_data();
    void feedbackAndSupport();
    void supportTakesFiveMebibytes();
    void addressChecks();
    void keyRegistration();
    void keyRefusals_data();
    void keyRefusals();
    void keyHookFailureUndoesTheRegistration();
    void leakCheck();
    void updateRepository();
    void recordHoldsRequestsExactly();
    void overridesFailNTimesThenSucceed();
    void overrideCarriesHeaders();
    void droppedConnectionAndDelay();
    void accountLimitsAndReset();
    void controlRefusesUnknownSettings();
    void idleTimeoutAndPortClash();

private:
    Http request(const QString& method, const QString& path, const QByteArray& body = {},
                 const QList<QByteArray>& headers = {}, const QStringList& extra = {});
    // States the form content type explicitly, which the client's form requests carry; request()
    // adds no header of its own.
    Http form(const QString& method, const QString& path, const QByteArray& body)
    {
        return request(method, path, body, {kForm});
    }
    QStringList curlArgs(const QString& method, const QString& url, const QList<QByteArray>& headers,
                         bool withBody) const;
    QJsonArray recorded(const QString& endpoint);
    // The account's state as the control interface shows it, such as its registered keys, its
    // limits and the count of recent registrations. It needs no password.
    QJsonObject account(const QString& name) { return request("GET", "/control/accounts/" + name).json(); }
    QString hookLog() const;

    // Holds the hook script, its log, its "fail" marker and a header dump. It is declared before
    // m_emulator, so the process object is destroyed first and the directory under the running
    // hook goes last.
    QTemporaryDir m_dir;
    QProcess m_emulator;
    QString m_program;
    QString m_ca;
    // Chosen by the emulator and filled in by startEmulator(); 0 until then.
    quint16 m_port = 0;
};

// A failed check here keeps Qt from running any test function, so the functions may rely on the
// program, the CA and the port being there.
void TestProviderEmulator::initTestCase()
{
    m_program = qEnvironmentVariable("QARN_PROVIDER_EMULATOR");
    m_ca = qEnvironmentVariable("QARN_EMULATOR_CA");
    QVERIFY2(QFile::exists(m_program), "QARN_PROVIDER_EMULATOR names no program");
    QVERIFY2(QFile::exists(m_ca), "QARN_EMULATOR_CA names no certificate");
    QVERIFY(m_dir.isValid());

    // The hook records its arguments and fails while a file "fail" lies beside it: for every key
    // when it is empty, else for the key it holds.
    const QString hook = m_dir.filePath("hook.sh");
    QFile file(hook);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The script leaves with 3 before it writes, so hook.log lists only the calls that succeeded.
    // $2 is the key in a call such as "add KEY IPV4 IPV6"; -s asks whether the marker has any
    // content.
    file.write(
        "#!/bin/sh\nd=$(dirname \"$0\")\n"
        "[ -e \"$d/fail\" ] && { [ ! -s \"$d/fail\" ] || [ \"$2\" = \"$(cat \"$d/fail\")\" ]; } && exit 3\n"
        "echo \"$*\" >> \"$d/hook.log\"\n");
    file.close();
    // The emulator starts the script as a program, which needs the execute bit, and the shell must
    // be able to read it.
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    // Port 0 leaves the choice of a free port to the emulator, so parallel runs do not collide.
    // Tunnel addresses are handed out from host 10 on, which fixes the addresses that
    // keyRegistration() expects.
    QVERIFY(startEmulator(
        m_emulator, m_program,
        {"--port", "0", "--key-hook", hook, "--tunnel-ipv4", "10.66.0.0/24", "--tunnel-first", "10"},
        m_port));
}

// Runs before every test function and every data row. The hook's files are removed after the
// reset, so nothing logged until then reaches the next test. The results of the removals are
// ignored because the files often do not exist.
void TestProviderEmulator::init()
{
    QCOMPARE(request("POST", "/control/reset").status, 200);
    QFile::remove(m_dir.filePath("hook.log"));
    QFile::remove(m_dir.filePath("fail"));
}

void TestProviderEmulator::cleanupTestCase()
{
    // A process that never started or has already ended counts as not running and is left alone.
    // Otherwise it is asked to end first and killed only after five seconds; the second wait
    // collects the killed process.
    if (m_emulator.state() != QProcess::NotRunning) {
        m_emulator.terminate();
        if (!m_emulator.waitForFinished(5000)) {
            m_emulator.kill();
            m_emulator.waitForFinished(5000);
        }
    }
}

// Builds the options that all requests share. The answer's body goes to standard output, and -w
// adds a newline and the status code behind it, which request() splits off again. Neither -f nor
// -L is given, so an error status still delivers its body and a redirect is reported instead of
// followed. The certificate is checked against m_ca.
QStringList TestProviderEmulator::curlArgs(const QString& method, const QString& url,
                                           const QList<QByteArray>& headers, bool withBody) const
{
    // "Expect:" keeps curl from waiting for a 100-continue on large bodies.
    QStringList args{"-sS", "--max-time", "20", "--cacert",       m_ca, "-H",  "Expect:",
                     "-o",  "-",          "-w", "\n%{http_code}", "-X", method};
    for (const QByteArray& header : headers)
        args << "-H" << QString::fromUtf8(header);
    // The body comes from standard input, so a support archive of several MiB meets no limit on
    // the length of a command line. --data-binary sends it unchanged, where --data would strip
    // newlines.
    if (withBody)
        args << "--data-binary"
             << "@-";
    args << url;
    return args;
}

// Runs curl once and blocks until it has ended, so a test that needs two requests under way at the
// same time must start curl itself, as droppedConnectionAndDelay() does. Options in extra are put
// before the common ones.
Http TestProviderEmulator::request(const QString& method, const QString& path, const QByteArray& body,
                                   const QList<QByteArray>& headers, const QStringList& extra)
{
    QProcess curl;
    // A path goes to the web host; a whole URL (a leak-probe name) as it stands.
    const QString url =
        path.startsWith("https://") ? path : QStringLiteral("https://localhost:%1%2").arg(m_port).arg(path);
    QStringList args = curlArgs(method, url, headers, !body.isEmpty());
    args = extra + args;
    curl.start("curl", args);
    Http result;
    if (!curl.waitForStarted(5000))
        return result;
    // Closing the channel gives curl the end of the body; without it curl would go on waiting for
    // input.
    curl.write(body);
    curl.closeWriteChannel();
    // Longer than curl's own --max-time of 20 seconds, so curl normally gives up first and reports
    // its own exit code.
    curl.waitForFinished(30000);
    // A curl that crashed has no meaningful exit code, so it is given -1, the same value as one
    // that never started.
    result.curlExit = curl.exitStatus() == QProcess::NormalExit ? curl.exitCode() : -1;
    const QByteArray out = curl.readAllStandardOutput();
    // The last newline is the one from -w, since only digits follow it; newlines inside the body
    // stay in the body. "{}\n200" gives the body "{}" and the status 200. With no output at all
    // cut is -1, the body is empty and mid(0) converts to 0.
    const qsizetype cut = out.lastIndexOf('\n');
    result.body = cut < 0 ? QByteArray() : out.left(cut);
    result.status = out.mid(cut + 1).toInt();
    return result;
}

// Asks the emulator for the recorded requests of one endpoint. init() has emptied the record, so
// at(0) is the test's own request when it sent just one there.
QJsonArray TestProviderEmulator::recorded(const QString& endpoint)
{
    return request("GET", "/control/requests?endpoint=" + endpoint).json().value("requests").toArray();
}

// A missing file reads as an empty string, because the script creates the log only with its first
// successful call. An empty result therefore means that no key was added or removed since init().
QString TestProviderEmulator::hookLog() const
{
    QFile file(m_dir.filePath("hook.log"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Checks first that the emulator serves the catalogue file unchanged, then that the catalogue
// itself offers the special cases a client must cope with. Removing such an entry from the data
// makes this test fail.
void TestProviderEmulator::serverListIsTheCatalogueOnLoopback()
{
    const Http reply = request("GET", "/v2/api/client/entry");
    QCOMPARE(reply.status, 200);
    QFile file(QString::fromUtf8(qgetenv("QARN_SOURCE_DIR")) +
               "/tools/provider-emulator/data/catalogue.json");
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Compares bytes rather than parsed JSON, so that even a change in spacing or member order is
    // noticed.
    QCOMPARE(reply.body, file.readAll());

    const QJsonObject doc = reply.json();
    QCOMPARE(doc.value("success"), QJsonValue(true));
    QSet<QString> countries, cities;
    bool nonAscii = false, emptyCentre = false, offline = false, noLoad = false, sharedCity = false;
    for (const auto& entry : doc.value("datacenters").toArray()) {
        const QJsonObject dc = entry.toObject();
        countries.insert(dc.value("country").toString().toLower());
        const QString city = dc.value("city").toString();
        // Must stand before the insert: afterwards the set would contain every city and each one
        // would count as shared.
        sharedCity |= cities.contains(city);
        cities.insert(city);
        nonAscii |= std::any_of(city.begin(), city.end(), [](QChar c) { return c.unicode() > 0x7f; });
        // Clients ping and connect to these addresses, so loopback keeps their traffic on this
        // machine.
        QVERIFY(QHostAddress(dc.value("ping_address").toString()).isLoopback());
        const QJsonArray servers = dc.value("servers").toArray();
        emptyCentre |= servers.isEmpty();
        for (const auto& s : servers) {
            const QJsonObject server = s.toObject();
            QVERIFY2(QHostAddress(server.value("ip").toString()).isLoopback(),
                     qPrintable(server.value("ip").toString()));
            // A server without an "online" member counts as offline too, since toBool() on a
            // missing value gives false. The load is asked with contains() instead, because a load
            // of 0 is something other than no load.
            offline |= !server.value("online").toBool();
            noLoad |= !server.contains("load");
        }
    }
    QVERIFY(countries.contains("se") && countries.contains("us") && countries.contains("ua"));
    // Each flag needs just one entry in the whole list that shows its case.
    QVERIFY(nonAscii && emptyCentre && offline && noLoad && sharedCity);
}

// Each row is a whole request with the expected status and error type. formType tells whether the
// form content type is sent; the rows without it send no content type at all.
void TestProviderEmulator::login_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("formType");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("type"); // empty: a successful login

    // The client writes a "+" of the user name as %2B too.
    QTest::newRow("password with blank, +, %, &, =")
        << "POST"
        << "/v2/api/client/" << credentials(kTester, kTesterPassword) << true << 200 << "";
    QTest::newRow("the test bed's user: quotes and a backslash")
        << "POST"
        << "/v2/api/client/" << credentials("qarn-tester", "te st'pa\\ss\"word") << true << 200 << "";
    QTest::newRow("plus in the user name")
        << "POST"
        << "/v2/api/client/" << credentials("plus+user@qarn.test", "plus-pass") << true << 200 << "";
    QTest::newRow("unknown user") << "POST"
                                  << "/v2/api/client/" << credentials("nobody", "x") << true << 404
                                  << "UserNotFoundException";
    QTest::newRow("wrong password") << "POST"
                                    << "/v2/api/client/" << credentials(kTester, "open sesame") << true << 401
                                    << "AuthenticationException";
    QTest::newRow("expired account") << "POST"
                                     << "/v2/api/client/" << credentials("qarn-expired", "expired-pass")
                                     << true << 402 << "SubscriptionExpiredException";
    // The password is checked before the subscription: with the right one this account gets 402,
    // with a wrong one 401 like any other.
    QTest::newRow("expired account, wrong password")
        << "POST"
        << "/v2/api/client/" << credentials("qarn-expired", "expired") << true << 401
        << "AuthenticationException";
    // The body is well formed, so it is decoded and the login fails only on the password:
    // "sesame+1" arrives as "sesame 1". That is why the status is 401 and not 400.
    QTest::newRow("plus sent unescaped is a blank")
        << "POST"
        << "/v2/api/client/"
        << QByteArray("username=qarn-encoding&password=open%20sesame+1%25%26a%3Db%2F%C3%B6") << true << 401
        << "AuthenticationException";
    // Here the "%" is followed by "&" instead of two hex digits, so the body is refused as a whole
    // before any password is compared.
    QTest::newRow("percent and ampersand unescaped")
        << "POST"
        << "/v2/api/client/" << QByteArray("username=qarn-encoding&password=open%20sesame%2B1%&a=b") << true
        << 400 << "MalformedBodyException";
    // The credentials are right, so only the missing content type can cause the 415.
    QTest::newRow("no form content type") << "POST"
                                          << "/v2/api/client/" << credentials(kTester, kTesterPassword)
                                          << false << 415 << "UnsupportedMediaTypeException";
    QTest::newRow("password missing")
        << "POST"
        << "/v2/api/client/" << QByteArray("username=qarn-tester") << true << 400 << "ValidationException";
    QTest::newRow("path without the closing slash")
        << "POST"
        << "/v2/api/client" << credentials(kTester, kTesterPassword) << true << 404 << "NotFoundException";
    // The path exists, only the method is wrong, hence 405; the row before it, with an unknown
    // path, gets 404.
    QTest::newRow("GET on the login path")
        << "GET"
        << "/v2/api/client/" << QByteArray() << false << 405 << "MethodNotAllowedException";
}

void TestProviderEmulator::login()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, formType);
    QFETCH(int, status);
    QFETCH(QString, type);

    // "Content-Type:" keeps curl from adding the form type of its own.
    const Http reply = request(method, path, body, {formType ? kForm : QByteArray("Content-Type:")});
    QCOMPARE(reply.status, status);
    const QJsonObject doc = reply.json();
    // An error reply needs only its flag and its type; the checks of the user object below apply
    // to successful logins.
    if (!type.isEmpty()) {
        QCOMPARE(doc.value("success"), QJsonValue(false));
        QCOMPARE(doc.value("type").toString(), type);
        return;
    }
    QCOMPARE(doc.value("success"), QJsonValue(true));
    const QJsonObject user = doc.value("user").toObject();
    // Only the presence of the members is checked, because their values differ between the
    // accounts that log in here.
    for (const char* member :
         {"active", "active_paying", "allowed_devices", "admin", "recurring", "failed_payment", "email",
          "is_email_real", "timestamp", "devices", "ipv6", "compression", "circumvention", "ports", "addons",
          "portforward", "desktop_client", "browser_extension", "public_keys"})
        QVERIFY2(user.contains(member), member);
    QVERIFY(!user.value("ports").toArray().isEmpty());
    // The timestamp is in seconds and must lie in the future for an account that may log in.
    QVERIFY(user.value("timestamp").toDouble() > QDateTime::currentSecsSinceEpoch());
}

// Changes settings with PUT and reads them back through a fresh login, so the test sees what the
// account stores and not just what the PUT answered. The field name data[ipv6_enabled] is sent
// with its brackets escaped as %5B and %5D.
void TestProviderEmulator::settingsChangeTheAccount()
{
    const QByteArray creds = credentials(kTester, kTesterPassword);
    Http reply = form("PUT", "/v2/api/client/user", creds + "&data%5Bipv6_enabled%5D=1");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("success"), QJsonValue(true));
    reply = form("PUT", "/v2/api/client/user", creds + "&data%5Bcompression_enabled%5D=1");
    QCOMPARE(reply.json().value("success"), QJsonValue(true));
    QJsonObject user = form("POST", "/v2/api/client/", creds).json().value("user").toObject();
    // The second PUT named only the compression, so this also shows that a setting left out of a
    // request keeps its value.
    QCOMPARE(user.value("ipv6"), QJsonValue(true));
    QCOMPARE(user.value("compression"), QJsonValue(true));

    reply = form("PUT", "/v2/api/client/user", creds + "&data%5Bipv6_enabled%5D=0");
    QCOMPARE(reply.json().value("success"), QJsonValue(true));
    user = form("POST", "/v2/api/client/", creds).json().value("user").toObject();
    QCOMPARE(user.value("ipv6"), QJsonValue(false));

    // Three bodies with valid credentials: a value other than 1 or 0, an unknown setting and no
    // setting at all.
    for (const QByteArray& bad :
         {creds + "&data%5Bipv6_enabled%5D=true", creds + "&data%5Bunknown%5D=1", creds}) {
        reply = form("PUT", "/v2/api/client/user", bad);
        QCOMPARE(reply.status, 400);
        QCOMPARE(reply.json().value("success"), QJsonValue(false));
    }
    reply = form("PUT", "/v2/api/client/user", credentials(kTester, "wrong") + "&data%5Bipv6_enabled%5D=1");
    QCOMPARE(reply.status, 401);
    QCOMPARE(reply.json().value("success"), QJsonValue(false));
}

void TestProviderEmulator::feedbackAndSupport_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    // The "+" of the address is left raw on purpose and decodes as a blank. The rows that expect
    // 200 show that the emulator accepts the address all the same.
    const QByteArray who = "username=qarn-tester&email=tester+x@qarn.test";
    QTest::newRow("good vote") << "/v3/api/client/vote"
                               << QByteArray(who + "&vote=1&message=" + enc("Fast & fine")) << 200;
    QTest::newRow("vote neither 1 nor 0")
        << "/v3/api/client/vote" << QByteArray(who + "&vote=yes&message=x") << 400;
    QTest::newRow("vote without message") << "/v3/api/client/vote" << QByteArray(who + "&vote=0") << 400;
    // The bytes encode to "emlw/ysv"; enc() turns the slash into %2F, and the decoded field is
    // base64 again.
    QTest::newRow("support with archive and settings")
        << "/v3/api/client/support"
        << QByteArray(who + "&message=" + enc("Help?") +
                      "&archive=" + enc(QByteArray("zip\xff+/").toBase64()) + "&settings%5Bkillswitch%5D=1")
        << 200;
    // These bytes encode to "emlw+/8B". Sent without enc(), the "+" arrives as a blank, which is
    // no base64 character, so the archive is refused although the form itself decodes.
    QTest::newRow("support archive with unescaped plus")
        << "/v3/api/client/support"
        << QByteArray(who + "&message=x&archive=" + QByteArray("zip\xfb\xff\x01").toBase64()) << 400;
    QTest::newRow("support without message") << "/v3/api/client/support" << who << 400;
}

void TestProviderEmulator::feedbackAndSupport()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    // The support request carries only these two of the common headers; nothing else is required.
    const Http reply = request(
        "POST", path, body,
        {kForm, "Qarn-Software: linux 12(x86_64) 2.5.0.5568", "Accept: application/json", "User-Agent:"});
    QCOMPARE(reply.status, status);
    QCOMPARE(reply.json().value("success"), QJsonValue(status == 200));
}

// Sends a support request of more than 5 MiB and checks that it arrives and is recorded without
// loss.
void TestProviderEmulator::supportTakesFiveMebibytes()
{
    QByteArray zip(4 * 1024 * 1024, Qt::Uninitialized);
    // The fixed seed gives the same bytes in every run. Random data also makes the base64 text
    // hold many "+" and "/", which enc() must escape.
    QRandomGenerator generator(13);
    // fillRange counts in 32-bit words, hence the division by 4; the size is a multiple of 4, so
    // no byte stays unset.
    generator.fillRange(reinterpret_cast<quint32*>(zip.data()), zip.size() / 4);
    const QByteArray archive = zip.toBase64();
    const QByteArray body =
        "username=qarn-tester&email=tester%40qarn.test&message=big&archive=" + enc(archive);
    // Base64 turns 3 bytes into 4: the 4194304 bytes become 5592408 characters, already above the
    // 5242880 asked for, and the escapes add more.
    QVERIFY(body.size() > 5 * 1024 * 1024);

    const Http reply = form("POST", "/v3/api/client/support", body);
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("success"), QJsonValue(true));
    const QJsonObject entry = recorded("support").at(0).toObject();
    // JSON numbers are read as double, which holds a size like this exactly; both sides are made
    // qint64 so that QCOMPARE gets one type.
    QCOMPARE(qint64(entry.value("body_size").toDouble()), qint64(body.size()));
    QCOMPARE(QByteArray::fromBase64(entry.value("body_base64").toString().toLatin1()), body);
    // The recorded form is a list of [key, value] pairs. Archive is the fourth field, so at(3) is
    // its pair and at(1) the decoded value, without the escapes.
    QCOMPARE(entry.value("form").toArray().at(3).toArray().at(1).toString().toLatin1(), archive);
}

// Two paths tell the caller its address in different shapes: the first has "ip" beside "success",
// the second has "origin" and must have no "success".
void TestProviderEmulator::addressChecks()
{
    Http reply = request("GET", "/v2/api/client/ptr");
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("success"), QJsonValue(true));
    QCOMPARE(reply.json().value("ip").toString(), QString("127.0.0.1"));

    QProcess curl;
    // The address in brackets makes curl connect over IPv6, so the emulator has to listen there as
    // well, and its certificate has to be valid for ::1.
    curl.start("curl", curlArgs("GET", QStringLiteral("https://[::1]:%1/ip").arg(m_port), {}, false));
    QVERIFY(curl.waitForFinished(30000));
    const QByteArray out = curl.readAllStandardOutput();
    QVERIFY(out.endsWith("\n200"));
    const QJsonObject doc = QJsonDocument::fromJson(out.left(out.lastIndexOf('\n'))).object();
    QCOMPARE(doc.value("origin").toString(), QString("::1"));
    QVERIFY(!doc.contains("success"));
}

// Follows one account through registration, repetition, rotation and removal, and compares the
// hook's log with the calls these steps should cause.
void TestProviderEmulator::keyRegistration()
{
    const QByteArray creds = credentials(kTester, kTesterPassword);
    // An empty previous_key means that the new key replaces none.
    Http reply = form("POST", "/v4/api/keys", creds + "&previous_key=&new_key=" + enc(kKeyA));
    QCOMPARE(reply.status, 201);
    const QJsonObject data = reply.json().value("data").toObject();
    QCOMPARE(data.value("key").toString(), kKeyA);
    const QString ipv4 = data.value("ipv4").toString();
    const QString ipv6 = data.value("ipv6").toString();
    // Hosts from --tunnel-first on, the same in both networks; the key-limit account's two keys hold 10
    // and 11.
    QCOMPARE(ipv4, QString("10.66.0.12/32"));
    // The last group is hexadecimal: host 12 of the IPv4 network is c here.
    QCOMPARE(ipv6, QString("fd00:8::c/128"));
    QCOMPARE(hookLog(), QString("add %1 %2 %3\n").arg(kKeyA, ipv4, ipv6));

    // The same key again keeps its addresses and adds no peer.
    reply = form("POST", "/v4/api/keys", creds + "&previous_key=&new_key=" + enc(kKeyA));
    // 200 instead of 201 tells that nothing new was created. The whole data object is compared, so
    // both addresses must be the same as before.
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("data").toObject(), data);

    // Rotation: the previous key is removed before the new one is added.
    reply = form("POST", "/v4/api/keys", creds + "&previous_key=" + enc(kKeyA) + "&new_key=" + enc(kKeyB));
    QCOMPARE(reply.status, 201);
    const QJsonObject dataB = reply.json().value("data").toObject();
    QJsonArray keys =
        form("POST", "/v2/api/client/", creds).json().value("user").toObject().value("public_keys").toArray();
    // A single key is left: the rotation took the old one out instead of adding a second.
    QCOMPARE(keys.size(), 1);
    QCOMPARE(keys.at(0).toObject().value("key").toString(), kKeyB);

    // Removal is a DELETE with a form body, answered like a registration.
    reply = form("DELETE", "/v4/api/keys", creds + "&key=" + enc(kKeyB));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.json().value("data").toObject().value("key").toString(), kKeyB);
    keys =
        form("POST", "/v2/api/client/", creds).json().value("user").toObject().value("public_keys").toArray();
    QVERIFY(keys.isEmpty());
    // Four lines for five requests, since the repeated registration called no hook. Each removal
    // must name the same addresses as the addition before it, which is why the place markers are
    // used twice.
    QCOMPARE(hookLog(), QString("add %1 %2 %3\nremove %1 %2 %3\nadd %4 %5 %6\nremove %4 %5 %6\n")
                            .arg(kKeyA, ipv4, ipv6, kKeyB, dataB.value("ipv4").toString(),
                                 dataB.value("ipv6").toString()));
}

// Requests that must be refused before the hook is called. 10004 marks the key limit; the other
// refusals with a checked code share 10000.
void TestProviderEmulator::keyRefusals_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("code"); // "error"."code"; 0 for the 423 reply, whose body the client never reads

    const QByteArray newA = "&previous_key=&new_key=" + enc(kKeyA);
    QTest::newRow("account at its key limit")
        << "POST" << QByteArray(credentials("qarn-keylimit", "keylimit-pass") + newA) << 409 << 10004;
    QTest::newRow("rate-limited account")
        << "POST" << QByteArray(credentials("qarn-ratelimited", "ratelimit-pass") + newA) << 423 << 0;
    QTest::newRow("wrong password") << "POST" << QByteArray(credentials(kTester, "wrong") + newA) << 401
                                    << 10000;
    QTest::newRow("not a WireGuard key")
        << "POST" << QByteArray(credentials(kTester, kTesterPassword) + "&previous_key=&new_key=abc") << 400
        << 10000;
    QTest::newRow("key field missing") << "POST" << credentials(kTester, kTesterPassword) << 400 << 10000;
    // The status is 409 as at the key limit, but the code is 10000, so a client can tell the two
    // apart only by the code.
    QTest::newRow("key of another account")
        << "POST"
        << QByteArray(credentials(kTester, kTesterPassword) +
                      "&previous_key=&new_key=" + enc("GzeZJF/KBEQWXlWMuMl+t+LCevcyeok4Q38Gwx88BVs="))
        << 409 << 10000;
    // init() has reset the account, so kKeyA is a valid key that is not registered.
    QTest::newRow("remove an unknown key")
        << "DELETE" << QByteArray(credentials(kTester, kTesterPassword) + "&key=" + enc(kKeyA)) << 404
        << 10000;
}

void TestProviderEmulator::keyRefusals()
{
    QFETCH(QString, method);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    QFETCH(int, code);
    const Http reply = form(method, "/v4/api/keys", body);
    QCOMPARE(reply.status, status);
    if (code != 0)
        QCOMPARE(reply.json().value("error").toObject().value("code").toInt(), code);
    // A refused request must not touch the peers, so the hook may not have run successfully even
    // once.
    QVERIFY(hookLog().isEmpty());
}

// Makes the hook fail during a registration, a rotation and a removal in turn. After each of them
// the account must stand as it did before the request.
void TestProviderEmulator::keyHookFailureUndoesTheRegistration()
{
    // Left empty, the marker makes the hook fail for every key.
    QFile fail(m_dir.filePath("fail"));
    QVERIFY(fail.open(QIODevice::WriteOnly));
    fail.close();
    const Http reply = form("POST", "/v4/api/keys",
                            credentials(kTester, kTesterPassword) + "&previous_key=&new_key=" + enc(kKeyA));
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.json().value("error").toObject().value("code").toInt(), 10000);
    QVERIFY(account(kTester).value("keys").toArray().isEmpty());
    QVERIFY(QFile::remove(fail.fileName()));

    // A rotation whose new key the hook refuses keeps the previous key, its address and its peer.
    const QByteArray creds = credentials(kTester, kTesterPassword);
    QCOMPARE(form("POST", "/v4/api/keys", creds + "&previous_key=&new_key=" + enc(kKeyA)).status, 201);
    const QJsonArray before = account(kTester).value("keys").toArray();
    QVERIFY(fail.open(QIODevice::WriteOnly));
    // Now the marker names kKeyB alone. Within the rotation the removal of kKeyA succeeds and only
    // the addition of kKeyB fails, so the emulator must put the old peer back.
    fail.write(kKeyB.toLatin1());
    fail.close();
    QCOMPARE(
        form("POST", "/v4/api/keys", creds + "&previous_key=" + enc(kKeyA) + "&new_key=" + enc(kKeyB)).status,
        500);
    QCOMPARE(account(kTester).value("keys").toArray(), before);
    const QJsonObject a = before.at(0).toObject();
    // Builds the line the hook logs for kKeyA with the addresses it had before the rotation, so a
    // peer restored under another address would not match.
    const auto line = [&a](const char* verb) {
        return QString("%1 %2 %3 %4\n")
            .arg(verb, kKeyA, a.value("ipv4").toString(), a.value("ipv6").toString());
    };
    // The first "add" is the registration; "remove" and the second "add" are the rotation and its
    // undoing. The refused addition of kKeyB leaves no line because the script ends before it
    // writes.
    QCOMPARE(hookLog(), line("add") + line("remove") + line("add"));
    // The failed try does not count against the rate limit.
    QCOMPARE(account(kTester).value("recent_registrations").toInt(), 1);

    // A removal the hook refuses leaves the key registered.
    QVERIFY(fail.open(QIODevice::WriteOnly));
    // WriteOnly empties the file when it is opened, so it holds kKeyA alone and not both keys in a
    // row.
    fail.write(kKeyA.toLatin1());
    fail.close();
    QCOMPARE(form("DELETE", "/v4/api/keys", creds + "&key=" + enc(kKeyA)).status, 500);
    QCOMPARE(account(kTester).value("keys").toArray(), before);
}

// Plays a client's leak check: it first calls a host name that carries an identifier, then asks
// whether that identifier was seen.
void TestProviderEmulator::leakCheck()
{
    const QString id = QStringLiteral("a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6");
    const QString host = id + ".leak.qarn.test";
    const Http probe = request("GET", QStringLiteral("https://%1:%2").arg(host).arg(m_port), {},
                               {"Qarn-Software: dns-checker-0.1.0"},
                               {"--resolve", QStringLiteral("%1:%2:127.0.0.1").arg(host).arg(m_port)});
    QCOMPARE(probe.status, 200);
    // The host is recorded without the port, although the URL has one.
    QCOMPARE(recorded("leak-probe").at(0).toObject().value("host").toString(), host);

    Http result = request("GET", "/v2/api/dnsleak?identifiers=" + id);
    QCOMPARE(result.status, 200);
    QCOMPARE(result.body, QByteArray("{\"success\":true}"));
    // Every identifier in the list must have been probed; one unknown name turns the answer to
    // false. Leaving the list out altogether is a bad request.
    result = request("GET", "/v2/api/dnsleak?identifiers=" + id + ",neverprobed");
    QCOMPARE(result.json().value("success"), QJsonValue(false));
    QCOMPARE(request("GET", "/v2/api/dnsleak").status, 400);
}

// The Updates.xml of both Linux channels must be served with a version of four numbers; paths to
// another platform or out of the repository get 404.
void TestProviderEmulator::updateRepository()
{
    for (const char* channel : {"release", "testers"}) {
        const Http reply = request(
            "GET",
            QStringLiteral("/updates/client/new-updates/linux-x86_64/%1/repo/Updates.xml").arg(channel));
        QCOMPARE(reply.status, 200);
        QVERIFY(QRegularExpression("<Version>\\d+\\.\\d+\\.\\d+\\.\\d+</Version>")
                    .match(QString::fromUtf8(reply.body))
                    .hasMatch());
    }
    QCOMPARE(request("GET", "/updates/client/new-updates/macos/11.0/release/repo/Updates.xml").status, 404);
    // curl would normally shorten "/../" before sending. --path-as-is sends the path as written,
    // so it is the emulator that must refuse it; the next request does the same with the dots
    // escaped as %2e.
    QCOMPARE(request("GET", "/updates/../../../etc/passwd", {}, {}, {"--path-as-is"}).status, 404);
    QCOMPARE(request("GET", "/updates/%2e%2e/%2e%2e/accounts.json", {}, {}, {"--path-as-is"}).status, 404);
}

// Tests rely on the record to see what a client sent, so this one compares method, path, query,
// headers and body with what was put in.
void TestProviderEmulator::recordHoldsRequestsExactly()
{
    QString every;
    for (int c = 0x20; c < 0x7f; ++c)
        every += QChar(c);
    every += QStringLiteral("\u00f6\u20ac\U0001F600");
    const QByteArray body = "username=qarn-tester&email=t%40qarn.test&vote=0&message=" + enc(every);
    const QList<QByteArray> headers{"Qarn-App-Locale: sv", "Qarn-App-Platform: debian 12",
                                    "Qarn-Software: debian 12(x86_64) 2.5.0.5568", "Accept: application/json",
                                    kForm};
    // The query holds an escaped plus, to show below that the record keeps it as sent and does not
    // decode it.
    QCOMPARE(request("POST", "/v3/api/client/vote?x=%2B1", body, headers).status, 200);
    request("GET", "/control");

    const QJsonArray all = request("GET", "/control/requests").json().value("requests").toArray();
    QCOMPARE(all.size(), 1); // control requests are not recorded
    const QJsonObject entry = all.at(0).toObject();
    QCOMPARE(entry.value("endpoint").toString(), QString("feedback"));
    QCOMPARE(entry.value("method").toString(), QString("POST"));
    QCOMPARE(entry.value("path").toString(), QString("/v3/api/client/vote"));
    QCOMPARE(entry.value("query").toString(), QString("x=%2B1"));
    QCOMPARE(QByteArray::fromBase64(entry.value("body_base64").toString().toLatin1()), body);
    QStringList sent;
    for (const auto& h : entry.value("headers").toArray()) {
        const QJsonArray pair = h.toArray();
        sent << pair.at(0).toString() + ": " + pair.at(1).toString();
    }
    // The comparison is case-sensitive, so the spelling of the header names must survive too.
    for (const QByteArray& header : headers)
        QVERIFY2(sent.contains(QString::fromUtf8(header)), header.constData());
    // The two headers were sent in this order; indexOf compares their places in the record.
    QVERIFY(sent.indexOf("Qarn-App-Locale: sv") < sent.indexOf("Accept: application/json"));
    const QJsonArray fields = entry.value("form").toArray();
    // The body above is kept in its encoded form, while the form list holds the decoded text.
    // Message is the fourth field, hence at(3).
    QCOMPARE(fields.at(3).toArray(), (QJsonArray{"message", every}));

    QCOMPARE(request("DELETE", "/control/requests").status, 200);
    QVERIFY(request("GET", "/control/requests").json().value("requests").toArray().isEmpty());
}

// Replaces an endpoint's answer over the control interface, first for a fixed number of requests,
// then without limit.
void TestProviderEmulator::overridesFailNTimesThenSucceed()
{
    // The override's body is sent as plain text, so a test can serve JSON that is cut off.
    // "times":2 covers the two requests of the loop, and the one after it gets the real list.
    QCOMPARE(request("PUT", "/control/endpoints/serverlist", R"({"status":503,"body":"{not json","times":2})")
                 .status,
             200);
    for (int i = 0; i < 2; ++i) {
        const Http reply = request("GET", "/v2/api/client/entry");
        QCOMPARE(reply.status, 503);
        QCOMPARE(reply.body, QByteArray("{not json"));
    }
    QCOMPARE(request("GET", "/v2/api/client/entry").status, 200);

    // An empty body for ever, until removed.
    QCOMPARE(request("PUT", "/control/endpoints/key-set", R"({"status":200,"body":""})").status, 200);
    for (int i = 0; i < 3; ++i) {
        const Http reply = form("POST", "/v4/api/keys", "x=1");
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.body.isEmpty());
    }
    QCOMPARE(request("DELETE", "/control/endpoints/key-set").status, 200);
    // The real endpoint refuses "x=1" with 400, so that status proves the override is gone.
    QCOMPARE(form("POST", "/v4/api/keys", "x=1").status, 400);
    // Overridden answers are recorded like real ones: two failures and one success make three.
    QCOMPARE(recorded("serverlist").size(), 3);
}

void TestProviderEmulator::overrideCarriesHeaders()
{
    QCOMPARE(
        request(
            "PUT", "/control/endpoints/login",
            R"({"status":307,"headers":{"Location":"https://localhost:1/v2/api/client/","X-Trace":"a b"},)"
            R"("times":1})")
            .status,
        200);
    // -D writes the reply's headers to a file, because standard output carries only the body and
    // the status.
    const QString dump = m_dir.filePath("headers.txt");
    const Http moved =
        request("POST", "/v2/api/client/", credentials(kTester, kTesterPassword), {kForm}, {"-D", dump});
    QCOMPARE(moved.status, 307);
    QFile file(dump);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray head = file.readAll();
    // The line breaks on both sides make sure that the header stands as a line of its own with
    // exactly this value.
    QVERIFY2(head.contains("\r\nLocation: https://localhost:1/v2/api/client/\r\n"), head.constData());
    QVERIFY2(head.contains("\r\nX-Trace: a b\r\n"), head.constData());
    // An override with headers must still leave a single Content-Length, the emulator's own.
    QCOMPARE(head.count("Content-Length:"), 1);
    // Used up: the next login is answered as usual, without the headers.
    QCOMPARE(form("POST", "/v2/api/client/", credentials(kTester, kTesterPassword)).status, 200);
}

// Covers two faults of a network: a connection closed without an answer and an answer that comes
// late.
void TestProviderEmulator::droppedConnectionAndDelay()
{
    QCOMPARE(request("PUT", "/control/endpoints/login", R"({"drop":true,"times":1})").status, 200);
    Http reply = form("POST", "/v2/api/client/", credentials(kTester, kTesterPassword));
    QCOMPARE(reply.curlExit, 52); // empty reply from server
    // With no reply curl prints 000 as the status, which converts to 0.
    QCOMPARE(reply.status, 0);
    QCOMPARE(form("POST", "/v2/api/client/", credentials(kTester, kTesterPassword)).status, 200);

    // A delayed answer comes after a later request to another endpoint was answered.
    QCOMPARE(request("PUT", "/control/endpoints/ipv4", R"({"delay_ms":2500})").status, 200);
    QProcess slow;
    // request() would block until the delayed answer is there, so this curl runs as a process of
    // its own beside the next request.
    slow.start("curl", curlArgs("GET", QStringLiteral("https://localhost:%1/v2/api/client/ptr").arg(m_port),
                                {}, false));
    QVERIFY(slow.waitForStarted(5000));
    // Waits until the emulator has recorded the request, which happens before it answers. Without
    // this the list could be fetched before the slow request had even arrived, and the test would
    // prove nothing.
    QTRY_COMPARE_WITH_TIMEOUT(recorded("ipv4").size(), 1, 5000);
    QCOMPARE(request("GET", "/v2/api/client/entry").status, 200);
    // Still running means that the list was answered first. The delay of 2500 ms has to outlast
    // the polling and that request.
    QCOMPARE(slow.state(), QProcess::Running);
    QVERIFY(slow.waitForFinished(10000));
    QVERIFY(slow.readAllStandardOutput().endsWith("\n200"));
}

// Sets small limits on an account, reaches both of them, then checks that a reset puts everything
// back.
void TestProviderEmulator::accountLimitsAndReset()
{
    const QByteArray creds = credentials(kTester, kTesterPassword);
    QCOMPARE(request("PUT", "/control/accounts/" + kTester, R"({"key_limit":1,"key_rate_limit":2})").status,
             200);
    QCOMPARE(form("POST", "/v4/api/keys", creds + "&previous_key=&new_key=" + enc(kKeyA)).status, 201);
    // One key is registered and the limit is 1, so a second key without a previous_key is one too
    // many.
    Http reply = form("POST", "/v4/api/keys", creds + "&previous_key=&new_key=" + enc(kKeyB));
    QCOMPARE(reply.status, 409);
    QCOMPARE(reply.json().value("error").toObject().value("code").toInt(), 10004);
    // Giving the old key as previous_key frees its place, so the rotation passes at the limit. It
    // is the second registration that counts; the refused one before it does not.
    QCOMPARE(
        form("POST", "/v4/api/keys", creds + "&previous_key=" + enc(kKeyA) + "&new_key=" + enc(kKeyB)).status,
        201);
    // The third registration within the window is over the rate limit of two.
    QCOMPARE(
        form("POST", "/v4/api/keys", creds + "&previous_key=" + enc(kKeyB) + "&new_key=" + enc(kKeyA)).status,
        423);
    // Has no "times" and would fail all later logins, so the successful login after the reset
    // shows that the override was cleared.
    QCOMPARE(request("PUT", "/control/endpoints/login", R"({"status":500})").status, 200);

    QCOMPARE(request("POST", "/control/reset").status, 200);
    const QJsonObject state = account(kTester);
    // The values from before the PUT are back, in place of 1 and 2.
    QCOMPARE(state.value("key_limit").toInt(), 5);
    QCOMPARE(state.value("key_rate_limit").toInt(), -1);
    QVERIFY(state.value("keys").toArray().isEmpty());
    QVERIFY(request("GET", "/control").json().value("overrides").toObject().isEmpty());
    QVERIFY(request("GET", "/control/requests").json().value("requests").toArray().isEmpty());
    QCOMPARE(form("POST", "/v2/api/client/", creds).status, 200);
    // The reset restores the accounts' initial state and does not simply delete keys: this account
    // starts with two.
    QCOMPARE(account("qarn-keylimit").value("keys").toArray().size(), 2);
}

// The control interface refuses what it does not understand, so a mistake in a test's own setup
// shows at once instead of leaving an override without effect.
void TestProviderEmulator::controlRefusesUnknownSettings()
{
    QCOMPARE(request("PUT", "/control/endpoints/no-such", R"({"status":500})").status, 404);
    // The misspelt member is intended: an unknown name must be an error and not be ignored.
    QCOMPARE(request("PUT", "/control/endpoints/login", R"({"stauts":500})").status, 400);
    QCOMPARE(request("PUT", "/control/endpoints/login", R"({"status":5000})").status, 400);
    QCOMPARE(request("PUT", "/control/endpoints/login", "not json").status, 400);
    // Headers that would break the answer's framing or add lines of their own.
    for (const char* headers : {R"(["Location"])", R"({"Content-Length":"5"})", R"({"X-A":"a\r\nX-B: b"})",
                                R"({"Bad Name":"x"})", R"({"X-A":1})"}) {
        // The five values are a list instead of an object, a header that belongs to the emulator,
        // a line break inside a value, a blank in a name and a value that is no string. The raw
        // strings pass \r\n on as JSON escapes, which become a real line break when the emulator
        // parses them.
        QCOMPARE(
            request("PUT", "/control/endpoints/login", QByteArray(R"({"headers":)") + headers + "}").status,
            400);
    }
    QCOMPARE(request("PUT", "/control/accounts/nobody", R"({"key_limit":1})").status, 404);
    // The limit must be a JSON number; the text "1" is not converted.
    QCOMPARE(request("PUT", "/control/accounts/" + kTester, R"({"key_limit":"1"})").status, 400);
    // None of the refused requests may have left an override behind, not even a part of one.
    QVERIFY(request("GET", "/control").json().value("overrides").toObject().isEmpty());
}

void TestProviderEmulator::idleTimeoutAndPortClash()
{
    QProcess clash;
    // The port is held by the shared emulator, so a second one must give up by itself with exit
    // code 1 instead of waiting or taking another port.
    clash.start(m_program, {"--port", QString::number(m_port)});
    QVERIFY(clash.waitForFinished(10000));
    QCOMPARE(clash.exitCode(), 1);

    QProcess idle;
    quint16 port = 0;
    // Nothing is sent to this emulator, so its idle time of one second runs out and it should end
    // by itself well within the wait.
    QVERIFY(startEmulator(idle, m_program, {"--port", "0", "--idle-timeout", "1"}, port));
    QVERIFY(port != m_port);
    // The result is kept so that a process still running is killed first; a failing QVERIFY leaves
    // the function at once.
    const bool ended = idle.waitForFinished(10000);
    if (!ended) {
        idle.kill();
        idle.waitForFinished(5000);
    }
    QVERIFY(ended);
    // Ending for lack of requests is a normal end, unlike the port clash above.
    QCOMPARE(idle.exitCode(), 0);
}

// Creates a QCoreApplication for the processes and timed waits without needing a display.
QTEST_GUILESS_MAIN(TestProviderEmulator)
#include "test_provideremulator.moc"
