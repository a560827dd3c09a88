// The GUI's one client of the provider's web API.
#include "api/networkapi.h"

#include "api/replytimeout.h"
#include "api/serverlistreader.h"
#include "foundation/extraca.h"
#include "foundation/network/networkcontroller.h"
#include "qarn/buildconfig.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator64>
#include <QSysInfo>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>
#include <limits>

namespace Qarnet {

namespace {

// Sends the requests to the web API and reports their outcomes as signals. Requests go through
// _send(), which stamps the reply with its endpoint and with what is needed to repeat it;
// onFinished() then follows a redirect or picks the reader by that endpoint, while the settings
// replies are read by slots of their own. Parsed data lands in m_userInfo and m_dataCenterList
// before the matching signal goes out. The address checks repeat through a timer until they
// succeed or run out of tries, and the connection checks end in one shared signal.
const char* const formContentType = "application/x-www-form-urlencoded";
// The switch value a settings request asked for, stored in m_userInfo once the provider confirms
// it.
const char* const requestedValueProperty = "qarnRequestedValue";
// What a reply needs to be sent again after a redirect, and what it answers.
const char* const endpointProperty = "qarnEndpoint";
const char* const verbProperty = "qarnVerb";
const char* const bodyProperty = "qarnBody";
const char* const timeoutProperty = "qarnTimeoutMs";
// Selects the shorter header set in _sendTo(), so that a redirected request goes out with the same
// headers as the first.
const char* const supportHeadersProperty = "qarnSupportHeaders";
// Absent on a first reply, where toInt() reads it as 0.
const char* const hopsProperty = "qarnRedirects";
// Set when _followRedirect() refuses a target. The reply itself ended without an error, so the
// refusal has to be noted beside it.
const char* const refusedProperty = "qarnRefusedRedirect";
// The tenth redirect is still followed, the eleventh is refused.
constexpr int maxRedirects = 10;

// Going through QUrl brings the text into the form that a request's address has when it is turned
// back into text, which endpointOf() falls back on.
QString endpoint(const QString& host, const char* path)
{
    // Replies are recognised by this exact text.
    return QUrl(host + QLatin1String(path)).toString();
}

// Every field goes out as key=value; the query encoder drops the "=" of a null value.
void addField(QUrlQuery& query, const QString& key, const QString& value)
{
    query.addQueryItem(key, value.isNull() ? QStringLiteral("") : value);
}

// A value as the caller wrote it. The query encoder takes "%41" for an escape it keeps, which the
// provider would read as "A", so a "%" is escaped itself first.
void addPlain(QUrlQuery& query, const QString& key, QString value)
{
    addField(query, key, value.replace(QLatin1Char('%'), QLatin1String("%25")));
}

// The value fully percent-encoded first, which the query encoder then leaves as it is.
void addEncoded(QUrlQuery& query, const QString& key, const QString& value)
{
    // "a+b&c" becomes "a%2Bb%26c", and a "%" becomes "%25", so the value comes back unchanged
    // after one decoding.
    addField(query, key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
}

// The endpoint a reply answers, whatever redirects it went through.
QString endpointOf(const QNetworkReply* reply)
{
    const QVariant endpoint = reply->property(endpointProperty);
    // Replies from _send() and _followRedirect() carry the property; for a reply without it the
    // request's own address has to do.
    return endpoint.isValid() ? endpoint.toString() : reply->request().url().toString();
}

// The reply's network error; a redirect refused here counts as the toolkit's own refusal would.
int errorOf(const QNetworkReply* reply)
{
    const QVariant refused = reply->property(refusedProperty);
    return refused.isValid() ? refused.toInt() : int(reply->error());
}

QString errorTextOf(const QNetworkReply* reply)
{
    // An unset property reads as 0, which is neither refusal, so an ordinary reply falls through
    // to its own error text.
    switch (reply->property(refusedProperty).toInt()) {
    case QNetworkReply::InsecureRedirectError:
        return QStringLiteral("Redirect to another origin refused");
    case QNetworkReply::TooManyRedirectsError:
        return QStringLiteral("Too many redirects");
    default:
        return reply->errorString();
    }
}

// A reply closed by its time-out holds nothing to read.
QByteArray bodyOf(QNetworkReply* reply)
{
    return reply->isOpen() ? reply->readAll() : QByteArray();
}

// The lenient reads of the server list, which can be large: the usual JSON type directly,
// any other through the same variant conversion (a number given as a string, and so on).
QString textOf(const QJsonValue& value)
{
    // A missing member ends as an empty text.
    return value.isString() ? value.toString() : value.toVariant().toString();
}

bool flagOf(const QJsonValue& value)
{
    // By the variant's rules the texts "0", "false" and "" are false and other texts are true; a
    // missing member is false.
    return value.isBool() ? value.toBool() : value.toVariant().toBool();
}

int numberOf(const QJsonValue& value)
{
    if (value.isDouble()) {
        const double number = value.toDouble();
        // The range is tested before the cast, because converting a double that does not fit an
        // int is undefined behaviour. A value with a fraction, such as 12.5, is left to the
        // variant conversion below.
        if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max() &&
            number == std::trunc(number)) {
            return static_cast<int>(number);
        }
    }
    // A missing member or a text that is no number gives 0.
    return value.toVariant().toInt();
}

QStringList textsOf(const QJsonValue& value)
{
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        QStringList texts;
        texts.reserve(array.size());
        for (const QJsonValue& item : array) {
            // One item of another type drops the list built so far and sends the whole array
            // through the variant conversion, so the result never mixes the two ways of reading.
            if (!item.isString()) {
                return value.toVariant().toStringList();
            }
            texts.append(item.toString());
        }
        return texts;
    }
    // A lone string becomes a list of one, a missing member an empty list.
    return value.toVariant().toStringList();
}

QVariantMap objectOf(const QJsonDocument& document)
{
    // A document that holds an array gives an empty map, so a look-up of "success" then reads as
    // false.
    return document.object().toVariantMap();
}

QVariantMap mapOf(const QVariant& value)
{
    // Anything that is not a map gives an empty one, so nested look-ups need no check between the
    // levels.
    return value.toMap();
}

} // namespace

