// The provider emulator: routing, the web API endpoints, the request record and the control interface.
#include "provideremulator.h"

#include "formbody.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslServer>
#include <QStringDecoder>
#include <QUrlQuery>
#include <QtHttpServer/QHttpServerRequest>

#include <algorithm>
#include <cctype>

namespace Qarnet::Emulator {

namespace {

// Answers HTTPS requests on both loopback addresses in the provider's place, from accounts and a
// catalogue read from files. start() loads the data before it opens the sockets; handleRequest
// then sends control paths to control() and the rest through route(), record(), a possible
// override and dispatch(). Handlers answer through a Done callback instead of a return value,
// because a delay or a key hook can end long after handleRequest has returned. Accounts,
// overrides, request record and leak identifiers are shared by the handlers and the control
// interface, and reset() sets them back.
const QString kControlPrefix = QStringLiteral("/control");
// A hook that runs longer is killed, so the client gets a failure reply instead of waiting for as
// long as the hook hangs.
constexpr int kHookTimeoutMs = 10000;

QByteArray json(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// An override may set any status from 100 to 599. Those not listed get a filler phrase, which
// keeps the status line well formed.
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 402:
        return "Payment Required";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 415:
        return "Unsupported Media Type";
    case 423:
        return "Locked";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return "Status";
    }
}

// Routing, control and the request record work with the method as text. "UNKNOWN" matches no
// endpoint, so such a request ends in 404 or 405.
QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Connect:
        return "CONNECT";
    case QHttpServerRequest::Method::Trace:
        return "TRACE";
    default:
        return "UNKNOWN";
    }
}

// The text is filled even when the bytes are invalid, so callers must look at the result first.
// The conversion happens on assignment, before the error state is read.
bool isUtf8(const QByteArray& bytes, QString& text)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    text = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

// The names that the control interface accepts for overrides. They must agree with those route()
// returns and dispatch() compares: a name missing here could not be overridden, and one missing in
// dispatch() would leave the client without a reply.
const QStringList& ProviderEmulator::endpointNames()
{
    static const QStringList names{
        QStringLiteral("login"),      QStringLiteral("serverlist"),  QStringLiteral("settings"),
        QStringLiteral("feedback"),   QStringLiteral("support"),     QStringLiteral("ipv4"),
        QStringLiteral("ipv6"),       QStringLiteral("key-set"),     QStringLiteral("key-remove"),
        QStringLiteral("leak-probe"), QStringLiteral("leak-result"), QStringLiteral("updates"),
    };
    return names;
}

// Header names match in any letter case, and the first of several equal ones wins. An absent
// header reads the same as an empty one.
QByteArray ProviderEmulator::Request::header(const QByteArray& name) const
{
    for (const auto& h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second;
    }
    return {};
}

// Status, body and headers appear when they were set, so an empty body can be told from no body.
// The body goes out as base64 because it may hold bytes that are not text.
QJsonObject ProviderEmulator::Override::toJson() const
{
    QJsonObject out{{QStringLiteral("delay_ms"), delayMs},
                    {QStringLiteral("drop"), drop},
                    {QStringLiteral("times"), times}};
    if (status)
        out.insert(QStringLiteral("status"), *status);
    if (body) {
        out.insert(QStringLiteral("body_base64"), QString::fromLatin1(body->toBase64()));
        out.insert(QStringLiteral("content_type"), QString::fromUtf8(contentType));
    }
    if (!headers.isEmpty()) {
        QJsonObject named;
        for (const auto& h : headers)
            named.insert(QString::fromLatin1(h.first), QString::fromLatin1(h.second));
        out.insert(QStringLiteral("headers"), named);
    }
    return out;
}

// The leak domain is lowered because handleRequest lowers the host it is compared with. The idle
// timer is single-shot and is started again by each request, so it fires after a full period of
// silence.
ProviderEmulator::ProviderEmulator(const Options& options, QObject* parent)
    : QAbstractHttpServer(parent), m_options(options)
{
    m_options.leakDomain = m_options.leakDomain.toLower();
    m_idleTimer.setSingleShot(true);
    connect(&m_idleTimer, &QTimer::timeout, this, &ProviderEmulator::idleTimedOut);
}

// The tunnel networks come first, because loading the accounts already hands addresses to the keys
// in the file. The sockets open last, so no client can connect while data is missing.
bool ProviderEmulator::start(QString& error)
{
    if (!m_accounts.setTunnelNetworks(m_options.tunnelIpv4, m_options.tunnelIpv6, m_options.tunnelFirstHost,
                                      error) ||
        !loadData(error))
        return false;

    QFile certFile(m_options.certFile);
    QFile keyFile(m_options.keyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate %1 or the key %2")
                    .arg(m_options.certFile, m_options.keyFile);
        return false;
    }
    const QByteArray keyPem = keyFile.readAll();
    // QSslKey must be told the algorithm, so RSA is tried first and then EC on the same bytes.
    // They are kept in keyPem because the file has been read to its end by then.
    QSslKey key(keyPem, QSsl::Rsa);
    if (key.isNull())
        key = QSslKey(keyPem, QSsl::Ec);
    // Reads every certificate in the file, so intermediate certificates that follow the server's
    // own are sent along with it.
    const auto chain = QSslCertificate::fromData(certFile.readAll());
    if (key.isNull() || chain.isEmpty()) {
        error = QStringLiteral("no usable certificate in %1 or key in %2")
                    .arg(m_options.certFile, m_options.keyFile);
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificateChain(chain);
    tls.setPrivateKey(key);
    // Clients are not asked for a certificate of their own.
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    if (!listenBoth(tls, error))
        return false;

    // Counting starts here, so an emulator that never gets a request also exits.
    if (m_options.idleTimeoutSec > 0)
        m_idleTimer.start(m_options.idleTimeoutSec * 1000);
    return true;
}

// Used by start() and by reset(). The accounts are loaded before the catalogue, and m_catalogue is
// replaced once the new file has been read and parsed as an object.
bool ProviderEmulator::loadData(QString& error)
{
    if (!m_accounts.load(m_options.accountsFile, error))
        return false;
    QFile file(m_options.catalogueFile);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(m_options.catalogueFile, file.errorString());
        return false;
    }
    const QByteArray catalogue = file.readAll();
    QJsonParseError parseError;
    // Parsing serves as a check; the parsed form is dropped and the bytes of the file are kept.
    if (!QJsonDocument::fromJson(catalogue, &parseError).isObject()) {
        error = QStringLiteral("%1 is not a JSON object: %2")
                    .arg(m_options.catalogueFile, parseError.errorString());
        return false;
    }
    // Served byte for byte, so that the test bed's file reaches the client as it wrote it.
    m_catalogue = catalogue;
    return true;
}

