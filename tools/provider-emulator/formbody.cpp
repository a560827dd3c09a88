// Strict decoder of application/x-www-form-urlencoded bodies.
#include "formbody.h"

#include <QSet>
#include <QStringDecoder>

namespace Qarnet::Emulator {

namespace {

// What a URL query may hold unescaped besides "+" (RFC 3986 query characters, "[" and "]" included,
// which Qt's query encoder leaves as they are).
bool isRawAllowed(char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '\'':
    case '(':
    case ')':
    case '*':
    case ',':
    case ';':
    case ':':
    case '@':
    case '/':
    case '?':
    case '[':
    case ']':
        return true;
    default:
        return false;
    }
}

// Takes both letter cases; -1 marks any other character, which decodePart reports as a malformed
// escape.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

} // namespace

bool FormBody::decodePart(const QByteArray& part, QString& out, QString& error)
{
    // Bytes are collected first and decoded as UTF-8 at the end, because one character can span
    // several escapes: "%C3%A9" is a single letter.
    QByteArray bytes;
    bytes.reserve(part.size());
    for (qsizetype i = 0; i < part.size(); ++i) {
        const char c = part.at(i);
        if (c == '+') {
            bytes.append(' ');
        } else if (c == '%') {
            // A "%" with fewer than two characters after it gives -1 without reading past the end.
            // "%2B" gives 2 * 16 + 11 = 43, a plus sign.
            const int hi = i + 2 < part.size() ? hexValue(part.at(i + 1)) : -1;
            const int lo = hi >= 0 ? hexValue(part.at(i + 2)) : -1;
            if (hi < 0 || lo < 0) {
                error = QStringLiteral("malformed percent escape at \"%1\"")
                            .arg(QString::fromLatin1(part.mid(i, 3).toPercentEncoding()));
                return false;
            }
            bytes.append(char(hi * 16 + lo));
            i += 2;
        } else if (isRawAllowed(c)) {
            bytes.append(c);
        } else {
            // The cast to uchar keeps a byte above 0x7f from being widened as a negative number:
            // 0xe9 is shown as e9.
            error = QStringLiteral("byte 0x%1 must be percent-encoded")
                        .arg(uint(uchar(c)), 2, 16, QLatin1Char('0'));
            return false;
        }
    }
    // Stateless makes a sequence cut off at the end an error instead of waiting for more input.
    // The conversion runs on assignment to out, so hasError() has to be asked after it.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    out = decoder.decode(bytes);
    if (decoder.hasError()) {
        error = QStringLiteral("decoded bytes are not UTF-8");
        return false;
    }
    return true;
}

FormBody FormBody::decode(const QByteArray& raw)
{
    FormBody form;
    // Splitting an empty body would give one empty pair and thus an error; no body at all is a
    // valid form without fields.
    if (raw.isEmpty())
        return form;
    QSet<QString> seen;
    const QList<QByteArray> pairs = raw.split('&');
    for (qsizetype n = 0; n < pairs.size(); ++n) {
        const QByteArray& pair = pairs.at(n);
        if (pair.isEmpty()) {
            form.m_error = QStringLiteral("empty field %1").arg(n + 1);
            break;
        }
        const qsizetype eq = pair.indexOf('=');
        // A pair without "=" is a key with an empty value. Otherwise the first "=" divides the
        // pair, and another one in the value is refused below.
        const QByteArray rawKey = eq < 0 ? pair : pair.left(eq);
        const QByteArray rawValue = eq < 0 ? QByteArray() : pair.mid(eq + 1);
        if (rawKey.isEmpty()) {
            form.m_error = QStringLiteral("field %1 has no key").arg(n + 1);
            break;
        }
        if (rawValue.contains('=')) {
            form.m_error = QStringLiteral("unescaped \"=\" in the value of field %1").arg(n + 1);
            break;
        }
        QString key, value, error;
        if (!decodePart(rawKey, key, error) || !decodePart(rawValue, value, error)) {
            form.m_error = QStringLiteral("field %1: %2").arg(n + 1).arg(error);
            break;
        }
        // Compares decoded keys, so "a=1&%61=2" counts as a key given twice.
        if (seen.contains(key)) {
            form.m_error = QStringLiteral("key \"%1\" given twice").arg(key);
            break;
        }
        seen.insert(key);
        form.m_fields.append({key, value});
    }
    // A failed form carries its error and no fields, so the pairs read before the fault are not
    // mistaken for the whole body.
    if (!form.ok())
        form.m_fields.clear();
    return form;
}

bool FormBody::has(const QString& key) const
{
    for (const auto& field : m_fields) {
        if (field.first == key)
            return true;
    }
    return false;
}

// A missing key and an empty value both read as empty text; has() tells them apart.
QString FormBody::value(const QString& key) const
{
    for (const auto& field : m_fields) {
        if (field.first == key)
            return field.second;
    }
    return {};
}

QJsonArray FormBody::toJson() const
{
    // Pairs in an array keep the body order, whereas a QJsonObject would sort them by key.
    QJsonArray out;
    for (const auto& field : m_fields)
        out.append(QJsonArray{field.first, field.second});
    return out;
}

} // namespace Qarnet::Emulator
