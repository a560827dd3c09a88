// The web API client against the provider emulator over real TLS: the bytes it sends, the
// signals its answers give, time-outs, and the fall-back when the provider is gone.
#include "api/networkapi.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qarnet;

namespace {

// Holds a space, a plus, a percent sign, an ampersand, an equals sign, a slash and a letter
// outside ASCII. Each of them is changed or misread in a form body unless it is percent-encoded,
// so the expected bodies below show at once which one went wrong.
const QString kPassword = QStringLiteral("open sesame+1%&a=b/\u00f6");
// Ends in an equals sign, which must arrive as %3D in a form body.
const QString kKey = QStringLiteral("xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=");

// Every message the client writes while one of these is alive; the client log gets the same ones.
class LogCapture
{
public:
    // Clears the lines of any earlier capture, since the list is shared by all instances. Only one
    // capture may therefore be alive at a time.
    LogCapture()
    {
        s_lines.clear();
        m_previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Puts the earlier handler back, so a capture has to end before the next one begins for the
    // handlers to be restored in the right order.
    ~LogCapture() { qInstallMessageHandler(m_previous); }
    const QStringList& lines() const { return s_lines; }
    QStringList matching(const QString& part) const { return s_lines.filter(part); }

private:
    // Qt takes a plain function pointer as message handler, so this must be static and can only
    // write to static storage. It does not pass messages on to the previous handler: they are kept
    // here and not printed while the capture lives.
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        s_lines.append(message);
    }
    static inline QStringList s_lines;
    QtMessageHandler m_previous;
};

} // namespace

// The tests share one emulator process. A test sets up an answer through the control interface,
// calls the client, waits for the signal on a spy and then reads back what the emulator recorded.
// The order of the slots matters: initTestCase must come before any control call, and
// withTheProviderGone must come after every test that needs the shared emulator.
class TestNetworkApi : public QObject
{
    Q_OBJECT

private:
    QProcess m_emulator;
    // Zero until initTestCase has started the emulator. Every address built by config() and
    // control() depends on it.
    quint16 m_port = 0;
    // Separate from the network manager of the client under test, so control traffic does not pass
    // through the client's own signals and log lines.
    QNetworkAccessManager m_control;

    // Built anew for each test, so a test can change a copy without affecting the others. The
    // delays are cut to milliseconds to keep retries and checks quick, while the API time-out is
    // long enough for ordinary answers and can be changed by the caller.
    NetworkApiConfig config(int apiTimeoutMs = 5000) const
    {
        NetworkApiConfig c;
        c.webHost = QStringLiteral("https://localhost:%1").arg(m_port);
        // The IPv6 check uses the literal loopback address, so it cannot go over IPv4 as a request
        // to the name localhost could.
        c.ipv6CheckHost = QStringLiteral("https://[::1]:%1").arg(m_port);
        c.statusHost = QStringLiteral("localhost");
        c.extraCaFile = QString::fromLocal8Bit(qgetenv("QARN_BUILD_DIR")) + QStringLiteral("/pki/ca.crt");
        c.checkDelayMs = 10;
        c.apiTimeoutMs = apiTimeoutMs;
        c.addressCheckTimeoutMs = 2000;
        c.addressCheckRetryMs = 20;
        return c;
    }