bool ProviderEmulator::listenBoth(const QSslConfiguration& tls, QString& error)
{
    // Port 0 asks for a free port; both addresses must get the same one, so a clash on ::1 retries.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Each attempt uses a new pair of servers, because the previous pair was deleted to free
        // its port.
        auto* v4 = new QSslServer(this);
        auto* v6 = new QSslServer(this);
        v4->setSslConfiguration(tls);
        v6->setSslConfiguration(tls);
        // The IPv6 server asks for the port the IPv4 server really got. With option 0 the first
        // may get 40123, say, and the second must then take 40123 too.
        if (v4->listen(QHostAddress::LocalHost, m_options.port) &&
            v6->listen(QHostAddress::LocalHostIPv6, v4->serverPort())) {
            m_port = v4->serverPort();
            // Requests are accepted from here on, after both addresses listen, so a half-open pair
            // is never bound.
            bind(v4);
            bind(v6);
            return true;
        }
        // A listening v4 means that v6 was the one to fail, so the message comes from the server
        // at fault.
        error = QStringLiteral("cannot listen on port %1: %2")
                    .arg(m_options.port)
                    .arg(v4->isListening() ? v6->errorString() : v4->errorString());
        delete v4;
        delete v6;
        // A fixed port would fail again in the same way; another try makes sense just for a port
        // picked by the system.
        if (m_options.port != 0)
            return false;
    }
    return false;
}

// Every path returns true, which tells QHttpServer that the request was taken, even when the reply
// is written later or the connection is dropped.
bool ProviderEmulator::handleRequest(const QHttpServerRequest& httpRequest, QTcpSocket* socket)
{
    // Control requests restart the idle time as well, since this stands before they are told
    // apart.
    if (m_options.idleTimeoutSec > 0)
        m_idleTimer.start(m_options.idleTimeoutSec * 1000);

    Request request;
    request.method = methodName(httpRequest.method());
    const QUrl url = httpRequest.url();
    // Path and query stay percent-encoded, so the record shows what the client sent. Handlers that
    // need plain text decode it themselves.
    request.path = url.path(QUrl::FullyEncoded);
    request.query = url.query(QUrl::FullyEncoded);
    request.headers = httpRequest.headers();
    request.body = httpRequest.body();
    request.remote = httpRequest.remoteAddress();
    QString host = QString::fromUtf8(request.header("Host")).toLower();
    if (host.startsWith(QLatin1Char('['))) {
        host = host.mid(1, host.indexOf(QLatin1Char(']')) - 1);
    } else if (host.contains(QLatin1Char(':'))) {
        host = host.left(host.indexOf(QLatin1Char(':')));
    }
    request.host = host;

    const bool keepAlive = request.header("Connection").toLower() != "close";
    // The client may disconnect during a delay or a hook. The QPointer then turns null, where a
    // plain pointer would lead to a deleted socket.
    const QPointer<QTcpSocket> peer(socket);

    // Decided by the host name alone. A probe may carry any path, so one that asks for "/control"
    // is still treated as a probe.
    const bool isLeakProbe =
        !m_options.leakDomain.isEmpty() && request.host.endsWith(QLatin1Char('.') + m_options.leakDomain);
    if (!isLeakProbe &&
        (request.path == kControlPrefix || request.path.startsWith(kControlPrefix + QLatin1Char('/')))) {
        // Control requests are answered before record() and the overrides, so they neither show up
        // among the client's requests nor fall under a configured fault.
        writeReply(peer, keepAlive, control(request));
        return true;
    }

    int status = 200;
    const QString endpoint = route(request, status);
    // Recorded before any override or handler runs. Requests that are later dropped, delayed or
    // refused appear too, and those without a route carry an empty endpoint name.
    record(request, endpoint);
    const Done done = [peer, keepAlive](const Reply& reply) { writeReply(peer, keepAlive, reply); };
    if (endpoint.isEmpty()) {
        done({status,
              json({{QStringLiteral("success"), false},
                    {QStringLiteral("type"), status == 405 ? QStringLiteral("MethodNotAllowedException")
                                                           : QStringLiteral("NotFoundException")},
                    {QStringLiteral("message"),
                     QStringLiteral("%1 %2").arg(QString::fromLatin1(request.method), request.path)}})});
        return true;
    }

    // The override is copied because its map entry may be erased below or changed over the control
    // interface before a delayed reply goes out.
    Override active;
    auto it = m_overrides.find(endpoint);
    if (it != m_overrides.end()) {
        active = *it;
        // Uses are counted on arrival, not when the reply is sent. With times 2 the first request
        // leaves 1, the second leaves 0 and erases the entry, and the third gets the normal reply.
        // A value of -1 is not counted down.
        if (it->times > 0 && --it->times == 0)
            m_overrides.erase(it);
    }
    // Everything is captured by value, since after a delay this runs when handleRequest and its
    // local variables are gone.
    auto proceed = [this, peer, active, endpoint, request, done]() {
        // Cuts the connection without a single reply byte, so the client sees a network failure
        // and no HTTP status.
        if (active.drop) {
            if (peer)
                peer->abort();
            return;
        }
        // A status, body or header replaces the whole reply and the handler does not run, so an
        // overridden key-set registers no key. An override with nothing but a delay still ends in
        // dispatch(). A missing status counts as 200.
        if (active.status || active.body || !active.headers.isEmpty()) {
            done({active.status.value_or(200), active.body.value_or(QByteArray()), active.contentType,
                  active.headers});
            return;
        }
        dispatch(endpoint, request, done);
    };
    // With this as its context, the timer's callback is dropped when the emulator is destroyed
    // first.
    if (active.delayMs > 0)
        QTimer::singleShot(active.delayMs, this, proceed);
    else
        proceed();
    return true;
}

void ProviderEmulator::missingHandler(const QHttpServerRequest&, QTcpSocket*)
{
    // Every request is handled by handleRequest.
}

