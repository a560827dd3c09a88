// One reply line of the daemon, parsed.
#include "foundation/ipc/message.h"

#include <QDebug>

namespace Qarnet {
namespace Utils {

const char* const Message::kStarted = "STARTED";
const char* const Message::kFinished = "FINISHED";
const char* const Message::kSeparator = "::";

// Splits at the first comma, then at the first separator. "7,/a/b::STARTED::status::0" gives id 7,
// process "b" and payload "STARTED::status::0".
Message Message::parseDaemonProxyMessage(const QString& line)
{
    const int comma = line.indexOf(QLatin1Char(','));
    if (comma < 0 || comma == line.size() - 1)
        return Message();

    bool ok = false;
    const qint64 id = line.left(comma).toLongLong(&ok);
    const QString rest = line.mid(comma + 1);
    const QLatin1String separator(kSeparator);

    const int payloadStart = rest.indexOf(separator);
    const QString name = payloadStart < 0 ? rest : rest.left(payloadStart);
    // Without a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
    const QString process = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    if (process.isEmpty()) {
        qWarning() << "Message: unknown command:" << rest;
        return Message();
    }

    Message message;
    // An id that is not a number does not reject the line; name and payload are still returned.
    message.m_id = ok ? id : 0;
    message.m_process = process;
    message.m_payload = payloadStart < 0 ? QString() : rest.mid(payloadStart + separator.size());
    return message;
}

QStringList Message::parsePayload(const QString& payload)
{
    // Empty fields are kept, so "FINISHED::status::" still counts as three fields.
    const QStringList fields =
        payload.split(QLatin1String(kSeparator), Qt::KeepEmptyParts, Qt::CaseSensitive);
    const bool event = !fields.isEmpty() && (fields.first() == QLatin1String(kFinished) ||
                                             fields.first() == QLatin1String(kStarted));
    // An event needs exactly three fields, which lets parsePayloadToMessage read index 2
    // unchecked; other payloads need at least two.
    if (fields.size() < 2 || (event && fields.size() != 3)) {
        qWarning() << "Message: wrong output payload:" << payload;
        return QStringList();
    }
    return fields;
}

// Fills in only kind and status. A payload that is malformed or no event gives a message whose
// isValid() is false.
Message Message::parsePayloadToMessage(const QString& payload)
{
    Message message;
    const QStringList fields = parsePayload(payload);
    if (fields.isEmpty())
        return message;
    if (fields.first() == QLatin1String(kFinished))
        message.m_kind = Finished;
    else if (fields.first() == QLatin1String(kStarted))
        message.m_kind = Started;
    else
        return message;
    // A code that is not a number, or too large for an int, reads as 0.
    message.m_status = fields.at(2).toInt();
    return message;
}

} // namespace Utils
} // namespace Qarnet