    // The control interface of the test's emulator, or of another one on `port`.
    QByteArray control(const QByteArray& verb, const QString& path, const QJsonObject& body = {},
                       quint16 port = 0)
    {
        // A port of 0 means the shared emulator, which is why the argument can be left out in
        // nearly all calls.
        QNetworkRequest request(
            QUrl(QStringLiteral("https://localhost:%1/control%2").arg(port ? port : m_port).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        QNetworkReply* reply = m_control.sendCustomRequest(request, verb, QJsonDocument(body).toJson());
        QEventLoop loop;
        connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        // The reply is deleted only once control is back in an event loop, so it can still be read
        // on the next line.
        reply->deleteLater();
        return reply->readAll();
    }

    // A reply that is not the expected JSON turns into an empty object and then an empty array. A
    // control failure therefore looks the same as no recorded requests.
    QJsonArray requests(const QString& endpoint, quint16 port = 0)
    {
        return QJsonDocument::fromJson(control("GET", "/requests?endpoint=" + endpoint, {}, port))
            .object()
            .value("requests")
            .toArray();
    }

    // Returns an empty object when nothing has been recorded, because last() must not be called on
    // an empty array. The settings test uses this to poll until a request has arrived.
    QJsonObject lastRequest(const QString& endpoint)
    {
        const QJsonArray all = requests(endpoint);
        return all.isEmpty() ? QJsonObject() : all.last().toObject();
    }

    // The body travels as base64 inside the JSON, so it can be compared byte for byte without
    // passing through a text conversion.
    static QByteArray bodyOf(const QJsonObject& recorded)
    {
        return QByteArray::fromBase64(recorded.value("body_base64").toString().toLatin1());
    }

    // Accepts headers either as an object or as a list of name and value pairs. Names are compared
    // without regard to case, as HTTP requires. A missing header and an empty one both give an
    // empty string, so a test for absence cannot tell them apart.
    static QString header(const QJsonObject& recorded, const QString& name)
    {
        const QJsonValue headers = recorded.value("headers");
        if (headers.isObject()) {
            const QJsonObject o = headers.toObject();
            for (auto it = o.begin(); it != o.end(); ++it) {
                if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
                    return it.value().toString();
                }
            }
        }
        // When the headers were an object, toArray() gives an empty array and this loop does
        // nothing.
        for (const QJsonValue& pair : headers.toArray()) {
            const QJsonArray kv = pair.toArray();
            if (kv.at(0).toString().compare(name, Qt::CaseInsensitive) == 0) {
                return kv.at(1).toString();
            }
        }
        return QString();
    }

    // Starts the emulator on a free port with more options; the port is 0 when it did not come up.
    static quint16 startEmulator(QProcess& emulator, const QStringList& options)
    {
        // The program is found below the build directory named by QARN_BUILD_DIR, the same
        // variable that locates the CA file in config().
        emulator.setProgram(QString::fromLocal8Bit(qgetenv("QARN_BUILD_DIR")) +
                            QStringLiteral("/tools/provider-emulator/provider-emulator"));
        // Port 0 lets the system pick a free port, so several emulators can run side by side. The
        // chosen number has to be read from the program's output.
        emulator.setArguments(QStringList{"--port", "0", "--idle-timeout", "300"} + options);
        // Errors go straight to the test's own error output, while standard output stays readable
        // here for the port line.
        emulator.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        emulator.start();
        if (!emulator.waitForStarted(5000)) {
            return 0;
        }
        const QRegularExpression portLine(QStringLiteral("port (\\d+)"));
        QByteArray out;
        // Collects output until a whole line is there, because the number could be split between
        // two reads. At most 50 waits of 200 ms make about ten seconds, and the loop ends early if
        // the process stops.
        for (int i = 0; i < 50 && !out.contains('\n') && emulator.state() == QProcess::Running; ++i) {
            emulator.waitForReadyRead(200);
            out += emulator.readAllStandardOutput();
        }
        const auto match = portLine.match(QString::fromUtf8(out));
        return match.hasMatch() ? static_cast<quint16>(match.captured(1).toUInt()) : 0;
    }

private slots:
    void initTestCase()
    {
        // Must come first, as the configuration built below already uses the port.
        m_port = startEmulator(m_emulator, {});
        QVERIFY2(m_port != 0, qPrintable(m_emulator.program()));

        // The client's own configuration trusts the CA, for the whole process: nothing else here does.
        NetworkApi trusting(config());
    }

    void cleanupTestCase()
    {
        // Killing does nothing if withTheProviderGone has already stopped the process.
        m_emulator.kill();
        m_emulator.waitForFinished(3000);
    }

    // Runs before every test and every data row, so the request counts checked below start from
    // none. It also runs after the emulator is gone, where the call just ends with a connection
    // error.
    void init() { control("POST", "/reset"); }

    // What each request puts on the wire, byte for byte.
    void requestsOnTheWire_data()
    {
        QTest::addColumn<QString>("call");
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");

        // A space becomes %20 and not a plus, and the letter outside ASCII becomes its two UTF-8
        // bytes, %C3%B6.
        QTest::newRow("login")
            << "login"
            << "login"
            << "POST"
            << "/v2/api/client/"
            << QByteArray("username=qarn-encoding&password=open%20sesame%2B1%25%26a%3Db%2F%C3%B6");
        // The plus in the user name is encoded, since a form reader would take it for a space,
        // while the at sign stays as it is.
        QTest::newRow("login with a plus in the user name")
            << "login-plus"
            << "login"
            << "POST"
            << "/v2/api/client/" << QByteArray("username=plus%2Buser@qarn.test&password=plus-pass");
        // The input holds "%41", which is an encoded A. The percent sign itself is encoded to give
        // "%2541", so the provider gets back the name as typed and not "perAcent".
        QTest::newRow("login with a percent escape in the user name, as written")
            << "login-percent"
            << "login"
            << "POST"
            << "/v2/api/client/" << QByteArray("username=per%2541cent&password=percent-pass");
        // The setting's name is sent as data[ipv6_enabled] with its brackets encoded, and false is
        // sent as 0.
        QTest::newRow("ipv6 setting off")
            << "ipv6"
            << "settings"
            << "PUT"
            << "/v2/api/client/user"
            << QByteArray("username=qarn-encoding&password=open%20sesame%2B1%25%26a%3Db%2F%C3%B6"
                          "&data%5Bipv6_enabled%5D=0");
        QTest::newRow("feedback keeps a plus in the e-mail address")
            << "feedback"
            << "feedback"
            << "POST"
            << "/v3/api/client/vote"
            << QByteArray("username=qarn-encoding&email=a%2Bb@example.com&vote=1&message=fine%20%2B%20fast");
        // Both escapes keep their text: "%41" becomes "%2541" and "%2B" becomes "%252B". The false
        // vote is sent as 0.
        QTest::newRow("feedback keeps a percent escape in the e-mail address as written")
            << "feedback-percent"
            << "feedback"
            << "POST"
            << "/v3/api/client/vote"
            << QByteArray("username=qarn-encoding&email=x%2541y%252B@example.com&vote=0&message=slow");
        // The previous key is empty, but its field is still sent, with nothing after the equals
        // sign.
        QTest::newRow("key set")
            << "keyset"
            << "key-set"
            << "POST"
            << "/v4/api/keys"
            << QByteArray("username=qarn-encoding&password=open%20sesame%2B1%25%26a%3Db%2F%C3%B6"
                          "&previous_key=&new_key=xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg%3D");
        // Shares its path with setting a key. Only the method and the field name differ, and the
        // DELETE carries a form body.
        QTest::newRow("key remove")
            << "keyremove"
            << "key-remove"
            << "DELETE"
            << "/v4/api/keys"
            << QByteArray("username=qarn-encoding&password=open%20sesame%2B1%25%26a%3Db%2F%C3%B6"
                          "&key=xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg%3D");
        // An empty expected body also switches off the Content-Type check in the test, since there
        // is no content to describe.
        QTest::newRow("server list") << "serverlist"
                                     << "serverlist"
                                     << "GET"
                                     << "/v2/api/client/entry" << QByteArray();
        QTest::newRow("ipv4 check") << "ipv4"
                                    << "ipv4"
                                    << "GET"
                                    << "/v2/api/client/ptr" << QByteArray();
    }

    void requestsOnTheWire()
    {
        QFETCH(QString, call);
        QFETCH(QString, endpoint);
        QFETCH(QString, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);

        NetworkApi api(config());
        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        // The signal is overloaded, so its address is ambiguous until the parameter types are
        // named.
        QSignalSpy ipv6(&api, qOverload<bool, int>(&NetworkApi::requestSetIPv6Finished));
        QSignalSpy feedback(&api, &NetworkApi::requestConnectionFeedbackFinished);
        QSignalSpy key(&api, &NetworkApi::requestWireguardKeyAddFinished);
        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        QSignalSpy ipv4(&api, &NetworkApi::requestIpv4AddressFinished);
        // Points to the spy for the signal that belongs to the chosen call, so the waiting and
        // checking below are the same for every row.
        QSignalSpy* answer = nullptr;
        if (call == "login") {
            api.requestUserCredentials("qarn-encoding", kPassword);
            answer = &login;
        } else if (call == "login-plus") {
            api.requestUserCredentials("plus+user@qarn.test", "plus-pass");
            answer = &login;
        } else if (call == "login-percent") {
            api.requestUserCredentials("per%41cent", "percent-pass");
            answer = &login;
        } else if (call == "feedback-percent") {
            api.requestConnectionFeedback("qarn-encoding", "x%41y%2B@example.com", false, "slow");
            answer = &feedback;
        } else if (call == "ipv6") {
            api.requestSetIPv6("qarn-encoding", kPassword, false);
            answer = &ipv6;
        } else if (call == "feedback") {
            api.requestConnectionFeedback("qarn-encoding", "a+b@example.com", true, "fine + fast");
            answer = &feedback;
        } else if (call == "keyset") {
            api.requestWireguardKeySet("qarn-encoding", kPassword, QString(), kKey);
            answer = &key;
        } else if (call == "keyremove") {
            // Removing a key is answered through the same signal as adding one.
            api.requestWireguardKeyRemove("qarn-encoding", kPassword, kKey);
            answer = &key;
        } else if (call == "serverlist") {
            api.requestAllDataCenterServers();
            answer = &list;
        } else {
            // The last branch takes every name not matched above, so a new row with a misspelt
            // call would send an IPv4 check. The endpoint comparison would then fail.
            api.requestIpv4Address();
            answer = &ipv4;
        }
        // The answer arrives through the event loop, so the wait starts before it can be
        // delivered.
        QVERIFY(answer->wait(10000));

        const QJsonObject recorded = lastRequest(endpoint);
        QCOMPARE(recorded.value("method").toString(), method);
        QCOMPARE(recorded.value("path").toString(), path);
        QCOMPARE(bodyOf(recorded), body);
        // Its absence means the emulator recorded no form error for this body.
        QVERIFY(!recorded.contains("form_error"));
        QCOMPARE(header(recorded, "Accept"), QStringLiteral("application/json"));
        // Only the end is compared, because the part before the bracket is not fixed by this test.
        QVERIFY(header(recorded, "Qarn-Software").endsWith(QStringLiteral(") 2.5.0.5568")));
        QVERIFY(!header(recorded, "Qarn-App-Platform").isEmpty());
        QVERIFY(!header(recorded, "Qarn-App-Locale").isEmpty());
        if (!body.isEmpty()) {
            QCOMPARE(header(recorded, "Content-Type"), QStringLiteral("application/x-www-form-urlencoded"));
        }
        if (call != "keyremove") { // the key was never registered: only the bytes matter here
            QVERIFY2(answer->first().first().toBool(), qPrintable(call));
        }
    }

    // A redirect is followed on its own origin only, and the reply is still known by its request:
    // answered through the request's signal and kept out of the log like the direct reply.
    void redirects_data()
    {
        // The rows pair each kind of request with a target on the same port or on another one. A
        // different port on the same host is already a different origin.
        QTest::addColumn<QString>("endpoint");
        QTest::addColumn<bool>("sameOrigin");
        QTest::newRow("login, same origin") << "login" << true;
        QTest::newRow("login, another port") << "login" << false;
        QTest::newRow("server list, same origin") << "serverlist" << true;
        QTest::newRow("server list, another port") << "serverlist" << false;
        QTest::newRow("setting, same origin") << "settings" << true;
    }

    void redirects()
    {
        QFETCH(QString, endpoint);
        QFETCH(bool, sameOrigin);

        QProcess other;
        // Started for every row, even when the redirect stays at home, so that the test body has a
        // single path.
        const quint16 otherPort = startEmulator(other, {});
        // A failing check returns from the function at once, so the guard is set up before the
        // first one to make sure the second emulator is stopped.
        auto stop = qScopeGuard([&other] {
            other.kill();
            other.waitForFinished(3000);
        });
        QVERIFY(otherPort != 0);

        const bool login = endpoint == "login";
        const QString path = login                    ? "/v2/api/client/"
                             : endpoint == "settings" ? "/v2/api/client/user"
                                                      : "/v2/api/client/entry";
        // The query marks the redirected request, so it can be told from the first one, which has
        // the same path.
        const QString target =
            QStringLiteral("https://localhost:%1%2?moved=1").arg(sameOrigin ? m_port : otherPort).arg(path);
        // The redirect is given only once. Otherwise the followed request would get the same
        // answer again and never reach the real reply.
        control("PUT", "/endpoints/" + endpoint,
                {{"status", 307}, {"headers", QJsonObject{{"Location", target}}}, {"times", 1}});

        NetworkApi api(config());
        QSignalSpy loginDone(&api, &NetworkApi::requestUserCredentialsFinished);
        QSignalSpy listDone(&api, &NetworkApi::requestAllDataCenterServersFinished);
        QSignalSpy settingDone(&api, qOverload<bool, int>(&NetworkApi::requestSetIPv6Finished));
        QSignalSpy& done = login ? loginDone : endpoint == "settings" ? settingDone : listDone;
        // Started before the request, so every line caused by it is seen.
        LogCapture log;
        if (login) {
            api.requestUserCredentials("qarn-encoding", kPassword);
        } else if (endpoint == "settings") {
            api.requestSetIPv6("qarn-encoding", kPassword, true);
        } else {
            api.requestAllDataCenterServers();
        }
        QVERIFY(done.wait(10000));
        // A followed redirect consists of two exchanges but must still be reported to the caller
        // once.
        QCOMPARE(done.count(), 1);

        const QJsonArray here = requests(endpoint);
        if (sameOrigin) {
            QCOMPARE(done.first(), (QVariantList{true, 0}));
            QCOMPARE(here.size(), 2);
            // Two requests are recorded in order, so the last one is the one sent after the
            // redirect.
            QCOMPARE(here.last().toObject().value("query").toString(), QStringLiteral("moved=1"));
            QCOMPARE(bodyOf(here.last().toObject()), bodyOf(here.first().toObject())); // 307 keeps the body
            if (endpoint != "settings") { // a setting's reply is logged, its body holds no account data
                QVERIFY2(log.matching("{NetworkApi}").isEmpty(), qPrintable(log.lines().join('\n')));
            }
        } else {
            QCOMPARE(done.first(), (QVariantList{false, int(QNetworkReply::InsecureRedirectError)}));
            QCOMPARE(here.size(), 1);
            // Nothing at all was sent to the other port, so the account data in the login body did
            // not leave the first origin.
            QCOMPARE(requests(QString(), otherPort).size(), 0);
        }
        // Holds in both branches: neither the account's e-mail address nor the server catalogue
        // may appear in the log.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains("encoding@qarn.test") && !line.contains("datacenters"), qPrintable(line));
        }
    }