NetworkApi::NetworkApi(QObject* parent) : NetworkApi(NetworkApiConfig::fromBuild(), parent) {}

// Members are initialised in the order of their declaration, so m_keySetUrl has to be declared
// before m_keyRemoveUrl, which copies it.
NetworkApi::NetworkApi(const NetworkApiConfig& config, QObject* parent)
    : QObject(parent), m_serverListUrl(endpoint(config.webHost, "/v2/api/client/entry")),
      m_settingsUrl(endpoint(config.webHost, "/v2/api/client/user")),
      m_feedbackUrl(endpoint(config.webHost, "/v3/api/client/vote")),
      m_ipv4CheckUrl(endpoint(config.webHost, "/v2/api/client/ptr")),
      m_ipv6CheckUrl(endpoint(config.ipv6CheckHost, "/ip")),
      m_supportUrl(endpoint(config.webHost, "/v3/api/client/support")),
      m_loginUrl(endpoint(config.webHost, "/v2/api/client/")),
      m_keySetUrl(endpoint(config.webHost, "/v4/api/keys")), m_keyRemoveUrl(m_keySetUrl),
      m_statusHost(config.statusHost), m_checkDelayMs(config.checkDelayMs),
      m_apiTimeoutMs(config.apiTimeoutMs), m_addressCheckTimeoutMs(config.addressCheckTimeoutMs),
      m_addressCheckMaxTries(config.addressCheckMaxTries), m_addressCheckRetryMs(config.addressCheckRetryMs)
{
    setObjectName(QStringLiteral("NetworkApi"));
    // When this function is set, onCheckInternetConnection() asks it instead of m_host.
    m_hostLookup = config.hostLookup;
    m_locale = localeHeaderValue(systemLocaleName());
    Utils::trustExtraCa(config.extraCaFile);
    // Redirects are followed by _followRedirect, on the request's own origin only.
    m_manager.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);

    // These connections are matched by the written signatures at run time: a slot that is renamed
    // or takes other arguments still compiles here, and the connection then fails with no more
    // than a warning.
    connect(&m_host, SIGNAL(lookedUp(bool)), this, SLOT(onLookedUpFinished(bool)));
    connect(&m_manager, SIGNAL(finished(QNetworkReply*)), this, SLOT(onFinished(QNetworkReply*)));
    connect(&m_networkTest, SIGNAL(lastPingFinished(QStringList)), this,
            SLOT(onLastPingFinished(QStringList)));
}

NetworkApi::~NetworkApi() = default;

// The variables are tried in their usual POSIX precedence, and an empty one counts as unset. Only
// when none is set does the toolkit's own answer count.
QString NetworkApi::systemLocaleName()
{
    // The name as the system gives it: the toolkit has no locale for some pairs (en_NO) and
    // would answer with another territory.
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    return QLocale::system().name();
}

// Cuts off the character set and the modifier, then keeps the language alone: "de_DE@euro" gives
// "de". The territory Norway wins over the language, so both "nb_NO.UTF-8" and "en_NO" give "no".
QString NetworkApi::localeHeaderValue(const QString& localeName)
{
    const QString name = localeName.section(QLatin1Char('.'), 0, 0).section(QLatin1Char('@'), 0, 0);
    const QString territory = name.section(QLatin1Char('_'), 1, 1);
    // A name without a territory gets the toolkit's default for its language: "nb" leads to Norway
    // and so to "no", while "sv" stays "sv".
    if (territory.compare(QLatin1String("NO"), Qt::CaseInsensitive) == 0 ||
        (territory.isEmpty() && QLocale(name).territory() == QLocale::Norway)) {
        return QStringLiteral("no");
    }
    return name.section(QLatin1Char('_'), 0, 0).toLower();
}

QByteArray NetworkApi::qarnSoftwareAppHeaderString() const
{
    // Both values go into one arg() call, which fills the places in a single pass, so a "%1"
    // inside a value would not be taken for a place to fill.
    return QStringLiteral("%1 %2").arg(QSysInfo::productType(), QSysInfo::productVersion()).toUtf8();
}

QByteArray NetworkApi::qarnSoftwareHeaderString() const
{
    // The same system name and version as in the platform header, followed by the processor
    // architecture in brackets and the release.
    return QStringLiteral("%1 %2(%3) %4")
        .arg(QSysInfo::productType(), QSysInfo::productVersion(), QSysInfo::currentCpuArchitecture(),
             QStringLiteral(QARN_RELEASE))
        .toUtf8();
}

// The full header set; support requests get only the last two of these, set in _sendTo().
void NetworkApi::setHeaders(QNetworkRequest& request) const
{
    request.setRawHeader("Qarn-App-Locale", m_locale.toUtf8());
    request.setRawHeader("Qarn-App-Platform", qarnSoftwareAppHeaderString());
    request.setRawHeader("Qarn-Software", qarnSoftwareHeaderString());
    request.setRawHeader("Accept", "application/json");
}

