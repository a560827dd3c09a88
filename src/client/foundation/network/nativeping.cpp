// One ICMP ping on a thread of its own, reported on the owner's thread.
#include "foundation/network/nativeping.h"

#include "foundation/network/pingworker.h"

#include <QDebug>

namespace Qarnet {
namespace Qarn {

// Hands each ping to a worker on a private thread through signals: start emits operate, and the
// worker's answer comes back through onWorkerThreadFinished. Calls that cross threads are queued,
// so start returns without waiting. The worker has no parent, as moveToThread requires.
NativePing::NativePing(QObject* parent) : QObject(parent), m_worker(new PingWorker)
{
    setObjectName(QStringLiteral("NativePing"));
    m_worker->moveToThread(&m_thread);
    connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    connect(this, &NativePing::operate, m_worker, &PingWorker::doWork);
    connect(this, &NativePing::cancelWork, m_worker, &PingWorker::cancelWork);
    connect(m_worker, &PingWorker::finished, this, &NativePing::onWorkerThreadFinished);
    m_thread.start();
}

NativePing::~NativePing()
{
    // Comes before quit, which takes effect only once the worker returns to its event loop.
    m_worker->cancelNow();
    m_thread.quit();
    m_thread.wait();
}

void NativePing::start(const QString& ip, int timeoutToWaitReplyFromPing, int countEchoRequestsToSend)
{
    emit operate(ip, timeoutToWaitReplyFromPing, countEchoRequestsToSend);
}

void NativePing::kill()
{
    qDebug().noquote() << objectName() + QStringLiteral(":  kill invoked");
    // Runs directly on the caller's thread, whereas cancelWork is queued until the worker's event
    // loop is free.
    m_worker->cancelNow();
    emit cancelWork();
}

void NativePing::onWorkerThreadFinished(bool success, uint rtt)
{
    emit finished(success, rtt);
}

} // namespace Qarn
} // namespace Qarnet
