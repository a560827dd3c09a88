// The Linux back end of the network controller: getifaddrs for the addresses, rtnetlink for the
// default route of the main routing table.
#include "foundation/linux/networkcontrollerlinux.h"

#include <QDebug>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <limits>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

namespace Qarnet {
namespace Utils {

namespace {

// Incremented before each request, so the first request of the run carries 1.
std::atomic<quint32> routeRequestSequence{0};

// Bounds of one route dump, so that a flood of messages can never hold the polling thread.
constexpr int kMaxReads = 1000;
// Applies to each read, not to the whole dump: one silent second ends it as a failure.
constexpr int kReadTimeoutMs = 1000;

struct RouteCandidate
{
    bool found = false;
    // Matters only once found is set; until then the first matching route is taken whatever its
    // metric.
    quint32 priority = std::numeric_limits<quint32>::max();
    in_addr gateway{};
    int interfaceIndex = 0;
};

// Reads one RTM_NEWROUTE message; keeps it when it is a unicast IPv4 default route of the main
// table with a gateway and a lower metric than the one kept so far. Tunnel routes that
// override the default (0.0.0.0/1, a table of their own) never match.
void considerRoute(const nlmsghdr* header, RouteCandidate& best)
{
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return;
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
    if (route->rtm_family != AF_INET || route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST)
        return;

    // The header field has only 8 bits, so a table number above 255 comes in RTA_TABLE, which
    // replaces this value below.
    quint32 table = route->rtm_table;
    // A route without a priority attribute has metric 0 and so beats any route with a higher one.
    quint32 priority = 0;
    bool hasGateway = false;
    in_addr gateway{};
    int interfaceIndex = 0;

    // Signed, as RTA_NEXT subtracts each attribute's aligned size and RTA_OK must see when nothing
    // is left.
    int attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(rtmsg)));
    for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        const auto payloadLength = RTA_PAYLOAD(attribute);
        switch (attribute->rta_type) {
        case RTA_TABLE:
            // The size is checked before each copy, so a short attribute is ignored and the
            // default above stays.
            if (payloadLength >= sizeof(quint32))
                std::memcpy(&table, RTA_DATA(attribute), sizeof(quint32));
            break;
        case RTA_PRIORITY:
            if (payloadLength >= sizeof(quint32))
                std::memcpy(&priority, RTA_DATA(attribute), sizeof(quint32));
            break;
        case RTA_GATEWAY:
            if (payloadLength >= sizeof(in_addr)) {
                std::memcpy(&gateway, RTA_DATA(attribute), sizeof(in_addr));
                hasGateway = true;
            }
            break;
        case RTA_OIF:
            if (payloadLength >= sizeof(int))
                std::memcpy(&interfaceIndex, RTA_DATA(attribute), sizeof(int));
            break;
        case RTA_MULTIPATH: {
            // A multipath default route: its first hop stands for it.
            if (payloadLength < sizeof(rtnexthop) || hasGateway)
                break;
            const auto* hop = static_cast<const rtnexthop*>(RTA_DATA(attribute));
            // The hop states its own length, which must cover its header and stay inside the
            // attribute, or the walk below would read past it.
            if (hop->rtnh_len < sizeof(rtnexthop) || hop->rtnh_len > payloadLength)
                break;
            // With rtnh_len 16 and an 8-byte hop header, 8 bytes remain: room for one IPv4 gateway
            // attribute.
            int hopAttributesLength = hop->rtnh_len - static_cast<int>(RTNH_LENGTH(0));
            for (const rtattr* hopAttribute = RTNH_DATA(hop); RTA_OK(hopAttribute, hopAttributesLength);
                 hopAttribute = RTA_NEXT(hopAttribute, hopAttributesLength)) {
                if (hopAttribute->rta_type == RTA_GATEWAY && RTA_PAYLOAD(hopAttribute) >= sizeof(in_addr)) {
                    std::memcpy(&gateway, RTA_DATA(hopAttribute), sizeof(in_addr));
                    hasGateway = true;
                }
            }
            interfaceIndex = hop->rtnh_ifindex;
            break;
        }
        default:
            break;
        }
    }

    // Checked after the loop because attributes may come in any order. A default route with no
    // gateway, as on a point-to-point link, is not used.
    if (table != RT_TABLE_MAIN || !hasGateway || interfaceIndex <= 0)
        return;
    // On equal metrics the earlier route stays: of 600, 100 and 100, the second is kept.
    if (best.found && priority >= best.priority)
        return;
    best.found = true;
    best.priority = priority;
    best.gateway = gateway;
    best.interfaceIndex = interfaceIndex;
}

// Owns the descriptor, so each early return in readDefaultRoute closes it. Copying is disabled, as
// two owners would close the same number twice.
class Socket
{
public:
    explicit Socket(int fd) : m_fd(fd) {}
    ~Socket()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd;
};