bool NetworkApi::apiIsAvailableFromReply(const QNetworkReply* reply) const
{
    if (!reply) {
        return false;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A 401 or 404 still shows that the API answers, so only 500 and above count against it.
    // Without any status, as after a failed connection, it counts as unavailable.
    return status.isValid() && status.toInt() < 500;
}

bool NetworkApi::networkIsUp(int code)
{
    // Tests for one code alone: a refused connection or a server error still counts as a network
    // that is up.
    return code != QNetworkReply::UnknownNetworkError;
}

void NetworkApi::clearCache()
{
    // Drops the manager's kept connections, so the next request opens a new one instead of reusing
    // an old one.
    m_manager.clearAccessCache();
}

// "data" and "ipv6_enabled" give "data%5Bipv6_enabled%5D", the escaped form of data[ipv6_enabled].
// The result is meant as a key: addPlain() escapes "%" in values only, so these escapes survive.
QString NetworkApi::subSectionArg(const QString& section, const QString& name)
{
    return section + QStringLiteral("%5B") + name + QStringLiteral("%5D");
}

// Values from addEncoded() hold no bare "+" any more, so the replacement matters for the fields
// written by addPlain().
QByteArray NetworkApi::encodeUrlQuery(const QUrlQuery& query)
{
    // The query encoder leaves "+" as it is, which a form decoder would read as a blank.
    return query.toString(QUrl::FullyEncoded).toUtf8().replace('+', "%2B");
}

// Sends a first request and notes on the reply all that _followRedirect() needs to repeat it. The
// reply finishes through the event loop, so the properties set after sending are in place before a
// slot reads them.
QNetworkReply* NetworkApi::_send(const QString& url, const QByteArray& verb, const QByteArray& body,
                                 int timeoutMs, bool supportHeaders)
{
    QNetworkReply* reply = _sendTo(QUrl(url), verb, body, timeoutMs, supportHeaders);
    // Remains the first address through all redirects, because onFinished() chooses the reader by
    // it.
    reply->setProperty(endpointProperty, url);
    reply->setProperty(verbProperty, verb);
    reply->setProperty(bodyProperty, body);
    reply->setProperty(timeoutProperty, timeoutMs);
    reply->setProperty(supportHeadersProperty, supportHeaders);
    return reply;
}

// Returns the reply that carries the request on, or null when this reply is the final one. Null
// covers both a reply without a redirect and a refused one; the refusal is left in a property for
// errorOf() and errorTextOf().
QNetworkReply* NetworkApi::_followRedirect(QNetworkReply* reply)
{
    // The access manager's own following can send a request twice, so it is done here. The target
    // must keep the scheme, host and port: the login and its keys never leave the provider, nor TLS.
    const QVariant location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute);
    if (!location.isValid() || reply->error() != QNetworkReply::NoError) {
        return nullptr;
    }
    const QUrl from = reply->url();
    // A relative target such as "/new/path" is completed from the current address, so it passes
    // the origin test below.
    const QUrl target = from.resolved(location.toUrl());
    const int hops = reply->property(hopsProperty).toInt() + 1;
    // port() gives -1 when an address names none, so two addresses without a port match. The
    // comparison is with the latest hop, and as each hop had to match the one before, the whole
    // chain stays on the first origin.
    if (target.scheme() != from.scheme() || target.host() != from.host() || target.port() != from.port()) {
        reply->setProperty(refusedProperty, int(QNetworkReply::InsecureRedirectError));
        return nullptr;
    }
    if (hops > maxRedirects) {
        reply->setProperty(refusedProperty, int(QNetworkReply::TooManyRedirectsError));
        return nullptr;
    }
    QByteArray verb = reply->property(verbProperty).toByteArray();
    QByteArray body = reply->property(bodyProperty).toByteArray();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // A PUT answered with 301 or 302 is repeated as a PUT with its body; 303 turns any method into
    // a GET.
    if (status == 303 || ((status == 301 || status == 302) && verb == "POST")) {
        verb = "GET"; // as a browser does; 307 and 308 keep the method and the body
        body.clear();
    }
    QNetworkReply* next = _sendTo(target, verb, body, reply->property(timeoutProperty).toInt(),
                                  reply->property(supportHeadersProperty).toBool());
    // Copies every property, including the requested value that requestSetSettings() adds after
    // _send(). The verb, body and hop count must be set after this loop, or the old values would
    // overwrite them.
    for (const QByteArray& name : reply->dynamicPropertyNames()) {
        next->setProperty(name.constData(), reply->property(name.constData()));
    }
    next->setProperty(verbProperty, verb);
    next->setProperty(bodyProperty, body);
    next->setProperty(hopsProperty, hops);
    return next;
}

// Builds and sends one request without stamping the reply; that is left to _send() and
// _followRedirect(), which know what has to be kept.
QNetworkReply* NetworkApi::_sendTo(const QUrl& url, const QByteArray& verb, const QByteArray& body,
                                   int timeoutMs, bool supportHeaders)
{
    QNetworkRequest request{url};
    if (supportHeaders) {
        request.setRawHeader("Qarn-Software", qarnSoftwareHeaderString());
        request.setRawHeader("Accept", "application/json");
    } else {
        setHeaders(request);
    }
    QNetworkReply* reply = nullptr;
    if (verb == "GET") {
        reply = m_manager.get(request);
    } else {
        // Reached only by verbs other than GET, which carry a form body and have to name its type.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray(formContentType));
        if (verb == "POST") {
            reply = m_manager.post(request, body);
        } else if (verb == "PUT") {
            reply = m_manager.put(request, body);
        } else {
            // DELETE comes here, since the manager's own call for deleting takes no body and the
            // key removal needs one.
            reply = m_manager.sendCustomRequest(request, verb, body);
        }
    }
    // Set for each hop, so a redirected request gets the full time again.
    ReplyTimeout::set(reply, timeoutMs);
    return reply;
}

// ---- requests ----

void NetworkApi::requestAllDataCenterServers()
{
    // The answer comes through onFinished() as requestAllDataCenterServersFinished.
    _send(m_serverListUrl, "GET", QByteArray(), m_apiTimeoutMs);
}

void NetworkApi::requestUserCredentials(QString userName, QString password)
{
    // Cleared before sending, so an earlier user's data is gone even if no usable reply comes.
    m_userInfo.clear();
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addEncoded(query, QStringLiteral("password"), password);
    _send(m_loginUrl, "POST", encodeUrlQuery(query), m_apiTimeoutMs);
}

void NetworkApi::requestConnectionFeedback(QString userName, QString email, bool goodFeedback,
                                           QString message)
{
    // The vote goes out as "1" or "0", the form that the settings switches use too.
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addPlain(query, QStringLiteral("email"), email);
    addPlain(query, QStringLiteral("vote"), goodFeedback ? QStringLiteral("1") : QStringLiteral("0"));
    addEncoded(query, QStringLiteral("message"), message);
    // Encoded like every other body, so a "+" in an e-mail address is not read as a blank.
    _send(m_feedbackUrl, "POST", encodeUrlQuery(query), m_apiTimeoutMs);
}

void NetworkApi::requestSetCompression(QString userName, QString password, bool enable)
{
    m_requestedCompression = enable;
    requestSetSettings(userName, password, enable, QStringLiteral("compression_enabled"), m_compressionBody);
}

void NetworkApi::requestSetIPv6(QString userName, QString password, bool enable)
{
    m_requestedIpv6 = enable;
    requestSetSettings(userName, password, enable, QStringLiteral("ipv6_enabled"), m_ipv6Body);
}