    void supportMessageCarriesAFewMegabytes()
    {
        // A longer time-out than usual, since the upload of several megabytes could be cut off by
        // the normal five seconds on a slow machine.
        NetworkApi api(config(20000));
        QSignalSpy done(&api, &NetworkApi::requestSupportMessageFinished);
        // Five mebibytes are 5242880 bytes. In base64 they grow to 6990508 characters, with one
        // equals sign of padding at the end.
        QByteArray zip(5 * 1024 * 1024, '\0');
        for (int i = 0; i < zip.size(); ++i) {
            // Since 131 is odd, every run of 256 bytes holds each byte value once. The product
            // stays below the limit of int for this size.
            zip[i] = static_cast<char>((i * 131) & 0xff);
        }
        const QString archive = QString::fromLatin1(zip.toBase64());
        // Gives the name in the form settings[killswitch], which shows up with encoded brackets in
        // the body.
        const QString settingsKey = NetworkApi::subSectionArg("settings", "killswitch");
        api.requestSupportMessage("qarn-encoding", "tester@qarn.test", "It drops",
                                  {{"archive", archive}, {settingsKey, "true"}, {"z", "True"}});
        QVERIFY(done.wait(20000));
        QCOMPARE(done.first().at(0).toBool(), true);

        const QJsonObject recorded = lastRequest("support");
        const QByteArray body = bodyOf(recorded);
        const QByteArray expectedStart =
            "username=qarn-encoding&email=tester@qarn.test&message=It%20drops&archive=";
        QVERIFY(body.startsWith(expectedStart));
        // Only the exact lower-case "true" is turned into 1, while "True" is sent as it stands.
        QVERIFY(body.endsWith("&settings%5Bkillswitch%5D=1&z=True"));
        QVERIFY(!recorded.contains("form_error"));
        QVERIFY(header(recorded, "Qarn-App-Locale").isEmpty()); // only Qarn-Software and Accept
        QVERIFY(header(recorded, "Qarn-App-Platform").isEmpty());
        QVERIFY(!header(recorded, "Qarn-Software").isEmpty());
    }

