// The setdns lines, one-shot commands in turn with a time limit, and the poller.
#include "vpn/dnscontroller.h"

#include "foundation/ipc/daemonproxybase.h"
#include "foundation/ipc/remoteprocess.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QTimer>

namespace Qarnet {
namespace Qarn {

namespace {

// Builds setdns lines and sends them through the daemon proxy. One-shot commands wait in a queue:
// dnsCommand adds one, runNext starts the front one, and finishCurrent, reached by reply, error or
// timeout, settles its promise and starts the next. One timer and one m_current are enough because
// a single command is in flight at a time. The poller stays outside the queue, but its address
// list passes the same check.
const char* const kTag = "setdns";

void logFramed(const QString& word, const QString& line)
{
    const QString row(50, QLatin1Char('-'));
    qDebug().noquote() << row;
    qDebug().noquote() << "        " + word + " : " + Utils::DaemonProxyBase::textForLog(line);
    qDebug().noquote() << row;
}

} // namespace

DnsController::DnsController(Utils::DaemonProxyBase* daemonProxy, QObject* parent)
    : DnsController(daemonProxy, Options(), parent)
{
}

DnsController::DnsController(Utils::DaemonProxyBase* daemonProxy, const Options& options, QObject* parent)
    : QObject(parent), m_daemonProxy(daemonProxy), m_options(options), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    // Any status but 0 yields false, so -1 serves for a timeout and an error alike. The timeout
    // ends only the wait; no line is sent to stop the command.
    connect(m_timer, &QTimer::timeout, this, [this] { finishCurrent(-1); });
}

DnsController::~DnsController()
{
    // Both proxies were created without a parent, so they are deleted here. Their connections go
    // with them, before the promises are settled below.
    delete m_pollerProcess;
    delete m_commandProcess;
    // Callers waiting on a future learn that nothing was set.
    if (m_current.promise) {
        m_current.promise->addResult(false);
        m_current.promise->finish();
    }
    // Queued commands were never sent, but a promise destroyed unfinished would cancel its future
    // without a result.
    for (Pending& pending : m_queue) {
        pending.promise->addResult(false);
        pending.promise->finish();
    }
}

bool DnsController::isAddressLiteral(const QString& entry)
{
    // The address parser forgives blanks and takes scope names; dnsward gets neither.
    for (const QChar ch : entry) {
        const bool allowed = ch.isDigit() || (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) ||
                             (ch >= QLatin1Char('A') && ch <= QLatin1Char('F')) || ch == QLatin1Char('.') ||
                             ch == QLatin1Char(':');
        // This turns away a comma as well, so one entry cannot become two in the joined --dns
        // list.
        if (!allowed)
            return false;
    }
    // The character test alone would pass "beef" or "1.2.3.4.5"; the parser decides whether the
    // text is an address.
    return Utils::isIPv4(entry) || Utils::isIPv6(entry);
}

bool DnsController::listAccepted(const QStringList& dns, QString* refusedEntry) const
{
    for (const QString& entry : dns) {
        if (!isAddressLiteral(entry)) {
            *refusedEntry = entry;
            return false;
        }
    }
    return true;
}

QFuture<bool> DnsController::refused(const QString& entry)
{
    qWarning().noquote() << "{DnsController} Not an IP address, DNS not changed:" << entry;
    // The future keeps the result after this local promise is gone, so the caller gets a finished
    // false and the queue is not touched.
    QPromise<bool> promise;
    QFuture<bool> future = promise.future();
    promise.start();
    promise.addResult(false);
    promise.finish();
    return future;
}

QFuture<bool> DnsController::setServers(const QStringList& dns, bool save)
{
    QString bad;
    if (!listAccepted(dns, &bad))
        return refused(bad);
    QString arguments = QStringLiteral("set");
    if (save)
        arguments += QStringLiteral(" --save ");
    // An empty list leaves the option out altogether. Without save, entries A and B give "set
    // --dns A,B".
    if (!dns.isEmpty())
        arguments += QStringLiteral(" --dns ") + dns.join(QLatin1Char(','));
    return dnsCommand(arguments);
}

QFuture<bool> DnsController::restoreDns()
{
    return dnsCommand(QStringLiteral("restore"));
}

QFuture<bool> DnsController::dnsCommand(const QString& arguments)
{
    Pending pending{arguments, std::make_unique<QPromise<bool>>()};
    // Taken before the move below, which leaves pending.promise null.
    QFuture<bool> future = pending.promise->future();
    pending.promise->start();
    m_queue.push_back(std::move(pending));
    // If a command is in flight, its finishCurrent will start this one in turn.
    if (!m_current.promise)
        runNext();
    return future;
}

void DnsController::runNext()
{
    if (m_current.promise || m_queue.empty())
        return;
    m_current = std::move(m_queue.front());
    m_queue.pop_front();
    const QString line = QStringLiteral("setdns ") + m_current.arguments;
    logFramed(QStringLiteral("START"), line);

    // The previous command's proxy may be the one whose signal brought us here.
    if (m_commandProcess)
        m_commandProcess->deleteLater();
    m_commandProcess = new Utils::RemoteProcess(QString::fromLatin1(kTag), false, nullptr);
    Utils::RemoteProcess* process = m_commandProcess;
    // Connected before start(), so that both the outgoing line and an early reply find their
    // receivers.
    connect(process, &Utils::RemoteProcess::executeCommand, m_daemonProxy,
            &Utils::DaemonProxyBase::sendCommand);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::processOutput, process,
            &Utils::RemoteProcess::onProcessReply);
    connect(process, &Utils::RemoteProcess::error, this, [this] { finishCurrent(-1); });
    connect(process, &Utils::RemoteProcess::finished, this, [this](int status) { finishCurrent(status); });