// Sends one route dump request and picks the default route from the replies.
bool readDefaultRoute(RouteCandidate& best)
{
    // The dump is read on a socket of its own that lives for this one call.
    Socket socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.fd() < 0) {
        qDebug().noquote() << "cannot open routing socket:" << std::strerror(errno);
        return false;
    }

    // Splits milliseconds into seconds and microseconds: 1000 gives 1 and 0, while 1500 would give
    // 1 and 500000.
    timeval timeout{kReadTimeoutMs / 1000, (kReadTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    socklen_t localLength = sizeof(local);
    // Binding with port id 0 lets the kernel choose one; getsockname reads it back, since replies
    // are matched against it below.
    if (::bind(socket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof(local)) < 0 ||
        ::getsockname(socket.fd(), reinterpret_cast<sockaddr*>(&local), &localLength) < 0) {
        qDebug().noquote() << "cannot bind routing socket:" << std::strerror(errno);
        return false;
    }

    struct
    {
        nlmsghdr header;
        rtmsg route;
    } request{};
    const quint32 sequence = ++routeRequestSequence;
    // The 16-byte message header plus the 12-byte rtmsg, 28 bytes in all.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.route.rtm_family = AF_INET;
    // considerRoute checks the table again, so the result does not depend on the kernel filtering
    // by this field.
    request.route.rtm_table = RT_TABLE_MAIN;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket.fd(), &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) < 0) {
        qDebug().noquote() << "writing to routing socket";
        return false;
    }

    // Reused by each read, which is fine because considerRoute copies the values it keeps. The
    // alignment is needed to read message headers in place.
    alignas(nlmsghdr) char buffer[32768];
    for (int reads = 0; reads < kMaxReads; ++reads) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t received = ::recvfrom(socket.fd(), buffer, sizeof(buffer), 0,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        // An interrupted read is tried again but still uses up one of the kMaxReads rounds.
        if (received < 0 && errno == EINTR)
            continue;
        // A timeout ends up here as well. Routes gathered so far are then not used, because the
        // caller looks at them only after a true result.
        if (received <= 0) {
            qDebug().noquote() << "read from routing socket";
            return false;
        }
        if (from.nl_pid != 0) // only the kernel answers a route dump
            continue;

        int remaining = static_cast<int>(received);
        // One datagram can carry several messages; NLMSG_NEXT lowers remaining by the size of
        // each.
        for (auto* header = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(header, remaining);
             header = NLMSG_NEXT(header, remaining)) {
            if (header->nlmsg_seq != sequence || header->nlmsg_pid != local.nl_pid)
                continue; // a reply to another request
            // The end marker is the only way to succeed. It says that the list is complete, not
            // that a default route was found, hence the separate found flag.
            if (header->nlmsg_type == NLMSG_DONE)
                return true;
            if (header->nlmsg_type == NLMSG_ERROR) {
                int error = 0;
                // The kernel sends the error as a negative errno, so -1 is logged as 1.
                if (header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)))
                    error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
                qDebug().noquote() << "message indicates error " << error;
                return false;
            }
            if (header->nlmsg_type == RTM_NEWROUTE)
                considerRoute(header, best);
        }
    }
    qDebug().noquote() << "read from routing socket";
    return false;
}

} // namespace

// Writes both outputs or neither: on false the caller's strings keep their old values.
bool NetworkControllerLinux::getDefaultRoute(QString& gateway, QString& interfaceName)
{
    RouteCandidate best;
    QString foundGateway;
    QString foundInterface;
    if (readDefaultRoute(best) && best.found) {
        char text[INET_ADDRSTRLEN] = {};
        if (::inet_ntop(AF_INET, &best.gateway, text, sizeof(text)))
            foundGateway = QString::fromLatin1(text);
        char name[IF_NAMESIZE] = {};
        // The interface may have gone since the dump; the name then stays empty and the lookup
        // fails as a whole.
        if (::if_indextoname(static_cast<unsigned>(best.interfaceIndex), name))
            foundInterface = QString::fromLocal8Bit(name);
    }
    if (foundGateway.isEmpty() || foundInterface.isEmpty()) {
        qDebug().noquote() << "{NetworkControllerLinux} ERROR: cannot get default route";
        return false;
    }
    gateway = foundGateway;
    interfaceName = foundInterface;
    return true;
}

// Returns one entry per IPv4 address, so an interface with two addresses appears twice.
NetworkInterfaceList NetworkControllerLinux::update()
{
    NetworkInterfaceList list;

    QString gateway;
    QString defaultInterface;
    // The result can be ignored: on failure defaultInterface stays empty, and no entry is marked
    // as default.
    getDefaultRoute(gateway, defaultInterface);

    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) {
        qDebug().noquote() << "Cannot get getifaddrs";
        return list;
    }
    if (!addresses)
        qDebug().noquote() << "Empty getifaddrs";

    for (ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that is tested before the family
        // is read.
        if (!entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char host[100] = {};
        // The numeric flag keeps this to formatting the address, without a name lookup. An entry
        // that cannot be formatted is left out and the rest still listed.
        if (::getnameinfo(entry->ifa_addr, sizeof(sockaddr_in), host, sizeof(host), nullptr, 0,
                          NI_NUMERICHOST) != 0)
            continue;
        NetworkInterfaceEntry item;
        item.name = QString::fromLocal8Bit(entry->ifa_name);
        item.address = QString::fromLatin1(host);
        item.isDefault = !defaultInterface.isEmpty() && item.name == defaultInterface;
        item.isLoopback = item.address == QLatin1String("127.0.0.1");
        item.isIgnored = false;
        item.isUsable = true;
        list.append(item);
    }
    ::freeifaddrs(addresses);
    return list;
}

} // namespace Utils
} // namespace Qarnet