    void failuresReachTheirSignals()
    {
        NetworkApi api(config());
        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        QSignalSpy key(&api, &NetworkApi::requestWireguardKeyAddFinished);

        api.requestUserCredentials("nobody", "x");
        QVERIFY(login.wait(10000));
        // The name is unknown, and the failure carries -1 instead of a network error code.
        QCOMPARE(login.takeFirst(), (QVariantList{false, -1}));

        api.requestUserCredentials("qarn-encoding", "wrong");
        QVERIFY(login.wait(10000));
        const QVariantList wrong = login.takeFirst();
        QCOMPARE(wrong.at(0).toBool(), false);
        QCOMPARE(wrong.at(1).toInt(), int(QNetworkReply::AuthenticationRequiredError));
        QVERIFY(api.apiIsAvailable()); // 401 is below 500

        // An expired subscription: an error status without a code of its own.
        api.requestUserCredentials("qarn-expired", "expired-pass");
        QVERIFY(login.wait(10000));
        // The network library has no specific error for this status, so the general one for
        // content errors comes through. A failed login must not leave valid account data behind.
        QCOMPARE(login.takeFirst(), (QVariantList{false, int(QNetworkReply::UnknownContentError)}));
        QVERIFY(!api.userInfo().valid());

        api.requestWireguardKeySet("qarn-ratelimited", "ratelimit-pass", QString(), kKey);
        QVERIFY(key.wait(10000));
        // The signal has more arguments than these two. Only the success flag and the code are
        // compared, as the rest is not the point here.
        QCOMPARE(key.takeFirst().mid(0, 2), (QVariantList{false, 423}));

        api.requestWireguardKeySet("qarn-keylimit", "keylimit-pass", QString(), kKey);
        QVERIFY(key.wait(10000));
        QCOMPARE(key.takeFirst().mid(0, 2), (QVariantList{false, 10004}));

        // The password is empty, so the client answers before the call returns. The count is
        // checked directly, because waiting would look for a second signal that never comes.
        api.requestWireguardKeySet("qarn-encoding", QString(), QString(), kKey);
        QCOMPARE(key.count(), 1); // refused at once, nothing sent
        QCOMPARE(key.takeFirst().mid(0, 2), (QVariantList{false, 1}));

        control("PUT", "/endpoints/key-set", {{"status", 500}, {"body", ""}});
        api.requestWireguardKeySet("qarn-encoding", kPassword, QString(), kKey);
        QVERIFY(key.wait(10000));
        // A server error with an empty body gives the code 2, different from the 1 of a request
        // refused locally.
        QCOMPARE(key.takeFirst().mid(0, 2), (QVariantList{false, 2}));
        // Three key requests reached the provider: the refused one never went out.
        QCOMPARE(requests("key-set").size(), 3);

        // A status of 500 or more marks the API as unavailable, unlike the 401 above.
        control("PUT", "/endpoints/login", {{"status", 503}, {"body", "{}"}});
        api.requestUserCredentials("qarn-encoding", kPassword);
        QVERIFY(login.wait(10000));
        QCOMPARE(login.takeFirst().at(0).toBool(), false);
        QVERIFY(!api.apiIsAvailable());

        QSignalSpy support(&api, &NetworkApi::requestSupportMessageFinished);
        // Success depends on the reply's content too: a status of 200 with an empty body is still
        // reported as a failure.
        control("PUT", "/endpoints/support", {{"status", 200}, {"body", ""}});
        api.requestSupportMessage("qarn-encoding", "e@x", "m", {});
        QVERIFY(support.wait(10000));
        QCOMPARE(support.takeFirst().at(0).toBool(), false);
    }

