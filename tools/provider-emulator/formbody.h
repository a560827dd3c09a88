// Strict decoder of application/x-www-form-urlencoded bodies, so that an encoding fault of a client shows.
#pragma once

#include <QJsonArray>
#include <QList>
#include <QPair>
#include <QString>

namespace Qarnet::Emulator {

class FormBody
{
public:
    // Decodes "key=value" pairs joined by "&": "+" is a blank, "%XX" a byte, the bytes UTF-8.
    // Refuses what a correct encoder never writes: empty pairs, raw characters that must be
    // escaped (a blank, "=" in a value, non-ASCII, "%" without two hex digits), invalid UTF-8
    // and a key given twice.
    static FormBody decode(const QByteArray& raw);

    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    const QList<QPair<QString, QString>>& fields() const { return m_fields; }
    bool has(const QString& key) const;
    QString value(const QString& key) const;
    // [[key, value], ...] in body order.
    QJsonArray toJson() const;

private:
    static bool decodePart(const QByteArray& part, QString& out, QString& error);

    QList<QPair<QString, QString>> m_fields;
    QString m_error;
};

} // namespace Qarnet::Emulator
