// A fast reader of the provider's data-centre list. The toolkit's document tree made most of the
// time of a large list's read (one allocation per value, then freeing them all); this reader
// builds the records straight from the text. It takes only the plain shape: members of their
// usual JSON type, strings without "\u" escapes, integers that fit. Anything else, valid or not,
// makes it give up, and the toolkit's reading with its lenient conversions decides.
#include "api/serverlistreader.h"

#include <QStringDecoder>

#include <cstring>
#include <limits>
#include <utility>

namespace Qarnet {

namespace {

// Holds one data centre as parsed. read() turns these into DataCenter objects only after the whole
// document has parsed, so a give-up halfway leaves the caller's list as it was.
struct RawCentre
{
    QString ping, slug, city, code, name;
    QStringList pools;
    QList<Server> servers;
};

// A recursive-descent parser with one cursor, m_p. A method that succeeds leaves the cursor just
// behind what it consumed. One that fails may leave it anywhere, so a false has to travel up to
// document() and end the read; it must not be used to try another type.
class Parser
{
public:
    // Keeps pointers into the body and copies nothing, so the byte array must outlive the parser
    // unchanged.
    explicit Parser(const QByteArray& body) : m_p(body.constData()), m_end(body.constData() + body.size()) {}

    // On false, `success` and `centres` may already hold values from the part that was read. On
    // true the text was one object with nothing but white space around it.
    bool document(bool preinstalled, bool& success, QList<RawCentre>& centres)
    {
        bool sawSuccess = false;
        bool sawCentres = false;
        // A document without a "success" member therefore reads as unsuccessful.
        success = false;
        if (!object([&](const char* key, int length) {
                if (is(key, length, "success")) {
                    // For a repeated key once() returns true, the negation stops the chain before
                    // the value is touched, and the whole read gives up.
                    return !once(sawSuccess) && boolean(success);
                }
                if (is(key, length, "datacenters")) {
                    return !once(sawCentres) && array([&] { return centre(preinstalled, centres); });
                }
                // Unknown members are dropped, but their values must still be well formed for the
                // cursor to land on the next comma or brace.
                return skipValue(0);
            })) {
            return false;
        }
        space();
        return m_p == m_end;
    }

private:
    static bool is(const char* key, int length, const char* name)
    {
        // The key points into the body and has no terminating zero, so the lengths are compared
        // first. That also keeps "slug" from matching a longer key that begins with it.
        return std::strlen(name) == size_t(length) && std::memcmp(key, name, size_t(length)) == 0;
    }

    // A member given twice is left to the toolkit.
    static bool once(bool& seen)
    {
        const bool again = seen;
        seen = true;
        return again;
    }

    void space()
    {
        while (m_p < m_end && (*m_p == ' ' || *m_p == '\n' || *m_p == '\r' || *m_p == '\t')) {
            ++m_p;
        }
    }

    bool take(char c)
    {
        // On a mismatch only white space has been consumed, so the caller can go on to test for
        // another character, as object() does with '}' before it expects a key.
        space();
        if (m_p < m_end && *m_p == c) {
            ++m_p;
            return true;
        }
        return false;
    }

    bool peek(char c)
    {
        space();
        return m_p < m_end && *m_p == c;
    }

    bool word(const char* text)
    {
        const size_t n = std::strlen(text);
        // The remaining length is checked first so that the comparison can't run past the end.
        // What follows the word isn't checked here: in "truex" the word matches, and the caller
        // then fails on the 'x' where it needs a comma or a closing bracket.
        if (size_t(m_end - m_p) < n || std::memcmp(m_p, text, n) != 0) {
            return false;
        }
        m_p += n;
        return true;
    }

    // Calls `member` once per key with the cursor behind the colon; the callback must consume
    // exactly that member's value. A trailing comma as in {"a":1,} fails, since after a comma
    // rawKey() insists on a quote.
    template <typename Member> bool object(Member member)
    {
        if (!take('{')) {
            return false;
        }
        if (take('}')) {
            return true;
        }
        do {
            const char* key = nullptr;
            int length = 0;
            if (!rawKey(key, length) || !take(':') || !member(key, length)) {
                return false;
            }
        } while (take(','));
        return take('}');
    }

    // Works like object() without keys: `element` must consume exactly one value. It is not called
    // for [], which is a valid empty list.
    template <typename Element> bool array(Element element)
    {
        if (!take('[')) {
            return false;
        }
        if (take(']')) {
            return true;
        }
        do {
            if (!element()) {
                return false;
            }
        } while (take(','));
        return take(']');
    }

    // A key without escapes, as its bytes.
    bool rawKey(const char*& key, int& length)
    {
        if (!take('"')) {
            return false;
        }
        key = m_p;
        while (m_p < m_end && *m_p != '"') {
            // An escaped key could spell one of the known names in another way, so it can't just
            // be compared byte by byte or skipped as unknown.
            if (*m_p == '\\' || uchar(*m_p) < 0x20) {
                return false;
            }
            ++m_p;
        }
        if (m_p == m_end) {
            return false;
        }
        length = int(m_p - key);
        ++m_p;
        return true;
    }