// Shared by the two switches. An unknown name returns before the body is touched or anything is
// sent; otherwise the encoded form is left in the caller's member, which is also what is sent.
void NetworkApi::requestSetSettings(const QString& userName, const QString& password, bool value,
                                    const QString& name, QByteArray& body)
{
    const bool compression = name == QLatin1String("compression_enabled");
    if (!compression && name != QLatin1String("ipv6_enabled")) {
        return;
    }
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addEncoded(query, QStringLiteral("password"), password);
    // Switching IPv6 on adds "data%5Bipv6_enabled%5D=1" to the body.
    addPlain(query, subSectionArg(QStringLiteral("data"), name),
             value ? QStringLiteral("1") : QStringLiteral("0"));
    body.clear();
    body = encodeUrlQuery(query);

    QNetworkReply* reply = _send(m_settingsUrl, "PUT", body, m_apiTimeoutMs);
    // Each reply carries its own requested value, so a later request of the same kind cannot
    // make an earlier reply store the wrong one.
    reply->setProperty(requestedValueProperty, value);
    if (compression) {
        m_compressionReply = reply;
        // The empty brackets pick the slot; the signal of the same name takes a flag and an error
        // code.
        connect(reply, SIGNAL(finished()), this, SLOT(requestSetCompressionFinished()));
    } else {
        m_ipv6Reply = reply;
        connect(reply, SIGNAL(finished()), this, SLOT(requestSetIPv6Finished()));
    }
}

// Runs when a compression reply finishes. A followed redirect ends the call, as the next reply
// will come back here; otherwise m_userInfo changes only on a confirmed success, so a failure
// leaves the known setting alone.
void NetworkApi::requestSetCompressionFinished()
{
    if (_settingsRedirected(m_compressionReply, SLOT(requestSetCompressionFinished()))) {
        return;
    }
    bool value = false;
    int error = 0;
    if (_settingsReplyFinished(value, error)) {
        // Stored before the signal, so receivers that read the user data already see the new
        // value.
        m_userInfo.setCompression(value);
        emit requestSetCompressionFinished(true, error);
    } else {
        emit requestSetCompressionFinished(false, error);
    }
}

void NetworkApi::requestSetIPv6Finished()
{
    // The same course as for compression, with its own tracked reply and its own signal.
    if (_settingsRedirected(m_ipv6Reply, SLOT(requestSetIPv6Finished()))) {
        return;
    }
    bool value = false;
    int error = 0;
    if (_settingsReplyFinished(value, error)) {
        m_userInfo.setIpv6(value);
        emit requestSetIPv6Finished(true, error);
    } else {
        emit requestSetIPv6Finished(false, error);
    }
}

// The slot argument is the SLOT() text of the caller, so the reply that follows the redirect comes
// back to the same slot. Returns false when there is nothing to follow, and the caller then reads
// the reply as the final one.
bool NetworkApi::_settingsRedirected(QPointer<QNetworkReply>& tracked, const char* slot)
{
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    QNetworkReply* next = reply ? _followRedirect(reply) : nullptr;
    if (!next) {
        return false;
    }
    connect(next, SIGNAL(finished()), this, slot);
    // By now the pointer may belong to a newer request of the same kind, which an older one's
    // redirect must not replace.
    if (tracked == reply) {
        tracked = next;
    }
    return true;
}

bool NetworkApi::_settingsReplyFinished(bool& requestedValue, int& error)
{
    // The reply that finished, not the one tracked last: that may be another request's.
    auto* reply = qobject_cast<QNetworkReply*>(sender());
    // sender() is set only while a slot runs on a signal. Called in any other way, this returns
    // false and leaves both outputs as they were.
    if (!reply) {
        return false;
    }
    // Reading uses the data up, so the body is taken once and shared by the log and the parser.
    const QByteArray body = bodyOf(reply);
    printNetworkReplyData(reply, body);
    error = errorOf(reply);
    requestedValue = reply->property(requestedValueProperty).toBool();
    // The verdict is the success flag in the body; the network error goes back beside it and does
    // not decide.
    return parseChangeSettingsReply(body);
}

void NetworkApi::requestSupportMessage(QString userName, QString email, QString message,
                                       QMap<QString, QString> settingsMap)
{
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addPlain(query, QStringLiteral("email"), email);
    addEncoded(query, QStringLiteral("message"), message);
    // The map is walked in key order, so the order of the fields does not depend on how the caller
    // filled it.
    for (auto it = settingsMap.cbegin(); it != settingsMap.cend(); ++it) {
        QString value = it.value();
        // Only the exact lower-case words are turned into "1" and "0"; any other value goes out as
        // written.
        if (value == QLatin1String("true")) {
            value = QStringLiteral("1");
        } else if (value == QLatin1String("false")) {
            value = QStringLiteral("0");
        }
        addPlain(query, it.key(), value);
    }
    // The last argument asks for the short header set, without the locale and platform headers.
    _send(m_supportUrl, "POST", encodeUrlQuery(query), m_apiTimeoutMs, true);
}

void NetworkApi::requestWireguardKeySet(QString userName, QString password, QString prevKey, QString newKey)
{
    qDebug().noquote() << "Set Wireguard key : " << QStringLiteral("\"%1\"").arg(newKey);
    // Without a full login nothing is sent. The failure is emitted before this method returns, so
    // a directly connected receiver runs inside the call; code 1 is also what a request without an
    // HTTP answer reports.
    if (userName.isEmpty() || password.isEmpty()) {
        emit requestWireguardKeyAddFinished(false, 1, QString(), QString(), QString());
        return;
    }
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addEncoded(query, QStringLiteral("password"), password);
    // An empty previous key is still sent, as "previous_key=".
    addEncoded(query, QStringLiteral("previous_key"), prevKey);
    addEncoded(query, QStringLiteral("new_key"), newKey);
    _send(m_keySetUrl, "POST", encodeUrlQuery(query), m_apiTimeoutMs);
}

// The login and the key travel in the form body of a DELETE request, not in its address.
void NetworkApi::requestWireguardKeyRemove(QString userName, QString password, QString key)
{
    QUrlQuery query;
    addPlain(query, QStringLiteral("username"), userName);
    addEncoded(query, QStringLiteral("password"), password);
    addEncoded(query, QStringLiteral("key"), key);
    _send(m_keyRemoveUrl, "DELETE", encodeUrlQuery(query), m_apiTimeoutMs);
}

