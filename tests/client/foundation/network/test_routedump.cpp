// The rtnetlink route-dump reader as a pure parser, fed canned datagrams: the default route it
// picks, the messages it passes over, and truncated or malformed ones, which it must neither
// trust nor read past. Built with AddressSanitizer, so a read beyond a datagram aborts.
#include "foundation/network/linux/routedump.h"

#include <QtTest>

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <vector>

using Qarnet::Utils::RouteDump;

namespace {

// Builds rtnetlink messages in the kernel's layout, feeds them to a RouteDump and compares the
// step, the gateway, the interface and the error it ends with. The helpers nest: attribute() makes
// the parts of route(), which message() wraps in a header, and since messages are padded, a
// datagram is just messages joined with +. claimingMore() and fromRequest() alter the header of a
// finished message. Each row of the table runs twice, at an even and at an odd address.
constexpr quint32 kSequence = 7;
constexpr quint32 kPort = 4242;

template <typename T> QByteArray bytesOf(const T& value)
{
    return QByteArray(reinterpret_cast<const char*>(&value), sizeof(value));
}

// Messages and attributes both start at multiples of 4, so 6 bytes become 8. The length fields
// leave the padding out, which is why the callers set them from the unpadded size.
QByteArray padded(QByteArray bytes)
{
    bytes.append(QByteArray(int(NLMSG_ALIGN(bytes.size()) - bytes.size()), '\0'));
    return bytes;
}

QByteArray attribute(quint16 type, const QByteArray& payload)
{
    rtattr header{};
    header.rta_len = static_cast<unsigned short>(RTA_LENGTH(payload.size()));
    header.rta_type = type;
    return padded(bytesOf(header) + payload);
}

QByteArray address(const char* dotted)
{
    in_addr value{};
    inet_pton(AF_INET, dotted, &value);
    return bytesOf(value);
}

QByteArray message(quint16 type, const QByteArray& body, quint32 sequence = kSequence, quint32 port = kPort)
{
    nlmsghdr header{};
    header.nlmsg_len = NLMSG_LENGTH(body.size());
    header.nlmsg_type = type;
    header.nlmsg_seq = sequence;
    header.nlmsg_pid = port;
    return padded(bytesOf(header) + body);
}

// The defaults describe a default route: destination length 0, IPv4, main table. A row can make a
// route that must not count by changing one of them.
QByteArray route(const QByteArray& attributes, unsigned char dstLength = 0, unsigned char family = AF_INET,
                 unsigned char table = RT_TABLE_MAIN)
{
    rtmsg header{};
    header.rtm_family = family;
    header.rtm_dst_len = dstLength;
    header.rtm_table = table;
    header.rtm_type = RTN_UNICAST;
    return message(RTM_NEWROUTE, bytesOf(header) + attributes);
}

QByteArray viaGateway(const char* gateway, int interfaceIndex, quint32 metric = 0)
{
    return attribute(RTA_GATEWAY, address(gateway)) + attribute(RTA_OIF, bytesOf(interfaceIndex)) +
           attribute(RTA_PRIORITY, bytesOf(metric));
}

QByteArray done(quint32 sequence = kSequence)
{
    return message(NLMSG_DONE, bytesOf(int(0)), sequence);
}

// A netlink error carries the errno negated, while RouteDump::error() is expected to give it back
// positive.
QByteArray error(int code)
{
    nlmsgerr body{};
    body.error = -code;
    return message(NLMSG_ERROR, bytesOf(body));
}

// The hop's length covers its header and its own attributes, 8 + 8 = 16 bytes here, and the
// interface stands in the hop header instead of an RTA_OIF attribute.
QByteArray multipath(const char* gateway, int interfaceIndex)
{
    const QByteArray hopAttributes = attribute(RTA_GATEWAY, address(gateway));
    rtnexthop hop{};
    hop.rtnh_len = static_cast<unsigned short>(RTNH_LENGTH(hopAttributes.size()));
    hop.rtnh_ifindex = interfaceIndex;
    return attribute(RTA_MULTIPATH, bytesOf(hop) + hopAttributes);
}

// The datagram with its first message's length field set to claim more than there is.
QByteArray claimingMore(QByteArray datagram, int extra)
{
    nlmsghdr header{};
    std::memcpy(&header, datagram.constData(), sizeof header);
    // extra may be negative: the unsigned length wraps round to the right value, so 20 with -20
    // becomes 0.
    header.nlmsg_len += extra;
    std::memcpy(datagram.data(), &header, sizeof header);
    return datagram;
}

// The message as the answer to another request would carry it.
QByteArray fromRequest(QByteArray datagram, quint32 sequence, quint32 port)
{
    nlmsghdr header{};
    std::memcpy(&header, datagram.constData(), sizeof header);
    header.nlmsg_seq = sequence;
    header.nlmsg_pid = port;
    std::memcpy(datagram.data(), &header, sizeof header);
    return datagram;
}

} // namespace