// Writes the reply to the socket as raw HTTP/1.1. It is static and takes all it needs as
// arguments, so delayed callbacks can use it too.
void ProviderEmulator::writeReply(const QPointer<QTcpSocket>& socket, bool keepAlive, const Reply& reply)
{
    // A client that has gone away in the meantime is no error; the reply is dropped.
    if (!socket || socket->state() != QAbstractSocket::ConnectedState)
        return;
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // An empty content type leaves the header out, which the 404 replies of updates() rely on.
    if (!reply.contentType.isEmpty())
        head += "Content-Type: " + reply.contentType + "\r\n";
    for (const auto& h : reply.headers)
        head += h.first + ": " + h.second + "\r\n";
    // On a connection that stays open, the client finds the end of the body by this length. It is
    // computed from the body that is sent, so an override cannot make the two disagree.
    head += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    if (!keepAlive)
        head += "Connection: close\r\n";
    head += "\r\n";
    socket->write(head);
    socket->write(reply.body);
    // disconnectFromHost() first lets the pending bytes go out, so the reply arrives whole before
    // the connection closes.
    if (!keepAlive)
        socket->disconnectFromHost();
}

// Gives the endpoint name, or an empty text with the reason in status: 404 for an unknown path,
// 405 for a known path with the wrong method. On success status keeps the value the caller gave
// it.
QString ProviderEmulator::route(const Request& request, int& status) const
{
    const QByteArray& m = request.method;
    auto only = [&](const char* method, const char* name) -> QString {
        if (m == method)
            return QString::fromLatin1(name);
        status = 405;
        return {};
    };
    // Tested before the paths, because a leak probe is recognised by its host and its path does
    // not matter.
    if (!m_options.leakDomain.isEmpty() && request.host.endsWith(QLatin1Char('.') + m_options.leakDomain))
        return only("GET", "leak-probe");
    const QString& p = request.path;
    // Paths are compared exactly, the trailing slash included: "/v2/api/client" without it is a
    // 404.
    if (p == QLatin1String("/v2/api/client/"))
        return only("POST", "login");
    if (p == QLatin1String("/v2/api/client/entry"))
        return only("GET", "serverlist");
    if (p == QLatin1String("/v2/api/client/user"))
        return only("PUT", "settings");
    if (p == QLatin1String("/v3/api/client/vote"))
        return only("POST", "feedback");
    if (p == QLatin1String("/v3/api/client/support"))
        return only("POST", "support");
    if (p == QLatin1String("/v2/api/client/ptr"))
        return only("GET", "ipv4");
    if (p == QLatin1String("/ip"))
        return only("GET", "ipv6");
    // The one path here with two endpoints: DELETE removes a key, POST sets one, and other methods
    // get 405.
    if (p == QLatin1String("/v4/api/keys")) {
        if (m == "DELETE")
            return QStringLiteral("key-remove");
        return only("POST", "key-set");
    }
    if (p == QLatin1String("/v2/api/dnsleak"))
        return only("GET", "leak-result");
    if (p.startsWith(QLatin1String("/updates/")))
        return only("GET", "updates");
    status = 404;
    return {};
}

void ProviderEmulator::record(const Request& request, const QString& endpoint)
{
    // Headers are stored as pairs in an array, which keeps their order and repeated names; a JSON
    // object would lose both.
    QJsonArray headers;
    for (const auto& h : request.headers)
        headers.append(QJsonArray{QString::fromLatin1(h.first), QString::fromUtf8(h.second)});
    // The sequence number is raised before use, so the first request has 1. The body is stored as
    // base64 in each entry, whatever bytes it holds.
    QJsonObject entry{
        {QStringLiteral("seq"), double(++m_sequence)},
        {QStringLiteral("time_ms"), double(QDateTime::currentMSecsSinceEpoch())},
        {QStringLiteral("endpoint"), endpoint},
        {QStringLiteral("method"), QString::fromLatin1(request.method)},
        {QStringLiteral("path"), request.path},
        {QStringLiteral("query"), request.query},
        {QStringLiteral("host"), request.host},
        {QStringLiteral("remote"), request.remote.toString()},
        {QStringLiteral("headers"), headers},
        {QStringLiteral("body_size"), double(request.body.size())},
        {QStringLiteral("body_base64"), QString::fromLatin1(request.body.toBase64())},
    };
    QString text;
    // The readable body is an extra member, left out when the bytes are not UTF-8.
    if (isUtf8(request.body, text))
        entry.insert(QStringLiteral("body"), text);
    // Decoded here regardless of the endpoint, so a test can see an encoding fault even when an
    // override answers the request. An entry gets either "form" or "form_error".
    if (request.header("Content-Type").startsWith("application/x-www-form-urlencoded")) {
        const FormBody form = FormBody::decode(request.body);
        if (form.ok())
            entry.insert(QStringLiteral("form"), form.toJson());
        else
            entry.insert(QStringLiteral("form_error"), form.error());
    }
    m_record.append(entry);
}

// Runs the handler for a name that came from route(). Most handlers call done before they return,
// while the key endpoints may call it after their hooks have ended.
void ProviderEmulator::dispatch(const QString& endpoint, const Request& request, const Done& done)
{
    if (endpoint == QLatin1String("login"))
        login(request, done);
    else if (endpoint == QLatin1String("serverlist"))
        done({200, m_catalogue});
    else if (endpoint == QLatin1String("settings"))
        settings(request, done);
    else if (endpoint == QLatin1String("feedback"))
        feedback(request, done);
    else if (endpoint == QLatin1String("support"))
        support(request, done);
    else if (endpoint == QLatin1String("ipv4"))
        ipv4Check(request, done);
    else if (endpoint == QLatin1String("ipv6"))
        done({200, json({{QStringLiteral("origin"), request.remote.toString()}})});
    else if (endpoint == QLatin1String("key-set"))
        keySet(request, done);
    else if (endpoint == QLatin1String("key-remove"))
        keyRemove(request, done);
    else if (endpoint == QLatin1String("leak-probe"))
        leakProbe(request, done);
    else if (endpoint == QLatin1String("leak-result"))
        leakResult(request, done);
    else if (endpoint == QLatin1String("updates"))
        updates(request, done);
}

