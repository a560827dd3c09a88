// One reply line of the daemon, parsed: request id, process name and payload, and the start or
// finish event a payload carries.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace Qarnet {
namespace Utils {

class Message
{
public:
    enum Kind
    {
        NoEvent = 0,
        Started = 1,
        Finished = 2
    };

    // "<id>,<reply name>::<payload>"; id 0 when the line cannot be routed.
    static Message parseDaemonProxyMessage(const QString& line);
    // The "::" fields of a payload, or an empty list when the payload is malformed.
    static QStringList parsePayload(const QString& payload);
    // The event of a payload: "STARTED::status::<code>" or "FINISHED::status::<code>".
    static Message parsePayloadToMessage(const QString& payload);

    qint64 id() const { return m_id; }
    QString process() const { return m_process; }
    QString payload() const { return m_payload; }
    int status() const { return m_status; }
    bool isValid() const { return m_kind != NoEvent; }
    bool started() const { return m_kind == Started; }
    bool finished() const { return m_kind == Finished; }

    static const char* const kStarted;
    static const char* const kFinished;
    static const char* const kSeparator;

private:
    qint64 m_id = 0;
    QString m_process;
    QString m_payload;
    int m_kind = NoEvent;
    int m_status = 0;
};

} // namespace Utils
} // namespace Qarnet