    // Makes a first pass to find the closing quote and note what the text contains, then picks the
    // cheapest conversion that is right for it.
    bool string(QString& out)
    {
        if (!take('"')) {
            return false;
        }
        const char* start = m_p;
        bool ascii = true;
        bool escaped = false;
        while (m_p < m_end && *m_p != '"') {
            const uchar c = uchar(*m_p);
            if (c < 0x20) {
                return false;
            }
            if (c == '\\') {
                escaped = true;
                // Steps over the escaped character so that an escaped quote doesn't end the
                // string. The character isn't examined here; the switch below refuses whatever it
                // doesn't list.
                if (++m_p == m_end) {
                    return false;
                }
            } else if (c >= 0x80) {
                ascii = false;
            }
            ++m_p;
        }
        if (m_p == m_end) {
            return false;
        }
        // `stop` is the closing quote itself and so lies outside the text, while the cursor moves
        // behind it.
        const char* stop = m_p++;
        if (!escaped) {
            if (ascii) {
                // Bytes below 0x80 mean the same in Latin-1 and UTF-8, so plain text needs no
                // validating decoder.
                out = QString::fromLatin1(start, stop - start);
                return true;
            }
            return utf8(start, stop, out);
        }
        QByteArray bytes;
        // Each two-byte escape shrinks to one byte, so the result never outgrows this reservation.
        bytes.reserve(stop - start);
        for (const char* c = start; c < stop; ++c) {
            if (*c != '\\') {
                bytes.append(*c);
                continue;
            }
            // Reading one byte ahead stays inside the text, because the first pass accepted a
            // backslash only together with the character after it.
            switch (*++c) {
            case '"':
            case '\\':
            case '/':
                bytes.append(*c);
                break;
            case 'b':
                bytes.append('\b');
                break;
            case 'f':
                bytes.append('\f');
                break;
            case 'n':
                bytes.append('\n');
                break;
            case 'r':
                bytes.append('\r');
                break;
            case 't':
                bytes.append('\t');
                break;
            default: // "\u" and anything invalid
                return false;
            }
        }
        return utf8(bytes.constBegin(), bytes.constEnd(), out);
    }

    static bool utf8(const char* start, const char* stop, QString& out)
    {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        // decode() converts lazily, at the assignment to `out`, so hasError() has meaning only
        // after this line. Being stateless, the decoder counts a sequence cut off at the end as an
        // error instead of keeping it for a next call.
        out = decoder.decode(QByteArrayView(start, stop - start));
        return !decoder.hasError();
    }

    bool boolean(bool& out)
    {
        space();
        if (word("true")) {
            out = true;
            return true;
        }
        if (word("false")) {
            out = false;
            return true;
        }
        return false;
    }

    // An integer without fraction or exponent that fits in 32 bits.
    bool integer(qint32& out)
    {
        space();
        const char* start = m_p;
        const bool negative = m_p < m_end && *m_p == '-';
        if (negative) {
            ++m_p;
        }
        qint64 value = 0;
        const char* digits = m_p;
        // Eleven digits are already more than 32 bits can hold (at most ten), and they can't
        // overflow the 64-bit sum. A twelfth digit is left unread and refused by the check below.
        while (m_p < m_end && *m_p >= '0' && *m_p <= '9' && m_p - digits < 11) {
            value = value * 10 + (*m_p - '0');
            ++m_p;
        }
        const int count = int(m_p - digits);
        // Refuses a lone minus sign, leading zeros as in 007, and forms such as 50.0 or 5e1, even
        // where their value would be whole.
        if (count == 0 || (count > 1 && *digits == '0') ||
            (m_p < m_end && (*m_p == '.' || *m_p == 'e' || *m_p == 'E' || (*m_p >= '0' && *m_p <= '9')))) {
            m_p = start;
            return false;
        }
        value = negative ? -value : value;
        // The range is tested after the sign is applied, so -2147483648 passes while 2147483648
        // does not.
        if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max()) {
            return false;
        }
        out = qint32(value);
        return true;
    }

    // Checks only the form of a number and never computes it, so size and precision don't matter:
    // -1.5e+10 passes, while 01, 1. and 2e fail.
    bool skipNumber()
    {
        const char* start = m_p;
        if (m_p < m_end && *m_p == '-') {
            ++m_p;
        }
        auto digits = [this] {
            const char* from = m_p;
            while (m_p < m_end && *m_p >= '0' && *m_p <= '9') {
                ++m_p;
            }
            return m_p - from;
        };
        // Taken behind the sign, so that the leading-zero test also catches -01 but lets -0.5
        // through.
        const char* first = m_p;
        const auto whole = digits();
        if (whole == 0 || (whole > 1 && *first == '0')) {
            return false;
        }
        if (m_p < m_end && *m_p == '.') {
            ++m_p;
            if (digits() == 0) {
                return false;
            }
        }
        if (m_p < m_end && (*m_p == 'e' || *m_p == 'E')) {
            ++m_p;
            if (m_p < m_end && (*m_p == '+' || *m_p == '-')) {
                ++m_p;
            }
            if (digits() == 0) {
                return false;
            }
        }
        return m_p > start;
    }

