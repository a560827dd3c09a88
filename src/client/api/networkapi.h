// The GUI's one client of the provider's web API, with the account record and the catalogue it fills.
#pragma once

#include "api/datacenterlist.h"
#include "api/networkapiconfig.h"
#include "api/userinfo.h"
#include "foundation/network/host.h"
#include "foundation/network/networktest.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QMap>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

// Declares the object through which the GUI talks to the web API. Public slots start requests and
// return nothing; outcomes come back later through the signals, mostly as a success flag with a
// network error code. All requests share one QNetworkAccessManager, and the account record and
// catalogue live here and are read through const references. Because replies arrive after the
// starting call has returned, whatever a finishing slot needs, such as the requested setting or
// the tracked reply, is kept in members.
class QNetworkReply;
class QNetworkRequest;
class QUrl;
class QUrlQuery;

namespace Qarnet {

class NetworkApi : public QObject
{
    Q_OBJECT

public:
    explicit NetworkApi(QObject* parent = nullptr);
    NetworkApi(const NetworkApiConfig& config, QObject* parent = nullptr);
    ~NetworkApi() override;

    void setHeaders(QNetworkRequest& request) const;
    QByteArray qarnSoftwareAppHeaderString() const;
    QByteArray qarnSoftwareHeaderString() const;

    // Being const, this can only return its judgement of one reply; it cannot update
    // m_apiAvailable, which apiIsAvailable() reports.
    bool apiIsAvailableFromReply(const QNetworkReply* reply) const;
    // Returns the stored flag without sending a request; it is false until something sets it.
    bool apiIsAvailable() const { return m_apiAvailable; }
    static bool networkIsUp(int code);
    void clearCache();

    // A reference into this object: it shows later updates and must not outlive the object. Copy
    // the record to keep a snapshot.
    const UserInfo& userInfo() const { return m_userInfo; }
    const DataCenterList& dataCenterList() const { return m_dataCenterList; }
    // Only stores the flag; no request is started or cancelled by the call itself.
    void setActiveConnection(bool active) { m_activeConnection = active; }

    static QString subSectionArg(const QString& section, const QString& name);
    // The value of the "Qarn-App-Locale" header for a system locale name such as "nb_NO.UTF-8".
    static QString localeHeaderValue(const QString& localeName);
    static QString systemLocaleName();
    // Three ping addresses drawn from the centres, an address possibly more than once.
    static QStringList maintenancePingAddresses(const DataCenterList& candidates);

    // Readers of the reply bodies.
    bool openJsonDocument(const QByteArray& body, QJsonDocument& document) const;
    // Not const, unlike the readers that only report success, because reading this body may change
    // state held here.
    bool parseAllDataCenterServersReply(const QByteArray& body, bool preinstalled);
    // The extra out-parameter lets a caller tell an unknown user from other failures, which the
    // returned bool alone could not express.
    bool parseUserCredentialsReply(const QByteArray& body, bool& userNotFound);
    bool parseConnectionFeedbackReply(const QByteArray& body) const;
    bool parseSupportMessageReply(const QByteArray& body) const;
    bool parseIpv4AddressReply(const QByteArray& body, QString& ip) const;
    bool parseIpv6AddressReply(const QByteArray& body, QString& ip) const;
    bool parseChangeSettingsReply(const QByteArray& body) const;
    // Takes the body beside the reply because a network reply is a sequential device: once read,
    // its bytes are gone and cannot be read from it again.
    void processWireguardReply(QNetworkReply* reply, const QByteArray& body);

    void addDevServers();