namespace {

// Failure shape of the account, settings, feedback, support and leak endpoints.
QByteArray apiFailure(const QString& type, const QString& message)
{
    return json({{QStringLiteral("success"), false},
                 {QStringLiteral("type"), type},
                 {QStringLiteral("message"), message}});
}

// Failure shape of the WireGuard key endpoints.
QByteArray keyFailure(int code, const QString& message)
{
    return json({{QStringLiteral("error"),
                  QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), message}}}});
}

const QByteArray kSuccess = "{\"success\":true}";

// A key reply: the key and its tunnel addresses.
QByteArray keyData(const WireguardKey& key)
{
    return json({{QStringLiteral("data"), QJsonObject{{QStringLiteral("key"), key.key},
                                                      {QStringLiteral("ipv4"), key.ipv4},
                                                      {QStringLiteral("ipv6"), key.ipv6}}}});
}

// Reply headers of an override: {"Name": "value", ...}. The framing headers stay the emulator's own.
bool headersOf(const QJsonValue& value, ProviderEmulator::Headers& headers, QString& error)
{
    if (!value.isObject()) {
        error = QStringLiteral("headers must be an object of texts");
        return false;
    }
    // writeReply() sets the type, length and connection headers itself. A second, differing value
    // would leave the client unsure where the reply ends.
    static const QSet<QByteArray> framing{"content-length", "content-type", "connection",
                                          "transfer-encoding"};
    const QJsonObject o = value.toObject();
    for (auto it = o.begin(); it != o.end(); ++it) {
        const QByteArray name = it.key().toLatin1();
        const QByteArray text = it.value().toString().toLatin1();
        // The cast to uchar is needed because std::isalnum is undefined for negative values, which
        // a plain char above 0x7f can be.
        const bool token = !name.isEmpty() && std::all_of(name.begin(), name.end(), [](char c) {
            return std::isalnum(uchar(c)) || c == '-' || c == '_';
        });
        // Converting to Latin-1 and back shows whether a character was lost: one outside Latin-1
        // would turn into another character and no longer compare equal. A line break is refused
        // because it would end the header and begin a new one.
        if (!it.value().isString() || !token || text.contains('\r') || text.contains('\n') ||
            it.key() != QString::fromLatin1(name) || it.value().toString() != QString::fromLatin1(text)) {
            error =
                QStringLiteral("header %1 must be a name of letters, digits and \"-\" with a one-line text")
                    .arg(it.key());
            return false;
        }
        if (framing.contains(name.toLower())) {
            error = QStringLiteral("header %1 is set by the emulator").arg(it.key());
            return false;
        }
        headers.append({name, text});
    }
    return true;
}

} // namespace

// Reads the form shared by the POST, PUT and DELETE endpoints. On false the reply has already gone
// through done, so the caller must return without answering again. keyShape selects the error
// format that the key endpoints use.
bool ProviderEmulator::formOf(const Request& request, const Done& done, bool keyShape,
                              std::initializer_list<const char*> required, FormBody& form)
{
    auto fail = [&](int status, const QString& type, const QString& message) {
        done({status, keyShape ? keyFailure(10000, message) : apiFailure(type, message)});
        return false;
    };
    // Comparing the start lets parameters follow, as in "application/x-www-form-urlencoded;
    // charset=utf-8".
    if (!request.header("Content-Type").startsWith("application/x-www-form-urlencoded"))
        return fail(415, QStringLiteral("UnsupportedMediaTypeException"),
                    QStringLiteral("the body must be application/x-www-form-urlencoded"));
    form = FormBody::decode(request.body);
    if (!form.ok())
        return fail(400, QStringLiteral("MalformedBodyException"), form.error());
    // A required field must be present but may be empty. keySet depends on this: a first
    // registration sends an empty previous_key.
    for (const char* name : required) {
        if (!form.has(QString::fromLatin1(name)))
            return fail(400, QStringLiteral("ValidationException"),
                        QStringLiteral("%1 is required").arg(QString::fromLatin1(name)));
    }
    return true;
}

// A null result means that the 401 reply has been sent. Both login failures give the same message
// here, unlike login(), which answers an unknown user with 404.
Account* ProviderEmulator::keyAccount(const FormBody& form, const Done& done)
{
    Account* account = nullptr;
    if (m_accounts.authenticate(form.value(QStringLiteral("username")),
                                form.value(QStringLiteral("password")), account) != AccountStore::Auth::Ok) {
        done({401, keyFailure(10000, QStringLiteral("Wrong username or password"))});
        return nullptr;
    }
    return account;
}

void ProviderEmulator::login(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, false, {"username", "password"}, form))
        return;
    Account* account = nullptr;
    // An unknown user gives 404 and a wrong password 401, so the client's handling of either can
    // be tested. Expiry is looked at after the password, so 402 is sent to an account that has
    // logged in correctly.
    switch (m_accounts.authenticate(form.value(QStringLiteral("username")),
                                    form.value(QStringLiteral("password")), account)) {
    case AccountStore::Auth::UnknownUser:
        done({404, apiFailure(QStringLiteral("UserNotFoundException"), QStringLiteral("User not found"))});
        return;
    case AccountStore::Auth::WrongPassword:
        done({401, apiFailure(QStringLiteral("AuthenticationException"),
                              QStringLiteral("Wrong username or password"))});
        return;
    case AccountStore::Auth::Ok:
        break;
    }
    // An error status without a network code of its own: the client reads it as the refusal after
    // which it reports the subscription days.
    if (account->expired()) {
        done({402, apiFailure(QStringLiteral("SubscriptionExpiredException"),
                              QStringLiteral("The subscription has expired"))});
        return;
    }
    done({200, json({{QStringLiteral("success"), true},
                     {QStringLiteral("user"), m_accounts.loginUser(*account)}})});
}

