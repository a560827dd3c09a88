// One ICMP ping on a thread of its own, reported on the owner's thread.
#pragma once

#include <QObject>
#include <QString>
#include <QThread>

namespace Qarnet {
namespace Qarn {

class PingWorker;

class NativePing : public QObject
{
    Q_OBJECT
public:
    explicit NativePing(QObject* parent = nullptr);
    // Cancels a ping in progress and waits for the thread, which then ends within one 10 ms slice.
    ~NativePing() override;

    void start(const QString& ip, int timeoutToWaitReplyFromPing, int countEchoRequestsToSend);

signals:
    void finished(bool success, uint rtt);
    void operate(QString ip, int timeoutToWaitReplyFromPing, int countEchoRequestsToSend);
    void cancelWork();

public slots:
    // Takes effect at once, from the caller's thread; a cancelled ping reports nothing.
    void kill();

protected slots:
    void onWorkerThreadFinished(bool success, uint rtt);

private:
    QThread m_thread;
    PingWorker* m_worker; // lives on m_thread, deleted when it ends
};

} // namespace Qarn
} // namespace Qarnet