    // Address checks, internet check and maintenance mode.
    void requestIpv4Check();
    void requestIpv6Check();
    void scheduleIpv4CheckRestart();
    void scheduleIpv6CheckRestart();
    void restartIpv4Check();
    void restartIpv6Check();
    void requestCheckInternetConnection();
    void loadPreinstalledAllDataCenterServersData();
    void loadPreinstalledUserCredentials();
    void requestPingDataCentersInMaintenanceMode();

public slots:
    void requestAllDataCenterServers();
    void requestUserCredentials(QString userName, QString password);
    void requestConnectionFeedback(QString userName, QString email, bool goodFeedback, QString message);
    void requestSetCompression(QString userName, QString password, bool enable);
    void requestSetIPv6(QString userName, QString password, bool enable);
    void requestSupportMessage(QString userName, QString email, QString message,
                               QMap<QString, QString> settingsMap);
    void requestWireguardKeySet(QString userName, QString password, QString prevKey, QString newKey);
    void requestWireguardKeyRemove(QString userName, QString password, QString key);
    void requestIpv4Address();
    void requestIpv6Address();

signals:
    void requestAllDataCenterServersFinished(bool succes, int networkErrorCode);
    void requestUserCredentialsFinished(bool succes, int networkErrorCode);
    void requestConnectionFeedbackFinished(bool succes, int networkErrorCode);
    void requestSupportMessageFinished(bool succes, int networkErrorCode);
    // Shares its name with the slot that takes no arguments, so a pointer-to-member connect has to
    // pick the overload, for example with qOverload<bool, int>. The same holds for
    // requestSetIPv6Finished.
    void requestSetCompressionFinished(bool succes, int networkErrorCode);
    void requestSetIPv6Finished(bool succes, int networkErrorCode);
    void requestIpv4AddressFinished(bool success, QString ip, int networkErrorCode);
    void requestIpv6AddressFinished(bool success, QString ip, int networkErrorCode);
    void requestWireguardKeyAddFinished(bool success, int networkErrorCode, QString key, QString ipv4,
                                        QString ipv6);
    // Two separate flags, so a listener must look at both rather than treat maintenance mode as a
    // kind of success or failure.
    void requestCheckInternetConnectionFinished(bool success, bool maintenanceMode);

protected slots:
    void onFinished(QNetworkReply* reply);
    // Receives no reply argument, unlike onFinished(), so the reply concerned has to be found
    // through the tracked pointer m_compressionReply.
    void requestSetCompressionFinished();
    void requestSetIPv6Finished();
    void timeoutEvent();
    void onCheckInternetConnection();
    void onLookedUpFinished(bool status);
    void onPingDataCentersInMaintenanceMode();
    void onLastPingFinished(QStringList data);

private:
    void printNetworkReplyData(QNetworkReply* reply, const QByteArray& body) const;
    // The body is a non-const reference, so the text built here can be handed back to the caller
    // and outlive the call.
    void requestSetSettings(const QString& userName, const QString& password, bool value, const QString& name,
                            QByteArray& body);
    QNetworkReply* _send(const QString& url, const QByteArray& verb, const QByteArray& body, int timeoutMs,
                         bool supportHeaders = false);
    // Takes a parsed URL and, unlike _send(), has no default for supportHeaders, so a caller that
    // repeats a request must state the choice again.
    QNetworkReply* _sendTo(const QUrl& url, const QByteArray& verb, const QByteArray& body, int timeoutMs,
                           bool supportHeaders);
    // Sends the request again to a redirect's target on the same origin and returns that reply;
    // nullptr when `reply` is the answer (no redirect, or one refused and marked as failed).
    QNetworkReply* _followRedirect(QNetworkReply* reply);
    // A settings reply that was redirected: its slot now waits for the next reply.
    bool _settingsRedirected(QPointer<QNetworkReply>& tracked, const char* slot);
    // Reads the finished settings reply; false when it did not confirm the change.
    bool _settingsReplyFinished(bool& requestedValue, int& error);
    void _addressCheckReply(QNetworkReply* reply, const QByteArray& body, bool ipv6);
    static QByteArray encodeUrlQuery(const QUrlQuery& query);

    QString m_serverListUrl;
    QString m_settingsUrl;
    QString m_feedbackUrl;
    QString m_ipv4CheckUrl;
    QString m_ipv6CheckUrl;
    QString m_supportUrl;
    QString m_loginUrl;
    QString m_keySetUrl;
    QString m_keyRemoveUrl;
    QString m_statusHost;
    // This and the four values after it have no initialiser here, so every constructor must set
    // them before a request or timer uses them. NetworkApiConfig supplies 3000 ms for this one by
    // default.
    int m_checkDelayMs;
    int m_apiTimeoutMs;
    int m_addressCheckTimeoutMs;
    int m_addressCheckMaxTries;
    int m_addressCheckRetryMs;
    DataCenterList m_dataCenterList;
    Utils::Host m_host;
    // Replies are by default children of the manager, so those still alive are deleted with it. It
    // is declared before the tracked QPointers, which are therefore destroyed first.
    QNetworkAccessManager m_manager;
    UserInfo m_userInfo;
    // Counted separately for each address family, so retries of one check do not use up the tries
    // of the other.
    int m_ipv4Tries = 0;
    int m_ipv6Tries = 0;
    bool m_ipv4RestartPending = false;
    bool m_ipv6RestartPending = false;
    bool m_apiAvailable = false;
    // Remembers the value asked for until the reply arrives, since the finishing slot gets no
    // arguments.
    bool m_requestedCompression = false;
    bool m_requestedIpv6 = false;
    bool m_activeConnection = false;
    QString m_locale;
    // A QPointer turns null when its reply is deleted, so a stale reply is never dereferenced.
    // With one pointer per setting, a compression change and an IPv6 change can be tracked at the
    // same time.
    QPointer<QNetworkReply> m_compressionReply;
    QPointer<QNetworkReply> m_ipv6Reply;
    QByteArray m_compressionBody;
    QByteArray m_ipv6Body;
    Qarn::NetworkTest m_networkTest;
    // Empty unless a configuration supplies a lookup; calling an empty std::function throws, so
    // test it first.
    std::function<bool(const QString&)> m_hostLookup;
};

} // namespace Qarnet
