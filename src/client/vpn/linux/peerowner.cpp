// The peer lookup over /proc/thread-self/net: that folder shows the calling thread's network
// namespace, where /proc/self/net would show the main thread's.
#include "vpn/linux/peerowner.h"

#include <QFile>
#include <QList>

#include <cstring>
#include <set>

namespace Qarnet {
namespace Qarn {

namespace {

constexpr int kTcpEstablished = 0x01;

struct Endpoint
{
    Q_IPV6ADDR address{};
    bool any = false;
    quint16 port = 0;
};

// An IPv4 address as the IPv4-mapped IPv6 address: a dual-stack socket lists it so in the
// tables of IPv6.
Q_IPV6ADDR normalised(const QHostAddress& address)
{
    Q_IPV6ADDR bytes{};
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        const quint32 v4 = address.toIPv4Address();
        bytes[10] = bytes[11] = 0xff;
        bytes[12] = quint8(v4 >> 24);
        bytes[13] = quint8(v4 >> 16);
        bytes[14] = quint8(v4 >> 8);
        bytes[15] = quint8(v4);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        bytes = address.toIPv6Address();
    }
    return bytes;
}

// "0100007F:1D51" or 32 hex digits and a port. The kernel prints each 32-bit word of the
// address as it lies in memory, read as a native integer: copying the parsed word back gives
// the address bytes on either byte order.
bool parseEndpoint(const QByteArray& text, Endpoint& out)
{
    const int colon = text.indexOf(':');
    if (colon < 0)
        return false;
    bool ok = false;
    out.port = text.mid(colon + 1).toUShort(&ok, 16);
    if (!ok)
        return false;
    const QByteArray hex = text.left(colon);
    out.address = Q_IPV6ADDR{};
    if (hex.size() == 8) {
        const quint32 word = hex.toUInt(&ok, 16);
        if (!ok)
            return false;
        out.address[10] = out.address[11] = 0xff;
        std::memcpy(&out.address[12], &word, 4);
        out.any = word == 0;
        return true;
    }
    if (hex.size() != 32)
        return false;
    bool zero = true;
    for (int i = 0; i < 4; ++i) {
        const quint32 word = hex.mid(8 * i, 8).toUInt(&ok, 16);
        if (!ok)
            return false;
        std::memcpy(&out.address[4 * i], &word, 4);
        zero = zero && word == 0;
    }
    out.any = zero;
    return true;
}

bool sameAddress(const Q_IPV6ADDR& a, const Q_IPV6ADDR& b)
{
    return std::memcmp(&a, &b, sizeof(Q_IPV6ADDR)) == 0;
}

QByteArray readProcFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    // The size of a /proc file reads as 0: read to its end.
    QByteArray all;
    for (;;) {
        const QByteArray chunk = file.read(64 * 1024);
        if (chunk.isEmpty())
            break;
        all += chunk;
    }
    return all;
}

} // namespace

std::optional<quint32> PeerOwner::uid(Protocol protocol, const QHostAddress& peerAddress, quint16 peerPort,
                                      const QHostAddress& localAddress, quint16 localPort)
{
    const QString base = protocol == Protocol::Tcp ? QStringLiteral("/proc/thread-self/net/tcp")
                                                   : QStringLiteral("/proc/thread-self/net/udp");
    const QByteArray tables = readProcFile(base) + readProcFile(base + QLatin1Char('6'));
    return uidInTable(protocol, tables, peerAddress, peerPort, localAddress, localPort);
}

std::optional<quint32> PeerOwner::uidInTable(Protocol protocol, const QByteArray& table,
                                             const QHostAddress& peerAddress, quint16 peerPort,
                                             const QHostAddress& localAddress, quint16 localPort)
{
    const Q_IPV6ADDR peer = normalised(peerAddress);
    const Q_IPV6ADDR local = normalised(localAddress);
    std::set<quint32> owners;
    for (const QByteArray& line : table.split('\n')) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8)
            continue;
        Endpoint from, to;
        if (!parseEndpoint(fields.at(1), from) || !parseEndpoint(fields.at(2), to))
            continue;
        bool stateOk = false, ownerOk = false;
        const int state = fields.at(3).toInt(&stateOk, 16);
        const quint32 owner = fields.at(7).toUInt(&ownerOk);
        const bool ok = stateOk && ownerOk;
        if (!ok || from.port != peerPort)
            continue;
        const bool toUs = to.port == localPort && sameAddress(to.address, local);
        bool matches = false;
        if (protocol == Protocol::Tcp) {
            // Only a live connection names its owner: a closed one that lingers in TIME_WAIT
            // is listed with uid 0.
            matches = state == kTcpEstablished && sameAddress(from.address, peer) && toUs;
        } else {
            const bool unconnected = to.port == 0 && to.any;
            matches = (from.any || sameAddress(from.address, peer)) && (toUs || unconnected);
        }
        if (matches)
            owners.insert(owner);
    }
    if (owners.size() != 1)
        return std::nullopt;
    return *owners.begin();
}

} // namespace Qarn
} // namespace Qarnet