void ProviderEmulator::settings(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, false, {}, form))
        return;
    Account* account = nullptr;
    const auto auth = m_accounts.authenticate(form.value(QStringLiteral("username")),
                                              form.value(QStringLiteral("password")), account);
    if (auth != AccountStore::Auth::Ok) {
        done({401,
              apiFailure(auth == AccountStore::Auth::UnknownUser ? QStringLiteral("UserNotFoundException")
                                                                 : QStringLiteral("AuthenticationException"),
                         QStringLiteral("Wrong username or password"))});
        return;
    }
    // The setting keys arrive as data[name]; each value is "1" or "0".
    static const QHash<QString, QString> known{
        {QStringLiteral("data[compression_enabled]"), QStringLiteral("compression")},
        {QStringLiteral("data[ipv6_enabled]"), QStringLiteral("ipv6")}};
    // Changes are collected first and applied after the loop, so one bad field leaves the account
    // as it was. "data[ipv6_enabled]=1" becomes the entry "ipv6" with true.
    QHash<QString, bool> changes;
    for (const auto& field : form.fields()) {
        if (field.first == QLatin1String("username") || field.first == QLatin1String("password"))
            continue;
        const QString member = known.value(field.first);
        // An unknown name looks up to an empty text. Values other than "1" and "0" are refused as
        // well, so "true" gets a 400.
        if (member.isEmpty() || (field.second != QLatin1String("1") && field.second != QLatin1String("0"))) {
            done({400, apiFailure(QStringLiteral("ValidationException"),
                                  QStringLiteral("unknown setting %1=%2").arg(field.first, field.second))});
            return;
        }
        changes.insert(member, field.second == QLatin1String("1"));
    }
    if (changes.isEmpty()) {
        done({400, apiFailure(QStringLiteral("ValidationException"), QStringLiteral("no setting given"))});
        return;
    }
    // Written into the stored user object, so the next login reply shows the new settings. They
    // last until the accounts are loaded again.
    for (auto it = changes.cbegin(); it != changes.cend(); ++it)
        account->user.insert(it.key(), it.value());
    done({200, kSuccess});
}

void ProviderEmulator::feedback(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, false, {"username", "email", "vote", "message"}, form))
        return;
    const QString vote = form.value(QStringLiteral("vote"));
    // The form is checked but not stored here; a test reads the vote and message from the request
    // record.
    if (vote != QLatin1String("1") && vote != QLatin1String("0")) {
        done({400, apiFailure(QStringLiteral("ValidationException"), QStringLiteral("vote must be 1 or 0"))});
        return;
    }
    done({200, kSuccess});
}

void ProviderEmulator::support(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, false, {"username", "email", "message"}, form))
        return;
    // A "+" of the base64 archive sent unescaped arrives as a blank, which strict base64 refuses.
    if (form.has(QStringLiteral("archive"))) {
        const auto archive = QByteArray::fromBase64Encoding(form.value(QStringLiteral("archive")).toLatin1(),
                                                            QByteArray::AbortOnBase64DecodingErrors);
        if (!archive) {
            done({400, apiFailure(QStringLiteral("ValidationException"),
                                  QStringLiteral("archive is not base64"))});
            return;
        }
    }
    done({200, kSuccess});
}

void ProviderEmulator::ipv4Check(const Request& request, const Done& done)
{
    // The loopback address stands for the public address the provider would see.
    QHostAddress address = request.remote;
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4);
    address = isV4 ? QHostAddress(v4) : QHostAddress(QHostAddress::LocalHost);
    done({200, json({{QStringLiteral("success"), true},
                     {QStringLiteral("ip"), address.toString()},
                     {QStringLiteral("ptr"), address.isLoopback() ? QStringLiteral("localhost") : QString()},
                     {QStringLiteral("useragent"), QString::fromUtf8(request.header("User-Agent"))}})});
}

// Registers a key, replacing the previous one if it is named. All refusals that depend on the
// request come first, then the account and address pool change, then the hooks run. The reply is
// 201 after the hooks succeed; if one fails, the changes are undone and the reply is 500.
void ProviderEmulator::keySet(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, true, {"username", "password", "previous_key", "new_key"}, form))
        return;
    Account* account = keyAccount(form, done);
    if (!account)
        return;
    const QString newKey = form.value(QStringLiteral("new_key"));
    const QString previousKey = form.value(QStringLiteral("previous_key"));
    if (!AccountStore::isWireguardKey(newKey)) {
        done({400, keyFailure(10000, QStringLiteral("new_key is not a WireGuard public key"))});
        return;
    }
    // The hook callback runs later, when a reset may have replaced the account list and left this
    // pointer invalid. It finds the account again by name.
    const QString username = account->username;
    // A repeated request for a registered key gets its present addresses with 200 instead of 201.
    // It stands before the rate check, so a client that retries uses up no registration and starts
    // no hook.
    for (const auto& key : account->keys) {
        if (key.key == newKey) {
            done({200, keyData(key)});
            return;
        }
    }
    if (m_accounts.ownerOfKey(newKey)) {
        done({409, keyFailure(10000, QStringLiteral("the key belongs to another account"))});
        return;
    }

    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    const qint64 windowStart = now - qint64(account->keyRateWindowSec) * 1000;
    // Drops times older than the window, so the size of the list is the number of recent
    // registrations. With a limit of 2 and a window of 1200 s, a third key within 20 minutes is
    // refused.
    account->registrations.erase(std::remove_if(account->registrations.begin(), account->registrations.end(),
                                                [windowStart](qint64 at) { return at < windowStart; }),
                                 account->registrations.end());
    // A negative limit switches the check off, while 0 refuses every new key.
    if (account->keyRateLimit >= 0 && account->registrations.size() >= account->keyRateLimit) {
        // Uses the failure shape with a type name, unlike the other refusals of this endpoint,
        // whose shape has a code but no type.
        done({423, apiFailure(QStringLiteral("TooManyKeyGenerationsException"),
                              QStringLiteral("Too many key generations"))});
        return;
    }

    // The previous key makes room for the new one; nothing changes before every check has passed.
    qsizetype previous = -1;
    // An empty or unknown previous key leaves the index at -1, and the new key then counts as an
    // additional one.
    for (qsizetype i = 0; i < account->keys.size() && !previousKey.isEmpty(); ++i) {
        if (account->keys.at(i).key == previousKey)
            previous = i;
    }
    // With a limit of 5 and 5 keys registered, naming a previous key gives 5 - 1 = 4 and passes;
    // without one, 5 reaches the limit and is refused.
    if (account->keys.size() - (previous >= 0 ? 1 : 0) >= account->keyLimit) {
        done({409,
              keyFailure(10004,
                         QStringLiteral("You cannot have more than %1 public keys").arg(account->keyLimit))});
        return;
    }
    QList<QStringList> hooks;
    std::optional<WireguardKey> old;
    if (previous >= 0) {
        old = account->keys.takeAt(previous);
        // Released before the new key is allocated, so a full pool can still exchange a key. The
        // new key may thus get the very addresses of the old one.
        m_accounts.release(*old);
        // The removal is queued ahead of the addition, because both peers may have the same
        // address and must not exist at once.
        hooks.append({QStringLiteral("remove"), old->key, old->ipv4, old->ipv6});
    }
    WireguardKey key;
    key.key = newKey;
    if (!m_accounts.allocate(key)) {
        // Puts the old key back at its former position. No other code has run since the release,
        // so its host number is still free.
        if (old) {
            m_accounts.claim(*old);
            account->keys.insert(previous, *old);
        }
        done({500, keyFailure(10000, QStringLiteral("no tunnel address left"))});
        return;
    }
    // Key, address and registration time are stored before the hooks start. Another request served
    // while a hook runs therefore sees the key as registered and its address as taken.
    account->keys.append(key);
    account->registrations.append(now);
    hooks.append({QStringLiteral("add"), key.key, key.ipv4, key.ipv6});

    runHooks(
        hooks, [this, username, key, old, previous, now, done](bool ok, const QString& error, int completed) {
            // The callback also gets the number of hooks that succeeded. With a previous key the
            // list is remove, then add: 0 means the removal failed, 1 that the addition did.
            if (ok) {
                done({201, keyData(key)});
                return;
            }
            // Undo the registration, the previous key's removal included, so that the record matches
            // the test bed's peers again.
            if (Account* owner = m_accounts.find(username)) {
                owner->keys.removeIf([&](const WireguardKey& k) { return k.key == key.key; });
                // A failed registration does not count towards the rate limit.
                owner->registrations.removeOne(now);
                // The new key's number has to be free before the old key claims its own, since the
                // two can be the same.
                m_accounts.release(key);
                if (old) {
                    m_accounts.claim(*old);
                    // The list may have become shorter while the hooks ran, so the old position is
                    // capped at the present size.
                    owner->keys.insert(qMin(previous, owner->keys.size()), *old);
                }
            }
            const Reply failure{500, keyFailure(10000, QStringLiteral("key hook failed: %1").arg(error))};
            // With no previous key, or when its removal was the step that failed, no peer was
            // taken away and nothing has to be added back.
            if (!old || completed == 0) {
                done(failure);
                return;
            }
            // The previous key's peer is already gone: add it back.
            runHooks({{QStringLiteral("add"), old->key, old->ipv4, old->ipv6}},
                     [done, failure](bool, const QString&, int) { done(failure); });
        });
}