    void keyRegistrationAndAccount()
    {
        NetworkApi api(config());
        QSignalSpy key(&api, &NetworkApi::requestWireguardKeyAddFinished);
        // The key is registered before the login, because the account data checked below comes
        // from the login reply and must already include it.
        api.requestWireguardKeySet("qarn-encoding", kPassword, QString(), kKey);
        QVERIFY(key.wait(10000));
        const QVariantList added = key.takeFirst();
        QCOMPARE(added.at(0).toBool(), true);
        QCOMPARE(added.at(2).toString(), kKey);
        // The fourth argument is only checked for being present, as its value is up to the
        // provider.
        QVERIFY(!added.at(3).toString().isEmpty());

        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        api.requestUserCredentials("qarn-encoding", kPassword);
        QVERIFY(login.wait(10000));
        QCOMPARE(login.takeFirst(), (QVariantList{true, 0}));
        QVERIFY(api.userInfo().valid());
        QVERIFY(api.userInfo().wireguardKeys().contains(kKey));
        QVERIFY(api.apiIsAvailable());
    }

    void settingsRepliesEachStoreTheirOwnValue()
    {
        NetworkApi api(config());
        QSignalSpy done(&api, qOverload<bool, int>(&NetworkApi::requestSetCompressionFinished));
        // Long enough for the second request to be answered first on a busy machine.
        control("PUT", "/endpoints/settings", {{"delay_ms", 2000}, {"times", 1}});
        api.requestSetCompression("qarn-encoding", kPassword, true); // slow
        // Waits until the first request has been recorded, so that it and not the second one uses
        // up the single delayed answer.
        QTRY_VERIFY_WITH_TIMEOUT(!lastRequest("settings").isEmpty(), 5000);
        api.requestSetCompression("qarn-encoding", kPassword, false); // answered first
        QTRY_COMPARE_WITH_TIMEOUT(done.count(), 2, 10000);
        QCOMPARE(done.at(0), (QVariantList{true, 0}));
        QCOMPARE(done.at(1), (QVariantList{true, 0}));
        // The quick reply stores false and the slow one then stores true. A client that kept only
        // the latest requested value would end with false here.
        QCOMPARE(api.userInfo().compression(), true); // the last reply to arrive was the first request
    }