    bool skipValue(int depth)
    {
        // Bounds the recursion, and with it the stack, on deeply nested input. The skipped
        // member's own value has depth 0; a value at depth 65 is refused.
        if (depth > 64) {
            return false;
        }
        space();
        if (m_p == m_end) {
            return false;
        }
        switch (*m_p) {
        case '"': {
            // The text is decoded although nobody wants it, so an escape or byte sequence that
            // string() refuses makes the reader give up in an unknown member too.
            QString ignored;
            return string(ignored);
        }
        case '{':
            return object([&](const char*, int) { return skipValue(depth + 1); });
        case '[':
            return array([&] { return skipValue(depth + 1); });
        case 't':
            return word("true");
        case 'f':
            return word("false");
        case 'n':
            return word("null");
        default:
            return skipNumber();
        }
    }

    // Appends the centre only when its whole object parsed. Absent members stay empty, whereas a
    // null or another type in a known member gives up.
    bool centre(bool preinstalled, QList<RawCentre>& centres)
    {
        RawCentre c;
        // One slot for each name recognised below; a new member needs its own index and a larger
        // array.
        bool seen[7] = {};
        const bool ok = object([&](const char* key, int length) {
            if (is(key, length, "ping_address")) {
                return !once(seen[0]) && string(c.ping);
            }
            if (is(key, length, "slug")) {
                return !once(seen[1]) && string(c.slug);
            }
            if (is(key, length, "city")) {
                return !once(seen[2]) && string(c.city);
            }
            if (is(key, length, "country")) {
                return !once(seen[3]) && string(c.code);
            }
            if (is(key, length, "country_name")) {
                return !once(seen[4]) && string(c.name);
            }
            if (is(key, length, "pools")) {
                return !once(seen[5]) && array([&] {
                    QString pool;
                    if (!string(pool)) {
                        return false;
                    }
                    c.pools.append(pool);
                    return true;
                });
            }
            if (is(key, length, "servers")) {
                return !once(seen[6]) && array([&] { return server(preinstalled, c.servers); });
            }
            return skipValue(0);
        });
        if (ok) {
            centres.append(std::move(c));
        }
        return ok;
    }

    bool server(bool preinstalled, QList<Server>& servers)
    {
        Server s;
        QString text;
        bool flag = false;
        qint32 number = 0;
        bool seen[8] = {};
        const bool ok = object([&](const char* key, int length) {
            if (is(key, length, "online")) {
                // The setter runs only once the value has parsed, and the comma operator turns its
                // call into a true for the chain. `flag`, `text` and `number` can be shared
                // between members because each is written just before it is used.
                return !once(seen[0]) && boolean(flag) && (s.setOnline(flag), true);
            }
            if (is(key, length, "ip")) {
                return !once(seen[1]) && string(text) && (s.setIp(text), true);
            }
            if (is(key, length, "ptr")) {
                return !once(seen[2]) && string(text) && (s.setPtr(text), true);
            }
            if (is(key, length, "name")) {
                return !once(seen[3]) && string(text) && (s.setName(text), true);
            }
            if (is(key, length, "load")) {
                return !once(seen[4]) && integer(number) && (s.setLoad(number), true);
            }
            if (is(key, length, "public_key")) {
                return !once(seen[5]) && string(text) && (s.setWireguardPubKey(text), true);
            }
            if (is(key, length, "multihop_wireguard_port")) {
                return !once(seen[6]) && integer(number) && (s.setMultihopWireguardPort(number), true);
            }
            if (is(key, length, "multihop_openvpn_port")) {
                return !once(seen[7]) && integer(number) && (s.setMultihopOpenVPNPort(number), true);
            }
            return skipValue(0);
        });
        if (!ok) {
            return false;
        }
        // Done after the object has been read, so that it overrides a "load" member wherever that
        // stood.
        if (preinstalled) {
            s.setLoad(50);
        }
        servers.append(s);
        return true;
    }

    const char* m_p;
    // One past the last byte; it is compared with the cursor but never read.
    const char* m_end;
};

} // namespace

ServerListReader::Result ServerListReader::read(const QByteArray& body, bool preinstalled, bool& success,
                                                DataCenterList& centres)
{
    QList<RawCentre> read;
    Parser parser(body);
    if (!parser.document(preinstalled, success, read)) {
        return Result::GiveUp;
    }
    // Cleared before `success` is looked at, so a well-formed answer that reports failure yields
    // an empty list and not the previous one.
    centres.clear();
    if (!success) {
        return Result::Read;
    }
    // An upper bound, as centres without servers are not appended.
    centres.reserve(read.size());
    for (const RawCentre& c : read) {
        // Every centre's country is recorded, also of one that is dropped for having no servers.
        DataCenter dc;
        dc.setPingAddress(c.ping);
        dc.setSlug(c.slug);
        dc.setCity(c.city);
        dc.setCountry(c.code, c.name);
        dc.setPools(c.pools);
        if (!c.servers.isEmpty()) {
            dc.setServers(c.servers);
            centres.append(dc);
        }
    }
    return Result::Read;
}

} // namespace Qarnet