    qDebug().noquote() << "DnsController command : " + Utils::DaemonProxyBase::textForLog(line);
    process->start(line);
    // A poller the daemon kills for this line answers under the same name; only our id ends the wait.
    process->setRequestId(m_daemonProxy->lastSentId());
    m_timer->start(m_options.replyTimeoutMs);
}

void DnsController::finishCurrent(int exitStatus)
{
    if (!m_current.promise)
        return;
    m_timer->stop();
    if (m_commandProcess) {
        // Both directions are cut, so a late reply to this command cannot finish the next one.
        QObject::disconnect(m_commandProcess, nullptr, nullptr, nullptr);
        QObject::disconnect(m_daemonProxy, nullptr, m_commandProcess, nullptr);
    }
    logFramed(QStringLiteral("DONE"), QStringLiteral("setdns ") + m_current.arguments);
    // m_current is cleared before the promise finishes, because a continuation may call setServers
    // at once. That call then starts the front of the queue itself, and the runNext() below
    // returns without doing anything.
    Pending done = std::move(m_current);
    m_current = Pending();
    done.promise->addResult(exitStatus == 0);
    done.promise->finish();
    runNext();
}

void DnsController::startPoller(const QStringList& dns, int port, const QString& key, bool custom)
{
    QString bad;
    if (!listAccepted(dns, &bad)) {
        qWarning().noquote() << "{DnsController} Not an IP address, DNS poller not started:" << bad;
        return;
    }
    // There is one poller proxy at a time. Deleting the old one only ends listening to it; no stop
    // line is sent from here.
    delete m_pollerProcess;
    m_pollerProcess = new Utils::RemoteProcess(QString::fromLatin1(kTag), false, nullptr);
    connect(m_pollerProcess, &Utils::RemoteProcess::executeCommand, m_daemonProxy,
            &Utils::DaemonProxyBase::sendCommand);
    connect(m_daemonProxy, &Utils::DaemonProxyBase::processOutput, m_pollerProcess,
            &Utils::RemoteProcess::onProcessReply);

    // With custom set, key K, port 5000 and server A, the line becomes "setdns set -c -n --key K
    // --port 5000 --dns A".
    QString line = QStringLiteral("setdns set -c");
    if (custom)
        line += QStringLiteral(" -n");
    line += QStringLiteral(" --key ") + key + QStringLiteral(" --port ") + QString::number(port);
    if (!dns.isEmpty())
        line += QStringLiteral(" --dns ") + dns.join(QLatin1Char(','));
    logFramed(QStringLiteral("START"), line);
    // Neither finished nor error is connected for the poller, so its end changes nothing in this
    // controller.
    m_pollerProcess->start(line);
    m_pollerProcess->setRequestId(m_daemonProxy->lastSentId());
}

} // namespace Qarn
} // namespace Qarnet