// ---- routing and the reply log ----

void NetworkApi::onFinished(QNetworkReply* reply)
{
    // The deletion waits for the event loop, so the reply stays valid for the rest of this method
    // and for the settings slots that run on the same finish.
    reply->deleteLater();
    const QString url = endpointOf(reply);
    if (url == m_settingsUrl) {
        return; // read by the settings slots
    }
    // A refused redirect also gives null and goes on below, where errorOf() reports the refusal.
    if (_followRedirect(reply)) {
        return; // the next reply answers in its place
    }
    const QByteArray body = bodyOf(reply);
    printNetworkReplyData(reply, body);
    const int error = errorOf(reply);

    // These readers run even after an error: a login failure can name its reason in the body, and
    // an address check needs the failed reply to plan its next try.
    const bool parsedEvenOnError = url == m_loginUrl || url == m_ipv4CheckUrl || url == m_ipv6CheckUrl ||
                                   url == m_supportUrl || url == m_feedbackUrl;
    if (error != QNetworkReply::NoError && !parsedEvenOnError) {
        if (url == m_serverListUrl) {
            // The parser is not called here, so a failed request leaves the list loaded earlier in
            // place.
            emit requestAllDataCenterServersFinished(false, error);
        }
    } else if (url == m_serverListUrl) {
        m_apiAvailable = apiIsAvailableFromReply(reply);
        const bool ok = parseAllDataCenterServersReply(body, false);
        emit requestAllDataCenterServersFinished(ok, error);
    } else if (url == m_loginUrl) {
        m_apiAvailable = apiIsAvailableFromReply(reply);
        bool ok = false;
        // Begins as the network error, so an empty or unreadable body is reported with that code.
        int code = error;
        if (!body.isEmpty()) {
            bool userNotFound = false;
            ok = parseUserCredentialsReply(body, userNotFound);
            if (userNotFound) {
                // The toolkit's error codes are not negative, so -1 tells an unknown user apart
                // from any network failure.
                code = -1;
            }
        }
        emit requestUserCredentialsFinished(ok, code);
    } else if (url == m_feedbackUrl) {
        emit requestConnectionFeedbackFinished(parseConnectionFeedbackReply(body), error);
    } else if (url == m_supportUrl) {
        emit requestSupportMessageFinished(parseSupportMessageReply(body), error);
    } else if (url == m_ipv4CheckUrl) {
        _addressCheckReply(reply, body, false);
    } else if (url == m_ipv6CheckUrl) {
        _addressCheckReply(reply, body, true);
    }
    // Called after an error too, since the key replies are not matched above and have codes of
    // their own for failures. It returns at once for every other endpoint.
    processWireguardReply(reply, body);
}

