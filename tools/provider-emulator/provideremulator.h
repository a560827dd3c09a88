// The provider emulator: the provider's web API, the DNS-leak check and the update repository over TLS on
// loopback, with a control interface for tests.
#pragma once

#include "accountstore.h"

#include <QHash>
#include <QJsonArray>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QTimer>
#include <QtHttpServer/QAbstractHttpServer>

#include <functional>
#include <initializer_list>
#include <optional>
#include <utility>

class QTcpSocket;

namespace Qarnet::Emulator {

class FormBody;

class ProviderEmulator : public QAbstractHttpServer
{
    Q_OBJECT

public:
    struct Options
    {
        quint16 port = 18443; // 0: a free port, the same on both addresses
        QString certFile;
        QString keyFile;
        QString accountsFile;
        QString catalogueFile;
        QString updatesDir;
        QString leakDomain;
        QString keyHook; // program run as: HOOK add|remove KEY IPV4 IPV6
        QString tunnelIpv4 = QStringLiteral("10.8.0.0/24");
        QString tunnelIpv6 = QStringLiteral("fd00:8::/112");
        quint32 tunnelFirstHost = 2; // host 1 is the test bed's WireGuard server
        int idleTimeoutSec = 0;      // 0: never
    };

    using Headers = QList<QPair<QByteArray, QByteArray>>;

    // The endpoint names that the control interface and the request record use.
    static const QStringList& endpointNames();

    explicit ProviderEmulator(const Options& options, QObject* parent = nullptr);

    // Loads the data files and the PKI and listens on 127.0.0.1 and ::1.
    bool start(QString& error);
    quint16 port() const { return m_port; }

signals:
    void idleTimedOut();

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Request
    {
        QByteArray method;
        QString path;  // percent-encoded as received
        QString query; // percent-encoded as received, without "?"
        QString host;  // Host header without the port, lower case
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        QHostAddress remote;
        QByteArray header(const QByteArray& name) const;
    };
    struct Reply
    {
        Reply(int status_ = 200, QByteArray body_ = {}, QByteArray contentType_ = "application/json",
              Headers headers_ = {})
            : status(status_), body(std::move(body_)), contentType(std::move(contentType_)),
              headers(std::move(headers_))
        {
        }
        int status;
        QByteArray body;
        QByteArray contentType;
        Headers headers; // besides Content-Type, Content-Length and Connection
    };
    struct Override
    {
        std::optional<int> status;
        std::optional<QByteArray> body;
        QByteArray contentType = "application/json";
        Headers headers;
        int delayMs = 0;
        bool drop = false;
        int times = -1; // -1: for ever
        QJsonObject toJson() const;
    };
    using Done = std::function<void(const Reply&)>;

    bool loadData(QString& error);
    bool listenBoth(const QSslConfiguration& tls, QString& error);
    QString route(const Request& request, int& status) const;
    void record(const Request& request, const QString& endpoint);
    void dispatch(const QString& endpoint, const Request& request, const Done& done);
    static void writeReply(const QPointer<QTcpSocket>& socket, bool keepAlive, const Reply& reply);

    // Web API endpoints.
    // Reads a form body with the named fields; otherwise answers the failure and returns false.
    bool formOf(const Request& request, const Done& done, bool keyShape,
                std::initializer_list<const char*> required, FormBody& form);
    // The account a key request names, or nullptr after answering 401.
    Account* keyAccount(const FormBody& form, const Done& done);
    void login(const Request& request, const Done& done);
    void settings(const Request& request, const Done& done);
    void feedback(const Request& request, const Done& done);
    void support(const Request& request, const Done& done);
    void ipv4Check(const Request& request, const Done& done);
    void keySet(const Request& request, const Done& done);
    void keyRemove(const Request& request, const Done& done);
    void leakProbe(const Request& request, const Done& done);
    void leakResult(const Request& request, const Done& done);
    void updates(const Request& request, const Done& done);
    // Runs the key hook once per invocation, in order, until one fails; `completed` counts those
    // that succeeded.
    using HooksDone = std::function<void(bool ok, const QString& error, int completed)>;
    void runHooks(QList<QStringList> invocations, const HooksDone& finished, int completed = 0);

    // Control interface.
    Reply control(const Request& request);
    Reply controlEndpoint(const Request& request, const QString& name);
    Reply controlAccount(const Request& request, const QString& name);
    Reply controlRequests(const Request& request);
    Reply reset();

    Options m_options;
    quint16 m_port = 0;
    AccountStore m_accounts;
    QByteArray m_catalogue;
    QHash<QString, Override> m_overrides;
    QJsonArray m_record;
    qint64 m_sequence = 0;
    QSet<QString> m_leakIdentifiers;
    QTimer m_idleTimer;
};

} // namespace Qarnet::Emulator