    void addressChecks()
    {
        NetworkApi api(config());
        QSignalSpy ipv6(&api, &NetworkApi::requestIpv6AddressFinished);
        api.requestIpv6Address();
        QVERIFY(ipv6.wait(10000));
        QCOMPARE(ipv6.first().at(0).toBool(), true);
        QCOMPARE(ipv6.first().at(1).toString(), QStringLiteral("::1"));

        // An answer without an address is retried until the tenth try, then reported once.
        QSignalSpy ipv4(&api, &NetworkApi::requestIpv4AddressFinished);
        // The reply claims success but holds no address, so it is the missing address alone that
        // causes the retries.
        control("PUT", "/endpoints/ipv4", {{"status", 200}, {"body", R"({"success": true})"}});
        api.requestIpv4Address();
        QVERIFY(ipv4.wait(15000));
        QCOMPARE(ipv4.count(), 1);
        QCOMPARE(ipv4.first().at(0).toBool(), false);
        // Ten requests for one signal: the first try and nine retries, 20 ms apart.
        QCOMPARE(requests("ipv4").size(), 10);

        // A new check counts its tries from one again.
        api.requestIpv4Address();
        QVERIFY(ipv4.wait(15000));
        QCOMPARE(ipv4.count(), 2);
        // Ten more on top of the first ten. A counter left at its limit would have given up
        // sooner.
        QCOMPARE(requests("ipv4").size(), 20);
    }

