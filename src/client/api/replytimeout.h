// Cuts off one web reply when its time runs out.
#pragma once

#include <QBasicTimer>
#include <QObject>

class QNetworkReply;

namespace Qarnet {

class ReplyTimeout : public QObject
{
    Q_OBJECT

public:
    // The time-out becomes a child of the reply and dies with it.
    static void set(QNetworkReply* reply, int milliseconds);

    ~ReplyTimeout() override;

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    ReplyTimeout(QNetworkReply* reply, int milliseconds);

    QBasicTimer m_timer;
};

} // namespace Qarnet