class TestRouteDump : public QObject
{
    Q_OBJECT
private slots:
    void picksTheDefaultRoute_data();
    void picksTheDefaultRoute();
};

void TestRouteDump::picksTheDefaultRoute_data()
{
    QTest::addColumn<QList<QByteArray>>("datagrams");
    QTest::addColumn<QString>("step"); // after the last datagram: more, done or failed
    QTest::addColumn<QString>("gateway");
    QTest::addColumn<int>("interfaceIndex");
    QTest::addColumn<int>("error");

    using List = QList<QByteArray>;
    QTest::newRow("one default route") << List{route(viaGateway("10.0.0.1", 2)) + done()} << "done"
                                       << "10.0.0.1" << 2 << 0;
    // The best route stands in the middle, so neither the first nor the last one read may win by
    // its place.
    QTest::newRow("the lowest metric wins")
        << List{route(viaGateway("10.0.0.9", 3, 500)) + route(viaGateway("10.0.0.1", 2, 100)) +
                route(viaGateway("10.0.0.5", 4, 300)) + done()}
        << "done"
        << "10.0.0.1" << 2 << 0;
    // What the first datagram gave has to be kept until the second ends the dump.
    QTest::newRow("over two datagrams") << List{route(viaGateway("10.0.0.1", 2)), done()} << "done"
                                        << "10.0.0.1" << 2 << 0;
    // Four routes that each fail for one reason: prefix length 1, table 0, RTA_TABLE 51820, IPv6.
    // RTA_TABLE outranks the header, whose one-byte field still says main, because a number above
    // 255 does not fit there.
    QTest::newRow("tunnel routes and IPv6 do not count")
        << List{route(viaGateway("10.8.0.1", 9), 1) + route(viaGateway("10.8.0.1", 9), 0, AF_INET, 0) +
                route(viaGateway("10.8.0.1", 9) + attribute(RTA_TABLE, bytesOf(quint32(51820)))) +
                route(viaGateway("10.8.0.1", 9), 0, AF_INET6) + done()}
        << "done" << QString() << 0 << 0;
    QTest::newRow("no gateway, no interface")
        << List{route(attribute(RTA_OIF, bytesOf(int(2)))) +
                route(attribute(RTA_GATEWAY, address("10.0.0.1"))) + done()}
        << "done" << QString() << 0 << 0;
    QTest::newRow("multipath: the first hop") << List{route(multipath("10.0.0.7", 5)) + done()} << "done"
                                              << "10.0.0.7" << 5 << 0;
    // A wrong sequence or a wrong port alone is enough to pass a message over, so neither the
    // foreign end of dump nor the foreign error changes the step.
    QTest::newRow("another request's messages")
        << List{fromRequest(route(viaGateway("10.0.0.1", 2)), kSequence + 1, kPort) +
                fromRequest(route(viaGateway("10.0.0.2", 3)), kSequence, kPort + 1) + done(kSequence + 1) +
                fromRequest(error(EPERM), kSequence, kPort + 1)}
        << "more" << QString() << 0 << 0;
    // A route read before the error stays found, so found() alone does not tell that the dump was
    // complete; the step has to be looked at too.
    QTest::newRow("an error message") << List{route(viaGateway("10.0.0.1", 2)) + error(EPERM)} << "failed"
                                      << "10.0.0.1" << 2 << EPERM;
    QTest::newRow("an error message without its error")
        << List{message(NLMSG_ERROR, QByteArray(2, '\0'))} << "failed" << QString() << 0 << 0;

    // Malformed: nothing past the datagram is read, and a message that does not hold what it
    // names is passed over.
    QTest::newRow("a message longer than the datagram")
        << List{claimingMore(route(viaGateway("10.0.0.1", 2)), 64)} << "more" << QString() << 0 << 0;
    QTest::newRow("a datagram cut in the header")
        << List{route(viaGateway("10.0.0.1", 2)).left(10)} << "more" << QString() << 0 << 0;
    // NLMSG_LENGTH(4) is 20, so the first message claims 0 bytes. No next message can be reached
    // from it, so reading stops and the done message behind it is never seen.
    QTest::newRow("a zero length") << List{claimingMore(done(), -int(NLMSG_LENGTH(sizeof(int)))) + done()}
                                   << "more" << QString() << 0 << 0;
    QTest::newRow("a route message without its route header")
        << List{message(RTM_NEWROUTE, QByteArray(1, char(AF_INET)) + QByteArray(3, '\0'))} << "more"
        << QString() << 0 << 0;
    QTest::newRow("an attribute longer than the message") << List{[] {
        QByteArray bytes = route(viaGateway("10.0.0.1", 2));
        // The first attribute (the gateway) claims 200 bytes.
        rtattr header{};
        // The attributes follow the 16-byte message header and the 12-byte route header, at byte
        // 28.
        const int at = int(NLMSG_LENGTH(sizeof(rtmsg)));
        std::memcpy(&header, bytes.constData() + at, sizeof header);
        // The message's own length is left intact, so the reader drops this route but still finds
        // the done message after it.
        header.rta_len = 200;
        std::memcpy(bytes.data() + at, &header, sizeof header);
        return bytes + done();
    }()} << "done" << QString() << 0 << 0;
    QTest::newRow("short attribute payloads")
        << List{route(attribute(RTA_GATEWAY, QByteArray(2, '\1')) + attribute(RTA_OIF, QByteArray(1, '\2'))) +
                done()}
        << "done" << QString() << 0 << 0;
    QTest::newRow("a multipath hop longer than its attribute") << List{[] {
        rtnexthop hop{};
        hop.rtnh_len = 64;
        hop.rtnh_ifindex = 5;
        return route(attribute(RTA_MULTIPATH, bytesOf(hop))) + done();
    }()} << "done" << QString() << 0 << 0;
}

