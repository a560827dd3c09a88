// The computer's DNS servers while a tunnel is up: the daemon runs dnsward as root with the
// arguments that follow "setdns" on its command lines, and this controller builds and sends them.
// One-shot commands (set, restore) run one after another on the GUI thread, each waiting for
// its own FINISHED; the long-lived watcher (the poller) is started without waiting.
#pragma once

#include <QFuture>
#include <QObject>
#include <QPromise>
#include <QString>
#include <QStringList>

#include <deque>
#include <memory>

class QTimer;

namespace Qarnet {
namespace Utils {
class DaemonProxyBase;
class RemoteProcess;
} // namespace Utils
namespace Qarn {

class DnsController : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        // How long a one-shot command waits for its FINISHED.
        int replyTimeoutMs = 10000;
    };

    explicit DnsController(Utils::DaemonProxyBase* daemonProxy, QObject* parent = nullptr);
    DnsController(Utils::DaemonProxyBase* daemonProxy, const Options& options, QObject* parent = nullptr);
    ~DnsController() override;

    // GUI thread only. The futures yield true when dnsward ended with status 0.
    QFuture<bool> setServers(const QStringList& dns, bool save);
    QFuture<bool> restoreDns();
    void startPoller(const QStringList& dns, int port, const QString& key, bool custom);

    // The proxies of the last one-shot command and the last poller (null before the first).
    Utils::RemoteProcess* commandProcess() const { return m_commandProcess; }
    Utils::RemoteProcess* pollerProcess() const { return m_pollerProcess; }

    // Only address literals go to root's dnsward: an entry with a blank or a quote would add options.
    static bool isAddressLiteral(const QString& entry);

private:
    struct Pending
    {
        QString arguments;
        std::unique_ptr<QPromise<bool>> promise;
    };

    QFuture<bool> dnsCommand(const QString& arguments);
    QFuture<bool> refused(const QString& entry);
    bool listAccepted(const QStringList& dns, QString* refusedEntry) const;
    void runNext();
    void finishCurrent(int exitStatus);

    Utils::DaemonProxyBase* m_daemonProxy = nullptr;
    Options m_options;
    Utils::RemoteProcess* m_commandProcess = nullptr;
    Utils::RemoteProcess* m_pollerProcess = nullptr;
    std::deque<Pending> m_queue;
    // The command waiting for its reply; its promise is null while none runs.
    Pending m_current;
    QTimer* m_timer = nullptr;
};

} // namespace Qarn
} // namespace Qarnet
