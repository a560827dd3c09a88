// Runs the ICMP engine on the ping's own thread.
#pragma once

#include "foundation/network/pingunix2.h"

#include <QObject>
#include <QString>

namespace Qarnet {
namespace Qarn {

class PingWorker : public QObject
{
    Q_OBJECT
public:
    PingWorker();

    // Called from the owner's thread: the engine checks the flag every 10 ms slice, so the
    // cancel takes effect at once, while a queued cancel would wait for the whole ping.
    void cancelNow();

signals:
    void finished(bool success, uint rtt);
    void cancelWorkSignal();

public slots:
    void doWork(QString ip, int timeoutToWaitReplyFromPing, int countEchoRequestsToSend);
    void cancelWork();

protected slots:
    void finishedHandler(bool success, uint rtt);

private:
    PingUnix2 m_pinger{this}; // a child, so it moves to the ping thread with the worker
};

} // namespace Qarn
} // namespace Qarnet