void NetworkApi::printNetworkReplyData(QNetworkReply* reply, const QByteArray& body) const
{
    const QString url = endpointOf(reply);
    const int error = errorOf(reply);
    // A successful login body holds the account's data and the server list can be long, so neither
    // is logged; their failures are.
    if (error == QNetworkReply::NoError && (url == m_loginUrl || url == m_serverListUrl)) {
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A reply without an HTTP status is logged with HTTP code 0.
    QString line = QStringLiteral("{%1} Finished %2, error code: %3, HTTP code: %4")
                       .arg(objectName(), url, QString::number(error), QString::number(status.toInt()));
    if (error != QNetworkReply::NoError) {
        line += QStringLiteral(" (%1)").arg(errorTextOf(reply));
    }
    qDebug().noquote().nospace() << line;
    // Up to 100 bytes are shown whole, 101 are cut to 100 and three dots. The cut counts bytes, so
    // a character of several bytes may be split at the end.
    const QByteArray shown = body.size() <= 100 ? body : body.left(100) + "...";
    qDebug().noquote().nospace() << QString::fromUtf8(shown);
}

// ---- reply readers ----

bool NetworkApi::openJsonDocument(const QByteArray& body, QJsonDocument& document) const
{
    if (body.isEmpty()) {
        return false;
    }
    QJsonParseError error;
    document = QJsonDocument::fromJson(body, &error);
    return error.error == QJsonParseError::NoError;
}

// Fills m_dataCenterList from a reply or from the built-in list. ServerListReader goes first, and
// the general JSON parser below takes over when it does not answer with Read. The result tells
// whether the reply declared success, so true is also possible with an empty list.
bool NetworkApi::parseAllDataCenterServersReply(const QByteArray& body, bool preinstalled)
{
    m_dataCenterList.clear();
    bool success = false;
    // Read settles the matter even when the success flag is false; the slower way is not tried
    // then.
    if (ServerListReader::read(body, preinstalled, success, m_dataCenterList) ==
        ServerListReader::Result::Read) {
        return success;
    }
    QJsonDocument document;
    if (!openJsonDocument(body, document)) {
        return false;
    }
    // Member by member rather than the whole document as variants: the list can be large.
    const QJsonObject root = document.object();
    if (!flagOf(root.value(QLatin1String("success")))) {
        return false;
    }
    const QJsonArray centres = root.value(QLatin1String("datacenters")).toArray();
    m_dataCenterList.reserve(centres.size());
    for (const QJsonValue& item : centres) {
        // An item that is no object reads as an empty one, ends up without servers and is left out
        // by the test at the end of the loop.
        const QJsonObject dcObject = item.toObject();
        DataCenter dc;
        dc.setPingAddress(textOf(dcObject.value(QLatin1String("ping_address"))));
        dc.setSlug(textOf(dcObject.value(QLatin1String("slug"))));
        dc.setCity(textOf(dcObject.value(QLatin1String("city"))));
        dc.setCountry(textOf(dcObject.value(QLatin1String("country"))),
                      textOf(dcObject.value(QLatin1String("country_name"))));
        dc.setPools(textsOf(dcObject.value(QLatin1String("pools"))));
        for (const QJsonValue& serverItem : dcObject.value(QLatin1String("servers")).toArray()) {
            const QJsonObject s = serverItem.toObject();
            Server server;
            server.setOnline(flagOf(s.value(QLatin1String("online"))));
            server.setIp(textOf(s.value(QLatin1String("ip"))));
            server.setPtr(textOf(s.value(QLatin1String("ptr"))));
            server.setName(textOf(s.value(QLatin1String("name"))));
            // A server without a load is not known to be idle: it sorts behind every real load.
            const QJsonValue load = s.value(QLatin1String("load"));
            // Every server of the built-in list gets 50 whatever the file says, so load does not
            // set them apart.
            server.setLoad(preinstalled                          ? 50
                           : load.isUndefined() || load.isNull() ? Server::unknownLoad
                                                                 : numberOf(load));
            server.setWireguardPubKey(textOf(s.value(QLatin1String("public_key"))));
            server.setMultihopWireguardPort(numberOf(s.value(QLatin1String("multihop_wireguard_port"))));
            server.setMultihopOpenVPNPort(numberOf(s.value(QLatin1String("multihop_openvpn_port"))));
            dc.appendServer(server);
        }
        if (dc.hasServers()) {
            m_dataCenterList.append(dc);
        }
    }
    return true;
}

// Fills m_userInfo from the login reply, clearing it first so that a failure leaves no old values.
// userNotFound is only ever set to true, so the caller has to start it at false.
bool NetworkApi::parseUserCredentialsReply(const QByteArray& body, bool& userNotFound)
{
    m_userInfo.clear();
    QJsonDocument document;
    if (!openJsonDocument(body, document)) {
        return false;
    }
    const QVariantMap root = objectOf(document);
    if (!root.value(QStringLiteral("success")).toBool()) {
        if (root.value(QStringLiteral("type")).toString() == QLatin1String("UserNotFoundException")) {
            userNotFound = true;
        }
        return false;
    }
    const QVariantMap user = mapOf(root.value(QStringLiteral("user")));
    // A field the reply lacks gives an invalid variant, which converts to false, 0 or an empty
    // text or list, so a missing field raises no error.
    auto get = [&user](const char* key) { return user.value(QLatin1String(key)); };
    m_userInfo.setActive(get("active").toBool());
    m_userInfo.setActivePaying(get("active_paying").toBool());
    m_userInfo.setAllowedDevices(get("allowed_devices").toInt());
    m_userInfo.setAdmin(get("admin").toBool());
    m_userInfo.setRecurring(get("recurring").toBool());
    m_userInfo.setFailedPpayment(get("failed_payment").toBool());
    m_userInfo.setEmail(get("email").toString());
    m_userInfo.setIsEmailReal(get("is_email_real").toBool());
    // Read as 64 bits, because a value above 2147483647 does not fit an int.
    m_userInfo.setTimestamp(static_cast<qint64>(get("timestamp").toULongLong()));
    m_userInfo.setDevices(get("devices").toInt());
    m_userInfo.setIpv6(get("ipv6").toBool());
    m_userInfo.setCompression(get("compression").toBool());
    m_userInfo.setCircumvention(get("circumvention").toBool());
    m_userInfo.setPorts(UserInfo::toIntList(get("ports").toList()));

    const QVariantMap addons = mapOf(get("addons"));
    // Without an "addons" member both maps are empty, and the add-ons then read as inactive with
    // no ports.
    const QVariantMap ipv4 = mapOf(addons.value(QStringLiteral("public-ipv4")));
    const QVariantMap multihop = mapOf(addons.value(QStringLiteral("multihop")));
    m_userInfo.setAddonPublicIpv4Active(ipv4.value(QStringLiteral("active")).toBool());
    m_userInfo.setAddonPublicIpv4Timestamp(
        static_cast<qint64>(ipv4.value(QStringLiteral("timestamp")).toULongLong()));
    m_userInfo.setAddonPublicIpv4Ports(UserInfo::toIntList(ipv4.value(QStringLiteral("ports")).toList()));
    m_userInfo.setAddonPublicIpv4Slug(ipv4.value(QStringLiteral("slug")).toString());
    m_userInfo.setAddonMultihopActive(multihop.value(QStringLiteral("active")).toBool());
    m_userInfo.setAddonMultihopTimestamp(
        static_cast<qint64>(multihop.value(QStringLiteral("timestamp")).toULongLong()));
    m_userInfo.setAddonMultihopPorts(UserInfo::toIntList(multihop.value(QStringLiteral("ports")).toList()));

    m_userInfo.setPortForward(UserInfo::toIntList(get("portforward").toList()));
    m_userInfo.setDesktopClient(get("desktop_client").toString());
    m_userInfo.setBrowserExtension(get("browser_extension").toBool());

    QStringList keys;
    for (const QVariant& item : get("public_keys").toList()) {
        // An item without a "key" adds an empty text, so the list keeps one entry for each item
        // received.
        keys.append(mapOf(item).value(QStringLiteral("key")).toString());
    }
    m_userInfo.setWireguardKeys(keys);
    return true;
}

bool NetworkApi::parseConnectionFeedbackReply(const QByteArray& body) const
{
    QJsonDocument document;
    // The order matters: the document is looked at only after it was read without an error.
    return openJsonDocument(body, document) && objectOf(document).value(QStringLiteral("success")).toBool();
}

bool NetworkApi::parseSupportMessageReply(const QByteArray& body) const
{
    if (body.isEmpty()) {
        return false;
    }
    QJsonDocument document;
    return openJsonDocument(body, document) && objectOf(document).value(QStringLiteral("success")).toBool();
}

// Writes ip only when the reply declares success. The text may still be empty, which
// _addressCheckReply() counts as a failure.
bool NetworkApi::parseIpv4AddressReply(const QByteArray& body, QString& ip) const
{
    QJsonDocument document;
    if (!openJsonDocument(body, document)) {
        return false;
    }
    const QVariantMap root = objectOf(document);
    if (!root.value(QStringLiteral("success")).toBool()) {
        return false;
    }
    ip = root.value(QStringLiteral("ip")).toString();
    return true;
}

// No success flag is expected here: any readable document returns true, and one without "origin"
// gives an empty address, which the caller then rejects.
bool NetworkApi::parseIpv6AddressReply(const QByteArray& body, QString& ip) const
{
    QJsonDocument document;
    if (!openJsonDocument(body, document)) {
        return false;
    }
    ip = objectOf(document).value(QStringLiteral("origin")).toString();
    return true;
}

// Serves both switches, whose replies are judged alike.
bool NetworkApi::parseChangeSettingsReply(const QByteArray& body) const
{
    QJsonDocument document;
    return openJsonDocument(body, document) && objectOf(document).value(QStringLiteral("success")).toBool();
}

// Turns a key reply into one signal and its code: 1 without an HTTP answer, 423 passed on as it
// is, 2 for an unreadable body, 0 on success, and otherwise the code from the body's error object.
void NetworkApi::processWireguardReply(QNetworkReply* reply, const QByteArray& body)
{
    if (endpointOf(reply) != m_keySetUrl) {
        return;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) {
        emit requestWireguardKeyAddFinished(false, 1, QString(), QString(), QString());
        return;
    }
    const int http = status.toInt();
    // Tested before the body is parsed, so this status is reported even when no JSON comes with
    // it.
    if (http == 423) {
        emit requestWireguardKeyAddFinished(false, 423, QString(), QString(), QString());
        return;
    }
    QJsonDocument document;
    if (!openJsonDocument(body, document)) {
        emit requestWireguardKeyAddFinished(false, 2, QString(), QString(), QString());
        return;
    }
    const QVariantMap root = objectOf(document);
    // Here the HTTP status alone decides on success; a field missing from "data" is passed on as
    // an empty text.
    if (http == 200 || http == 201) {
        const QVariantMap data = mapOf(root.value(QStringLiteral("data")));
        emit requestWireguardKeyAddFinished(true, 0, data.value(QStringLiteral("key")).toString(),
                                            data.value(QStringLiteral("ipv4")).toString(),
                                            data.value(QStringLiteral("ipv6")).toString());
        return;
    }
    // Without an error object this is 0, the code of a success too, so receivers have to go by the
    // flag.
    const int code = mapOf(root.value(QStringLiteral("error"))).value(QStringLiteral("code")).toInt();
    qDebug() << QString::fromUtf8(body);
    emit requestWireguardKeyAddFinished(false, code, QString(), QString(), QString());
}

// ---- the built-in test data centres ----

void NetworkApi::addDevServers()
{
    // Keeps a repeated call from appending the two centres again.
    if (m_dataCenterList.devServersAdded()) {
        return;
    }
    struct DevServer
    {
        const char* name;
        bool second;    // in DEV02, at the second test address
        const char* ip; // a fixed address instead of the centre's own
        qint32 port;
    };
    static const DevServer servers[] = {
        {"DEV01 - Auth fail", false, nullptr, 1194},
        {"DEV01 - Ping inactivity", false, nullptr, 1195},
        {"DEV01 - No internet", false, nullptr, 1301},
        {"DEV01 - Auth fail after reneg", false, nullptr, 1302},
        {"DEV01 - Blackhole - No connection", false, "127.99.0.1", 1194},
        {"DEV02 - Test item", true, nullptr, 1194},
    };
    // Index 0 belongs to DEV01 and index 1 to DEV02, here and in the host names below.
    const QString addresses[] = {QStringLiteral(QARN_DEV_SERVER1_IP), QStringLiteral(QARN_DEV_SERVER2_IP)};
    const QString hosts[] = {QStringLiteral(QARN_DEV_SERVER1_HOST), QStringLiteral(QARN_DEV_SERVER2_HOST)};

    for (int i = 0; i < 2; ++i) {
        DataCenter dc;
        const QString city = i == 0 ? QStringLiteral("DEV01") : QStringLiteral("DEV02");
        dc.setPingAddress(addresses[i]);
        dc.setCity(city);
        dc.setCountry(QStringLiteral("SE"), tr("Sweden"));
        dc.setSlug(city.toLower());
        dc.setPools({hosts[i]});
        for (const DevServer& dev : servers) {
            // The first round takes the five rows whose flag is false, the second the one row
            // whose flag is true.
            if (dev.second != (i == 1)) {
                continue;
            }
            Server server;
            server.setOnline(true);
            // The one row with an address of its own uses the loopback range, so its traffic stays
            // on this machine; its host name remains the centre's.
            server.setIp(dev.ip ? QString::fromLatin1(dev.ip) : addresses[i]);
            server.setPtr(hosts[i]);
            server.setName(QString::fromLatin1(dev.name));
            server.setLoad(50);
            // Marks the server for admins only, and the row's port becomes its single admin port.
            server.setAdminOnly(true);
            server.setAdminPorts({dev.port});
            dc.appendServer(server);
        }
        m_dataCenterList.append(dc);
    }
}

// ---- address checks ----

void NetworkApi::requestIpv4Address()
{
    // The first try is counted here and each restart adds one. Tries skipped for lack of a network
    // count as well: with a maximum of 3, two offline waits leave one request.
    m_ipv4Tries = 1;
    if (!Utils::NetworkController::networkAccesible()) {
        scheduleIpv4CheckRestart();
        return;
    }
    requestIpv4Check();
}

void NetworkApi::requestIpv6Address()
{
    // Counted apart from the IPv4 tries, so both checks can run side by side.
    m_ipv6Tries = 1;
    if (!Utils::NetworkController::networkAccesible()) {
        scheduleIpv6CheckRestart();
        return;
    }
    requestIpv6Check();
}

void NetworkApi::scheduleIpv4CheckRestart()
{
    // Tells timeoutEvent(), which serves both checks, that this one is waiting.
    m_ipv4RestartPending = true;
    QTimer::singleShot(m_addressCheckRetryMs, this, &NetworkApi::timeoutEvent);
}

void NetworkApi::scheduleIpv6CheckRestart()
{
    m_ipv6RestartPending = true;
    QTimer::singleShot(m_addressCheckRetryMs, this, &NetworkApi::timeoutEvent);
}

void NetworkApi::requestIpv4Check()
{
    // The last try is sent even without a network: its failed reply is what ends the check with a
    // signal, where another wait would give the caller no answer.
    if (!Utils::NetworkController::networkAccesible() && m_ipv4Tries != m_addressCheckMaxTries) {
        scheduleIpv4CheckRestart();
        return;
    }
    _send(m_ipv4CheckUrl, "GET", QByteArray(), m_addressCheckTimeoutMs);
}

void NetworkApi::requestIpv6Check()
{
    // As for IPv4, the last try goes out in any case so that the check ends with a signal.
    if (!Utils::NetworkController::networkAccesible() && m_ipv6Tries != m_addressCheckMaxTries) {
        scheduleIpv6CheckRestart();
        return;
    }
    _send(m_ipv6CheckUrl, "GET", QByteArray(), m_addressCheckTimeoutMs);
}

void NetworkApi::timeoutEvent()
{
    if (m_ipv4RestartPending) {
        // Cleared before the restart, because that may find the network still down and set the
        // flag again for the next timer.
        m_ipv4RestartPending = false;
        restartIpv4Check();
    }
    if (m_ipv6RestartPending) {
        m_ipv6RestartPending = false;
        restartIpv6Check();
    }
}

void NetworkApi::restartIpv4Check()
{
    // Counted before the request, so that both the network test and the reply handler see the
    // number of the current try.
    ++m_ipv4Tries;
    requestIpv4Check();
}

void NetworkApi::restartIpv6Check()
{
    ++m_ipv6Tries;
    requestIpv6Check();
}

// Ends an address check or plans its next try. While tries remain, a failure emits nothing, so
// receivers hear only of the final result.
void NetworkApi::_addressCheckReply(QNetworkReply* reply, const QByteArray& body, bool ipv6)
{
    QString ip;
    // A reply that names no address has not told us anything: it is retried like a failure.
    const bool ok =
        (ipv6 ? parseIpv6AddressReply(body, ip) : parseIpv4AddressReply(body, ip)) && !ip.isEmpty();
    const int tries = ipv6 ? m_ipv6Tries : m_ipv4Tries;
    // With a maximum of 3, failures on tries 1 and 2 start the timer and a failure on try 3 is
    // reported.
    if (!ok && tries < m_addressCheckMaxTries) {
        ipv6 ? scheduleIpv6CheckRestart() : scheduleIpv4CheckRestart();
        return;
    }
    if (ipv6) {
        // ok can be false while the error is 0, when a readable reply named no address.
        emit requestIpv6AddressFinished(ok, ip, errorOf(reply));
    } else {
        emit requestIpv4AddressFinished(ok, ip, errorOf(reply));
    }
}

// ---- internet check and maintenance mode ----

void NetworkApi::requestCheckInternetConnection()
{
    // Returns at once; the check starts after the configured delay and its result comes as a
    // signal.
    QTimer::singleShot(m_checkDelayMs, this, &NetworkApi::onCheckInternetConnection);
}

void NetworkApi::onCheckInternetConnection()
{
    // The flag follows the last login or server list reply that was evaluated; the status host is
    // used only while it is false.
    const QString name = m_apiAvailable ? QString() : m_statusHost;
    if (m_hostLookup) {
        const bool found = m_hostLookup(name);
        // The zero timer delivers the result from the event loop after this method has returned,
        // and drops it if this object is destroyed first.
        QTimer::singleShot(0, this, [this, found] { onLookedUpFinished(found); });
        return;
    }
    m_host.checkInternetConnection(name);
}

void NetworkApi::onLookedUpFinished(bool status)
{
    // The second value names the kind of check: false for a name look-up, true for the pings of
    // maintenance mode.
    emit requestCheckInternetConnectionFinished(status, false);
}

void NetworkApi::loadPreinstalledAllDataCenterServersData()
{
    QFile file(QStringLiteral(":/cfg/servers.json"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return;
    }
    // The built-in list takes the same parser and signal as a reply from the network, so receivers
    // need no second path; the flag makes the parser set a fixed load.
    const bool ok = parseAllDataCenterServersReply(file.readAll(), true);
    emit requestAllDataCenterServersFinished(ok, 0);
}

void NetworkApi::loadPreinstalledUserCredentials()
{
    // Set before the signal, so receivers find the maintenance state already in the user data. No
    // request is sent, and the login is reported as a success.
    m_userInfo.setMaintenanceMode();
    emit requestUserCredentialsFinished(true, 0);
}

void NetworkApi::requestPingDataCentersInMaintenanceMode()
{
    QTimer::singleShot(m_checkDelayMs, this, &NetworkApi::onPingDataCentersInMaintenanceMode);
}

void NetworkApi::onPingDataCentersInMaintenanceMode()
{
    // Comes first because the candidates are drawn from m_dataCenterList, which this refills;
    // receivers also get the server list signal before any ping starts.
    loadPreinstalledAllDataCenterServersData();
    DataCenterList candidates = m_dataCenterList.dataCenterListForMaintainanceMode();
    if (candidates.isEmpty()) {
        // No centre outside "se": any real centre still tells whether the internet is there.
        candidates = m_dataCenterList.removeDevDataCenters();
    }
    if (candidates.isEmpty()) {
        // With nothing to ping no result would ever arrive, so the check is answered here as
        // offline.
        emit requestCheckInternetConnectionFinished(false, true);
        return;
    }
    // The outcome comes back through onLastPingFinished().
    m_networkTest.getCountOfHops(maintenancePingAddresses(candidates));
}

QStringList NetworkApi::maintenancePingAddresses(const DataCenterList& candidates)
{
    QStringList addresses;
    // The draw below needs a range of at least one.
    if (candidates.isEmpty()) {
        return addresses;
    }
    // Every centre may be drawn: leaving the last one out let a single dead centre of two keep
    // the client in maintenance mode.
    const quint64 n = static_cast<quint64>(candidates.size());
    for (int i = 0; i < 3; ++i) {
        // Gives 0 to n - 1. The three draws are independent, so a centre can come up more than
        // once; a single candidate fills all three places.
        const quint64 index = QRandomGenerator64::system()->bounded(n);
        addresses.append(candidates.at(static_cast<int>(index)).pingAddress());
    }
    return addresses;
}

// Reduces the ping output to online or offline and reports it through the same signal as the name
// look-up, marked as a maintenance result.
void NetworkApi::onLastPingFinished(QStringList data)
{
    emit requestCheckInternetConnectionFinished(Qarn::NetworkTest::isOnline(data), true);
}

} // namespace Qarnet