    // Both families share one retry slot: the first time it runs, it runs both pending retries.
    void pendingRetriesShareTheSlot()
    {
        NetworkApiConfig c = config();
        c.addressCheckRetryMs = 60000; // only the direct call below can run them in time
        NetworkApi api(c);
        QSignalSpy ipv4(&api, &NetworkApi::requestIpv4AddressFinished);
        QSignalSpy ipv6(&api, &NetworkApi::requestIpv6AddressFinished);
        api.scheduleIpv4CheckRestart();
        api.scheduleIpv6CheckRestart();
        // Calls the slot by name and runs it at once in this thread. The result is false if no
        // such slot exists, so a renamed slot fails the test here.
        QVERIFY(QMetaObject::invokeMethod(&api, "timeoutEvent"));
        // The two replies can arrive in either order, so both counts are polled together instead
        // of waiting for one signal after the other.
        QTRY_VERIFY_WITH_TIMEOUT(ipv4.count() == 1 && ipv6.count() == 1, 10000);
        QCOMPARE(ipv4.first().at(1).toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(ipv6.first().at(1).toString(), QStringLiteral("::1"));
    }

    // The lookup waits for the check delay and asks for the status host until the API has
    // answered, then for a name of the checker's own choice.
    void internetCheck()
    {
        QStringList looked;
        QElapsedTimer sinceRequest;
        qint64 waited = -1;
        NetworkApiConfig c = config();
        c.checkDelayMs = 300;
        c.statusHost = QStringLiteral("status.qarn.test");
        // Replaces the real host lookup. It records the name and the time since the request, and
        // succeeds only on the first call. The captured variables are declared before the client,
        // so they outlive it.
        c.hostLookup = [&](const QString& name) {
            looked.append(name);
            waited = sinceRequest.elapsed();
            return looked.size() == 1;
        };
        NetworkApi api(c);
        QSignalSpy done(&api, &NetworkApi::requestCheckInternetConnectionFinished);

        // The clock starts before the request, so the measured time cannot be shorter than the
        // client's own delay.
        sinceRequest.start();
        api.requestCheckInternetConnection();
        // The call must return without having looked anything up, as the lookup belongs to the
        // delayed step.
        QVERIFY(looked.isEmpty());
        QVERIFY(done.wait(5000));
        QCOMPARE(looked, QStringList{"status.qarn.test"});
        QVERIFY2(waited >= 300, qPrintable(QString::number(waited)));
        QCOMPARE(done.takeFirst(), (QVariantList{true, false}));

        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        // A good server list marks the API as available, which is what changes the name asked for
        // in the second check.
        api.requestAllDataCenterServers();
        QVERIFY(list.wait(10000));
        QVERIFY(api.apiIsAvailable());
        api.requestCheckInternetConnection();
        QVERIFY(done.wait(5000));
        QCOMPARE(looked.last(), QString());
        QCOMPARE(done.takeFirst(), (QVariantList{false, false}));
    }

    // A failed server list is reported without touching the catalogue or the API's state.
    void failedServerListKeepsTheCatalogue()
    {
        NetworkApi api(config());
        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        api.requestAllDataCenterServers();
        QVERIFY(list.wait(10000));
        // A copy taken before the failure, compared as a whole with the catalogue after it.
        const DataCenterList before = api.dataCenterList();
        QVERIFY(!before.isEmpty());

        // The body says success while the status says 503. The status must win, or the client
        // would treat the reply as a new list.
        control("PUT", "/endpoints/serverlist", {{"status", 503}, {"body", R"({"success": true})"}});
        api.requestAllDataCenterServers();
        QVERIFY(list.wait(10000));
        QCOMPARE(list.last(), (QVariantList{false, int(QNetworkReply::ServiceUnavailableError)}));
        QVERIFY(api.dataCenterList() == before);
        QVERIFY(api.apiIsAvailable()); // kept from the good reply, though 503 would say otherwise
    }

    // A reply body is logged whole up to 100 bytes, else cut there and marked.
    void replyLogCutsLongBodies()
    {
        NetworkApi api(config());
        QSignalSpy feedback(&api, &NetworkApi::requestConnectionFeedbackFinished);
        // The text around the filler is 28 bytes before and 2 bytes after it, so 70 letters make
        // exactly 100, the longest body logged whole.
        const QByteArray exact = "{\"success\":false,\"message\":\"" + QByteArray(100 - 30, 'x') + "\"}";
        // The first 99 bytes without the closing brace plus 51 letters make 150. The logged part
        // then ends in a single y, followed by the three dots.
        const QByteArray longer = exact.left(99) + QByteArray(51, 'y');
        QCOMPARE(exact.size(), 100);
        QCOMPARE(longer.size(), 150);
        for (const QByteArray& body : {exact, longer}) {
            // A new capture for each body, so the lines of the first one do not count for the
            // second.
            LogCapture log;
            control("PUT", "/endpoints/feedback", {{"status", 200}, {"body", QString::fromLatin1(body)}});
            api.requestConnectionFeedback("qarn-encoding", "e@x", true, "m");
            QVERIFY(feedback.wait(10000));
            const QStringList lines = log.matching("{NetworkApi}");
            QCOMPARE(lines.size(), 1);
            // The body is logged as a message of its own right after the line with the tag. Its
            // place is therefore looked up in the full list, not in the filtered one.
            const int at = log.lines().indexOf(lines.first());
            QCOMPARE(log.lines().value(at + 1), body.size() <= 100
                                                    ? QString::fromLatin1(body)
                                                    : QString::fromLatin1(body.left(100)) + "...");
        }
    }

    void delayedReplyIsCutOff()
    {
        // The time-out of 300 ms is far below the 3000 ms delay, so the client gives up first and
        // the wait does not last until the emulator answers.
        NetworkApi api(config(300));
        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        control("PUT", "/endpoints/serverlist", {{"delay_ms", 3000}});
        api.requestAllDataCenterServers();
        QVERIFY(list.wait(10000));
        QCOMPARE(list.first(), (QVariantList{false, int(QNetworkReply::OperationCanceledError)}));

        // A settings reply is read by its own slot: a cancelled one has no body to read.
        LogCapture log;
        QSignalSpy settings(&api, qOverload<bool, int>(&NetworkApi::requestSetCompressionFinished));
        control("PUT", "/endpoints/settings", {{"delay_ms", 3000}});
        api.requestSetCompression("qarn-encoding", kPassword, true);
        QVERIFY(settings.wait(10000));
        QCOMPARE(settings.first(), (QVariantList{false, int(QNetworkReply::OperationCanceledError)}));
        // Compares the whole list, so the message must appear once and with exactly this address.
        QCOMPARE(log.matching("cancelled by timer"),
                 QStringList{QStringLiteral("ReplyTimeout: Reply 'https://localhost:%1/v2/api/client/user', "
                                            "cancelled by timer")
                                 .arg(m_port)});
        // Reading from a closed device makes Qt write a warning with these words, so their absence
        // shows that the slot left the cancelled reply unread.
        QVERIFY2(log.matching("not open").isEmpty(), qPrintable(log.lines().join('\n')));
    }

    // Successful logins and server lists leave no line; no line ever holds the password.
    void replyLogKeepsSecretsOut()
    {
        NetworkApi api(config());
        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        QSignalSpy settings(&api, qOverload<bool, int>(&NetworkApi::requestSetIPv6Finished));
        QSignalSpy key(&api, &NetworkApi::requestWireguardKeyAddFinished);
        // One capture spans all the requests below, so the final loop covers the good and the
        // failed replies together.
        LogCapture log;

        api.requestUserCredentials("qarn-encoding", kPassword);
        QVERIFY(login.wait(10000));
        api.requestAllDataCenterServers();
        QVERIFY(list.wait(10000));
        QVERIFY2(log.matching("{NetworkApi}").isEmpty(), qPrintable(log.lines().join('\n')));

        // A failed login is logged, and its request held a password, which makes it the case most
        // likely to let one through.
        api.requestUserCredentials("qarn-encoding", kPassword + "x");
        QVERIFY(login.wait(10000));
        // Only the text up to the bracket is matched. 204 is the network library's code for a 401,
        // and the count of one rules out a second line.
        QCOMPARE(
            log.matching(QStringLiteral("{NetworkApi} Finished https://localhost:%1/v2/api/client/, error "
                                        "code: 204, HTTP code: 401 (")
                             .arg(m_port))
                .size(),
            1);
        api.requestSetIPv6("qarn-encoding", kPassword, true);
        QVERIFY(settings.wait(10000));
        api.requestWireguardKeySet("qarn-encoding", kPassword, QString(), kKey);
        QVERIFY(key.wait(10000));
        QCOMPARE(log.matching("Set Wireguard key :  \"" + kKey + "\"").size(), 1);

        const QString encodedPassword = QString::fromLatin1(QUrl::toPercentEncoding(kPassword));
        // The plain letters in the middle of the password are not changed by encoding, so the
        // first check also catches a partly encoded form.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("sesame")) && !line.contains(encodedPassword),
                     qPrintable(line));
        }
    }

    // Verification stays on: a server whose certificate the CA did not sign is refused.
    void refusesAnUntrustedServer()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString cert = dir.filePath("server.crt");
        const QString key = dir.filePath("server.key");
        QProcess openssl;
        // The certificate is self-signed but names both localhost and its address. The host name
        // therefore matches, and the missing signature by the CA is the only reason left to refuse
        // it.
        openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                  "-nodes", "-keyout", key, "-out", cert, "-days", "1", "-subj",
                                  "/CN=localhost", "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1"});
        QVERIFY(openssl.waitForFinished(20000));
        QCOMPARE(openssl.exitCode(), 0);

        QProcess stranger;
        const quint16 port = startEmulator(stranger, {"--cert", cert, "--key", key});
        // Set before the port is checked, so the process is also stopped when that check fails.
        auto stop = qScopeGuard([&stranger] {
            stranger.kill();
            stranger.waitForFinished(3000);
        });
        QVERIFY(port != 0);
        NetworkApiConfig c = config();
        // Only the web host is changed. The CA file stays the same, so the client still trusts the
        // usual emulator but not this one.
        c.webHost = QStringLiteral("https://localhost:%1").arg(port);
        NetworkApi api(c);
        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        api.requestUserCredentials("qarn-encoding", kPassword);
        QVERIFY(login.wait(10000));
        // The handshake fails, so no HTTP reply exists, and the API counts as unavailable as it
        // does after a server error.
        QCOMPARE(login.first(), (QVariantList{false, int(QNetworkReply::SslHandshakeFailedError)}));
        QVERIFY(!api.apiIsAvailable());
    }

    void withTheProviderGone()
    {
        // Last: stops the emulator.
        m_emulator.kill();
        // Waits for the process to end, so that the port is closed before the client tries it.
        m_emulator.waitForFinished(3000);

        NetworkApi api(config());
        QSignalSpy login(&api, &NetworkApi::requestUserCredentialsFinished);
        api.requestUserCredentials("qarn-encoding", kPassword);
        QVERIFY(login.wait(10000));
        const int code = login.first().at(1).toInt();
        QCOMPARE(login.first().at(0).toBool(), false);
        // A failed connection to a stopped provider still counts as a working network. Only the
        // provider is out of reach, unlike with UnknownNetworkError below.
        QVERIFY(NetworkApi::networkIsUp(code));
        QVERIFY(!api.apiIsAvailable());
        QVERIFY(!NetworkApi::networkIsUp(QNetworkReply::UnknownNetworkError));

        QSignalSpy list(&api, &NetworkApi::requestAllDataCenterServersFinished);
        QSignalSpy check(&api, &NetworkApi::requestCheckInternetConnectionFinished);
        // Reports success although nothing can be fetched, because it falls back to the built-in
        // catalogue. It then pings those centres to find out whether there is a connection.
        api.requestPingDataCentersInMaintenanceMode();
        QVERIFY(list.wait(5000));
        QCOMPARE(list.first(), (QVariantList{true, 0}));
        QVERIFY(api.dataCenterList().size() >= 3);
        // The built-in servers have no measured load and show 50.
        QCOMPARE(api.dataCenterList().first().serverList().first().load(), 50);
        QVERIFY(check.wait(30000));
        // The built-in centres outside "se" lie on loopback and answer: online, from the pings.
        QCOMPARE(check.first(), (QVariantList{true, true}));

        // The signal is emitted before the call returns, so the spy is read without waiting.
        api.loadPreinstalledUserCredentials();
        QCOMPARE(login.last(), (QVariantList{true, 0}));
        QVERIFY(api.userInfo().valid());
    }

    void localeHeader_data()
    {
        // Each row pairs a locale name with the header value expected for it. The names come with
        // and without territory, encoding and modifier, as systems write them in different ways.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("value");
        QTest::newRow("nb_NO") << "nb_NO"
                               << "no";
        // Norway decides the value here, even though the language is English. Compare en_US at the
        // end, which gives "en".
        QTest::newRow("en_NO, which the toolkit knows only as en_US") << "en_NO"
                                                                      << "no";
        QTest::newRow("en_NO as the system names it") << "en_NO.UTF-8"
                                                      << "no";
        // The language alone is enough when no territory is given.
        QTest::newRow("nb without a territory") << "nb"
                                                << "no";
        QTest::newRow("sv_SE") << "sv_SE.UTF-8"
                               << "sv";
        QTest::newRow("de_DE with a modifier") << "de_DE@euro"
                                               << "de";
        QTest::newRow("en_US") << "en_US"
                               << "en";
    }

    // Calls a static function with no client and no provider, so it still works after the emulator
    // has been stopped.
    void localeHeader()
    {
        QFETCH(QString, locale);
        QFETCH(QString, value);
        QCOMPARE(NetworkApi::localeHeaderValue(locale), value);
    }
};

// Runs on a core application, whose event loop is enough for the network, process and timer
// classes used here.
QTEST_GUILESS_MAIN(TestNetworkApi)
#include "test_networkapi.moc"