void TestRouteDump::picksTheDefaultRoute()
{
    QFETCH(QList<QByteArray>, datagrams);
    QFETCH(QString, step);
    QFETCH(QString, gateway);
    QFETCH(int, interfaceIndex);
    QFETCH(int, error);

    // Each datagram in a buffer that ends where it ends, so a read past it is caught; also at an
    // odd address, as a caller's buffer may lie.
    for (const int offset : {0, 1}) {
        // A new reader for each offset, since it keeps its state from one datagram to the next.
        RouteDump dump(kSequence, kPort);
        RouteDump::Step last = RouteDump::Step::More;
        for (const QByteArray& datagram : datagrams) {
            std::vector<char> exact(std::size_t(offset + datagram.size()));
            std::memcpy(exact.data() + offset, datagram.constData(), std::size_t(datagram.size()));
            last = dump.feed(exact.data() + offset, std::size_t(datagram.size()));
        }
        // Indexed by the value of Step, so the words have to stand in the order of its
        // enumerators.
        const char* const steps[] = {"more", "done", "failed"};
        QCOMPARE(QString::fromLatin1(steps[int(last)]), step);
        QCOMPARE(dump.found(), !gateway.isEmpty());
        QCOMPARE(dump.gateway(), gateway);
        if (dump.found())
            QCOMPARE(dump.interfaceIndex(), interfaceIndex);
        QCOMPARE(dump.error(), error);
    }
}

QTEST_GUILESS_MAIN(TestRouteDump)
#include "test_routedump.moc"