void ProviderEmulator::keyRemove(const Request& request, const Done& done)
{
    FormBody form;
    if (!formOf(request, done, true, {"username", "password", "key"}, form))
        return;
    Account* account = keyAccount(form, done);
    if (!account)
        return;
    const QString keyText = form.value(QStringLiteral("key"));
    for (qsizetype i = 0; i < account->keys.size(); ++i) {
        if (account->keys.at(i).key != keyText)
            continue;
        // The key is taken out before the hook runs, and a copy is kept with its addresses for the
        // hook's arguments, the reply and a possible undo.
        const WireguardKey key = account->keys.takeAt(i);
        m_accounts.release(key);
        const QString username = account->username;
        runHooks({{QStringLiteral("remove"), key.key, key.ipv4, key.ipv6}},
                 [this, username, key, i, done](bool ok, const QString& error, int) {
                     if (!ok) {
                         // The peer is still there: so is the key.
                         if (Account* owner = m_accounts.find(username);
                             owner && !m_accounts.ownerOfKey(key.key)) {
                             // Reached when the account still exists and nobody holds the key. If
                             // it was registered again while the hook ran, that newer entry stays
                             // as it is.
                             m_accounts.claim(key);
                             owner->keys.insert(qMin(i, owner->keys.size()), key);
                         }
                         done({500, keyFailure(10000, QStringLiteral("key hook failed: %1").arg(error))});
                         return;
                     }
                     done({200, keyData(key)});
                 });
        // Ends the loop after the match; the list has changed, so the index must not be used any
        // further.
        return;
    }
    done({404, keyFailure(10000, QStringLiteral("the key is not registered"))});
}

// Runs the hooks one after another and stops at the first failure. Each success calls this method
// again with the rest of the list and completed raised by one, so finished is called once, at the
// end or at the failure.
void ProviderEmulator::runHooks(QList<QStringList> invocations, const HooksDone& finished, int completed)
{
    // Without a hook program the callback runs at once, before this method returns. Callers
    // therefore need their state complete before the call.
    if (m_options.keyHook.isEmpty() || invocations.isEmpty()) {
        finished(true, {}, completed);
        return;
    }
    // Run without a shell: the key texts are the client's input and only ever arguments.
    const QStringList arguments = invocations.takeFirst();
    auto* process = new QProcess(this);
    // The hook's own output appears on the emulator's output streams, where a failed run can be
    // looked up.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // The timer is a child of the process, so it goes away with it and cannot fire for a finished
    // hook.
    auto* timer = new QTimer(process);
    timer->setSingleShot(true);
    // Killing the process leads to the finished signal with a crash status, which is reported as
    // exit code -1.
    connect(timer, &QTimer::timeout, process, [process] { process->kill(); });
    connect(process, &QProcess::errorOccurred, process,
            [this, process, finished, completed](QProcess::ProcessError error) {
                // Other errors, a crash for instance, are followed by the finished signal.
                // Handling them here too would answer the client twice.
                if (error != QProcess::FailedToStart)
                    return;
                process->deleteLater();
                finished(false, QStringLiteral("cannot start %1").arg(m_options.keyHook), completed);
            });
    connect(process, &QProcess::finished, process,
            [this, process, invocations, finished, completed](int code, QProcess::ExitStatus status) {
                // Deletion is put off because this code runs inside a signal of the process
                // itself.
                process->deleteLater();
                if (status != QProcess::NormalExit || code != 0) {
                    finished(false,
                             QStringLiteral("%1 exited with %2")
                                 .arg(m_options.keyHook)
                                 .arg(status == QProcess::NormalExit ? code : -1),
                             completed);
                    return;
                }
                // The captured list no longer holds the hook that just ended, since takeFirst()
                // removed it above.
                runHooks(invocations, finished, completed + 1);
            });
    timer->start(kHookTimeoutMs);
    process->start(m_options.keyHook, arguments);
}

