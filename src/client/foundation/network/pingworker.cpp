// Runs the ICMP engine on the ping's own thread.
#include "foundation/network/pingworker.h"

namespace Qarnet {
namespace Qarn {

// Passes a job to the engine and relays its result as this object's own signal.
PingWorker::PingWorker()
{
    connect(&m_pinger, &PingUnix2::finished, this, &PingWorker::finishedHandler);
    connect(this, &PingWorker::cancelWorkSignal, &m_pinger, &PingUnix2::kill);
}

void PingWorker::cancelNow()
{
    m_pinger.kill();
}

void PingWorker::doWork(QString ip, int timeoutToWaitReplyFromPing, int countEchoRequestsToSend)
{
    m_pinger.start(ip, timeoutToWaitReplyFromPing, countEchoRequestsToSend);
}

void PingWorker::cancelWork()
{
    // Reaches kill by a direct connection, as the engine lives on the same thread; a job under way
    // there has to return first.
    emit cancelWorkSignal();
}

void PingWorker::finishedHandler(bool success, uint rtt)
{
    emit finished(success, rtt);
}

} // namespace Qarn
} // namespace Qarnet
