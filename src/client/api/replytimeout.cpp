// Cuts off one web reply when its time runs out.
#include "api/replytimeout.h"

#include <QDebug>
#include <QNetworkReply>
#include <QTimerEvent>

namespace Qarnet {

ReplyTimeout::ReplyTimeout(QNetworkReply* reply, int milliseconds) : QObject(reply)
{
    if (reply && reply->isRunning()) {
        m_timer.start(milliseconds, this);
    }
}

ReplyTimeout::~ReplyTimeout()
{
    if (m_timer.isActive()) {
        m_timer.stop();
    }
}

void ReplyTimeout::set(QNetworkReply* reply, int milliseconds)
{
    new ReplyTimeout(reply, milliseconds);
}

void ReplyTimeout::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timer.timerId()) {
        QObject::timerEvent(event);
        return;
    }
    m_timer.stop();
    auto* reply = qobject_cast<QNetworkReply*>(parent());
    if (!reply) {
        qDebug().noquote() << "ReplyTimeout: Deleted reply";
        return;
    }
    if (!reply->isRunning()) {
        return;
    }
    // Closing a running reply cancels it: it finishes at once with OperationCanceledError.
    reply->close();
    qDebug().noquote() << QStringLiteral("ReplyTimeout: Reply '%1', cancelled by timer").arg(reply->url().toString());
}

} // namespace Qarnet