void ProviderEmulator::leakProbe(const Request& request, const Done& done)
{
    // The first label of the host is the identifier: "abc" for a probe sent to "abc." followed by
    // the leak domain. The host is already in lower case, and route() has made sure that it
    // contains a dot.
    const QString identifier = request.host.left(request.host.indexOf(QLatin1Char('.')));
    m_leakIdentifiers.insert(identifier);
    done({200, json({{QStringLiteral("success"), true}, {QStringLiteral("identifier"), identifier}})});
}

void ProviderEmulator::leakResult(const Request& request, const Done& done)
{
    const QString list =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("identifiers"), QUrl::FullyDecoded);
    if (list.isEmpty()) {
        done({400,
              apiFailure(QStringLiteral("ValidationException"), QStringLiteral("identifiers are required"))});
        return;
    }
    QJsonArray unknown;
    // Compared in lower case, as the probes were stored that way, but reported back in the
    // spelling the client used.
    for (const QString& identifier : list.split(QLatin1Char(','))) {
        if (!m_leakIdentifiers.contains(identifier.toLower()))
            unknown.append(identifier);
    }
    // A name that never reached the provider's resolver counts as a leak.
    if (!unknown.isEmpty()) {
        // A leak is a result and not a failed request, so the status is 200 and "success" tells
        // the outcome.
        done({200, json({{QStringLiteral("success"), false},
                         {QStringLiteral("type"), QStringLiteral("DnsLeakException")},
                         {QStringLiteral("message"),
                          QStringLiteral("the names were not resolved by the provider")},
                         {QStringLiteral("identifiers"), unknown}})});
        return;
    }
    done({200, kSuccess});
}

void ProviderEmulator::updates(const Request& request, const Done& done)
{
    // Decoded before the path is examined, so "%2e%2e/" is judged as "../".
    const QString relative = QUrl::fromPercentEncoding(request.path.mid(int(qstrlen("/updates/"))).toUtf8());
    const QDir root(m_options.updatesDir);
    // Folds inner steps, so "a/../../x" becomes "../x" and its start shows that it leaves the
    // folder.
    const QString cleaned = QDir::cleanPath(relative);
    const QFileInfo info(root.filePath(cleaned));
    // Both sides are compared with symbolic links resolved, so a link inside the folder that leads
    // elsewhere gives 404. The added "/" keeps a sibling such as "updates-old" from matching
    // "updates".
    const QString rootPath = QFileInfo(root.absolutePath()).canonicalFilePath();
    if (cleaned.startsWith(QLatin1String("..")) || cleaned.startsWith(QLatin1Char('/')) || !info.isFile() ||
        !info.canonicalFilePath().startsWith(rootPath + QLatin1Char('/'))) {
        done({404, QByteArray(), QByteArray()});
        return;
    }
    QFile file(info.canonicalFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        done({404, QByteArray(), QByteArray()});
        return;
    }
    done({200, file.readAll(),
          info.suffix() == QLatin1String("xml") ? QByteArray("application/xml")
                                                : QByteArray("application/octet-stream")});
}

// Control interface ------------------------------------------------------------------------------

ProviderEmulator::Reply ProviderEmulator::control(const Request& request)
{
    const QString rest = request.path.mid(kControlPrefix.size());
    // "/control/endpoints/login" gives the parts "endpoints" and "login". The path is split while
    // still encoded, so an account name with "%2F" in it stays one part.
    const QStringList parts = rest.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.isEmpty() && request.method == "GET") {
        QJsonObject overrides;
        for (auto it = m_overrides.cbegin(); it != m_overrides.cend(); ++it)
            overrides.insert(it.key(), it.value().toJson());
        QJsonArray accounts;
        for (const Account* account : m_accounts.accounts())
            accounts.append(account->username);
        QJsonArray identifiers;
        for (const QString& identifier : m_leakIdentifiers)
            identifiers.append(identifier);
        return {200, json({{QStringLiteral("port"), m_port},
                           {QStringLiteral("endpoints"), QJsonArray::fromStringList(endpointNames())},
                           {QStringLiteral("overrides"), overrides},
                           {QStringLiteral("accounts"), accounts},
                           {QStringLiteral("requests"), m_record.size()},
                           {QStringLiteral("leak_identifiers"), identifiers}})};
    }
    // value() gives an empty text for a missing part, so a bare "/control" with a method other
    // than GET falls through to the 404 below.
    const QString first = parts.value(0);
    const QString name = QUrl::fromPercentEncoding(parts.value(1).toUtf8());
    if (first == QLatin1String("endpoints") && parts.size() == 2)
        return controlEndpoint(request, name);
    if (first == QLatin1String("accounts") && parts.size() == 2)
        return controlAccount(request, name);
    if (first == QLatin1String("requests") && parts.size() == 1)
        return controlRequests(request);
    if (first == QLatin1String("reset") && parts.size() == 1 && request.method == "POST")
        return reset();
    return {404,
            apiFailure(
                QStringLiteral("NotFoundException"),
                QStringLiteral("no control %1 %2").arg(QString::fromLatin1(request.method), request.path))};
}

