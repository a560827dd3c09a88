// The GUI-side stand-in for one process the daemon runs for it.
#include "foundation/ipc/remoteprocess.h"

#include "foundation/ipc/message.h"

#include <QDebug>

namespace Qarnet {
namespace Utils {

RemoteProcess::RemoteProcess(const QString& tag, bool flag, QObject* parent)
    : QObject(parent), m_processTag(tag), m_flag(flag)
{
}

void RemoteProcess::start(const QString& cmd)
{
    emit executeCommand(cmd);
    m_state = Starting;
}

void RemoteProcess::stop(const QString& cmd)
{
    emit executeCommand(cmd);
}

RemoteProcess::RemoteProcessState RemoteProcess::state() const
{
    return m_state;
}

QString RemoteProcess::errorString() const
{
    const QString text = QStringLiteral("RemoteProcess: errorString");
    qDebug().noquote() << text;
    return text;
}

void RemoteProcess::onProcessOutput(QString process, QString payload)
{
    // Every reply reaches every process proxy; the name decides, the request id does not.
    if (process != m_processTag)
        return;
    const Message message = Message::parsePayloadToMessage(payload);
    if (!message.isValid())
        return;
    // Listeners see the state as it was while the signal runs.
    if (message.finished()) {
        emit finished(message.status());
        m_state = NotRunning;
    } else if (message.status() == 0) {
        emit started();
        m_state = Running;
    } else {
        emit error(message.status());
        m_state = NotRunning;
    }
}

void RemoteProcess::onProcessReply(QString process, QString payload, qint64 id)
{
    // Another request's reply under the same name: a poller the daemon killed, or its own lines.
    if (m_requestId != 0 && id != m_requestId)
        return;
    onProcessOutput(process, payload);
}

} // namespace Utils
} // namespace Qarnet
