// The GUI-side stand-in for one process the daemon runs for it: sends its command lines through
// the daemon proxy and turns the replies with its own process name into signals and a state.
#pragma once

#include <QObject>
#include <QProcess>
#include <QString>

namespace Qarnet {
namespace Utils {

class RemoteProcess : public QObject
{
    Q_OBJECT

public:
    enum RemoteProcessState
    {
        NotRunning = 0,
        Starting = 1,
        Running = 2
    };
    Q_ENUM(RemoteProcessState)

    RemoteProcess(const QString& tag, bool flag, QObject* parent);

    virtual void start(const QString& cmd);
    virtual void stop(const QString& cmd);

    RemoteProcessState state() const;
    QString errorString() const;
    QString processTag() const { return m_processTag; }

    // The id the daemon link gave this proxy's line (DaemonProxyBase::lastSentId). Once set,
    // onProcessReply drops replies carrying another id; 0 matches by name only.
    void setRequestId(qint64 id) { m_requestId = id; }
    qint64 requestId() const { return m_requestId; }

signals:
    void error(int error);
    void errorOccurred(QProcess::ProcessError error);
    void executeCommand(QString cmd);
    void finished(int state);
    void started();

public slots:
    void onProcessOutput(QString process, QString payload);
    // onProcessOutput for the replies to this proxy's own request only.
    void onProcessReply(QString process, QString payload, qint64 id);

private:
    QString m_processTag;
    RemoteProcessState m_state = NotRunning;
    bool m_flag = false;
    qint64 m_requestId = 0;
};

} // namespace Utils
} // namespace Qarnet