// Shows, sets or removes the override of one endpoint. Setting replaces the earlier override as a
// whole; members left out go back to their defaults and are not merged.
ProviderEmulator::Reply ProviderEmulator::controlEndpoint(const Request& request, const QString& name)
{
    if (!endpointNames().contains(name))
        return {404,
                apiFailure(QStringLiteral("NotFoundException"), QStringLiteral("no endpoint %1").arg(name))};
    if (request.method == "GET") {
        const auto it = m_overrides.constFind(name);
        return {200, it == m_overrides.cend() ? QByteArray("{}") : json(it->toJson())};
    }
    if (request.method == "DELETE") {
        m_overrides.remove(name);
        return {200, kSuccess};
    }
    if (request.method != "PUT" && request.method != "POST")
        return {405,
                apiFailure(QStringLiteral("MethodNotAllowedException"), QString::fromLatin1(request.method))};

    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(request.body, &parseError);
    if (!doc.isObject())
        return {400, apiFailure(QStringLiteral("ValidationException"),
                                QStringLiteral("the body must be a JSON object"))};
    const QJsonObject o = doc.object();
    static const QSet<QString> members{QStringLiteral("status"),      QStringLiteral("body"),
                                       QStringLiteral("body_base64"), QStringLiteral("content_type"),
                                       QStringLiteral("headers"),     QStringLiteral("delay_ms"),
                                       QStringLiteral("drop"),        QStringLiteral("times")};
    // Unknown members are refused, so a misspelt one such as "delay" gives a 400 and does not
    // leave a test running without its fault.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (!members.contains(it.key()))
            return {400, apiFailure(QStringLiteral("ValidationException"),
                                    QStringLiteral("unknown member %1").arg(it.key()))};
    }
    // Filled and checked completely before it is stored, so a refused request leaves the earlier
    // override in force.
    Override override;
    if (o.contains(QStringLiteral("status"))) {
        const int status = o.value(QStringLiteral("status")).toInt(-1);
        if (status < 100 || status > 599)
            return {400, apiFailure(QStringLiteral("ValidationException"),
                                    QStringLiteral("status must lie in 100 to 599"))};
        override.status = status;
    }
    if (o.contains(QStringLiteral("body")))
        override.body = o.value(QStringLiteral("body")).toString().toUtf8();
    // Comes after "body" and so wins when both are given. It allows bodies that are not valid
    // text.
    if (o.contains(QStringLiteral("body_base64")))
        override.body = QByteArray::fromBase64(o.value(QStringLiteral("body_base64")).toString().toLatin1());
    if (o.contains(QStringLiteral("content_type")))
        override.contentType = o.value(QStringLiteral("content_type")).toString().toUtf8();
    if (o.contains(QStringLiteral("headers"))) {
        QString error;
        if (!headersOf(o.value(QStringLiteral("headers")), override.headers, error))
            return {400, apiFailure(QStringLiteral("ValidationException"), error)};
    }
    override.delayMs = o.value(QStringLiteral("delay_ms")).toInt(0);
    override.drop = o.value(QStringLiteral("drop")).toBool(false);
    override.times = o.value(QStringLiteral("times")).toInt(-1);
    // A count of 0 is refused because handleRequest counts down from positive numbers and would
    // apply such an override without end. Leaving "times" out gives -1, which stays until it is
    // removed or reset.
    if (override.delayMs < 0 || override.times == 0 || override.times < -1)
        return {400, apiFailure(QStringLiteral("ValidationException"),
                                QStringLiteral("delay_ms must be 0 or more and times 1 or more"))};
    m_overrides.insert(name, override);
    return {200, kSuccess};
}

ProviderEmulator::Reply ProviderEmulator::controlAccount(const Request& request, const QString& name)
{
    Account* account = m_accounts.find(name);
    if (!account)
        return {404,
                apiFailure(QStringLiteral("NotFoundException"), QStringLiteral("no account %1").arg(name))};
    if (request.method == "GET")
        return {200, json(m_accounts.toJson(*account))};
    if (request.method != "PUT" && request.method != "POST")
        return {405,
                apiFailure(QStringLiteral("MethodNotAllowedException"), QString::fromLatin1(request.method))};
    const auto doc = QJsonDocument::fromJson(request.body);
    if (!doc.isObject())
        return {400, apiFailure(QStringLiteral("ValidationException"),
                                QStringLiteral("the body must be a JSON object"))};
    const QJsonObject o = doc.object();
    // All members are checked before the first is applied, so a refused request changes no limit.
    for (auto it = o.begin(); it != o.end(); ++it) {
        if (it.key() != QLatin1String("key_limit") && it.key() != QLatin1String("key_rate_limit") &&
            it.key() != QLatin1String("key_rate_window_s"))
            return {400, apiFailure(QStringLiteral("ValidationException"),
                                    QStringLiteral("unknown member %1").arg(it.key()))};
        // toInt falls back to -2 for a fraction or a number outside the int range, which makes
        // both fail the test. The value -1 passes and means no limit for the key rate.
        if (!it.value().isDouble() || it.value().toInt(-2) < -1)
            return {400, apiFailure(QStringLiteral("ValidationException"),
                                    QStringLiteral("%1 must be a number").arg(it.key()))};
    }
    // Members left out keep their present value. keySet reads the limits at each request, so a
    // change applies from the next one on; keys already registered above a lowered limit stay.
    account->keyLimit = o.value(QStringLiteral("key_limit")).toInt(account->keyLimit);
    account->keyRateLimit = o.value(QStringLiteral("key_rate_limit")).toInt(account->keyRateLimit);
    account->keyRateWindowSec = o.value(QStringLiteral("key_rate_window_s")).toInt(account->keyRateWindowSec);
    return {200, json(m_accounts.toJson(*account))};
}

ProviderEmulator::Reply ProviderEmulator::controlRequests(const Request& request)
{
    if (request.method == "DELETE") {
        // Empties the list but not the sequence counter, so later entries keep counting up and can
        // be told from earlier ones.
        m_record = QJsonArray();
        return {200, kSuccess};
    }
    if (request.method != "GET")
        return {405,
                apiFailure(QStringLiteral("MethodNotAllowedException"), QString::fromLatin1(request.method))};
    const QString endpoint =
        QUrlQuery(request.query).queryItemValue(QStringLiteral("endpoint"), QUrl::FullyDecoded);
    QJsonArray out;
    for (const auto& entry : m_record) {
        // Without the query item every entry is returned, in order of arrival. Requests that
        // matched no route have an empty name and show up just in that full list.
        if (endpoint.isEmpty() || entry.toObject().value(QStringLiteral("endpoint")).toString() == endpoint)
            out.append(entry);
    }
    return {200, json({{QStringLiteral("requests"), out}})};
}

ProviderEmulator::Reply ProviderEmulator::reset()
{
    QString error;
    // Loading comes first: if a file cannot be read, the reply is 500 and overrides, record and
    // leak identifiers stay as they were.
    if (!loadData(error))
        return {500, apiFailure(QStringLiteral("ResetException"), error)};
    m_overrides.clear();
    m_record = QJsonArray();
    // The next request is recorded with the number 1 again, as after a fresh start.
    m_sequence = 0;
    m_leakIdentifiers.clear();
    return {200, kSuccess};
}

} // namespace Qarnet::Emulator
