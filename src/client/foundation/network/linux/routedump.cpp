// The default route of the main table, picked out of the kernel's answer to one rtnetlink route dump.
#include "foundation/network/linux/routedump.h"

#include <arpa/inet.h>
#include <cstring>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <netinet/in.h>
#include <vector>

namespace Qarnet {
namespace Utils {

// Keeps the best IPv4 default route seen so far while the answer to a dump comes in. feed walks
// the messages of one datagram, passes over those with another sequence number or port id, and
// gives each route to consider, which replaces the stored gateway, interface and metric together
// when a better route turns up. Results build up across calls and are never cleared, so one object
// serves one dump, fed until Done or Failed.
RouteDump::RouteDump(quint32 sequence, quint32 portId) : m_sequence(sequence), m_portId(portId) {}

QString RouteDump::gateway() const
{
    if (!m_found)
        return QString();
    in_addr address{};
    address.s_addr = m_gateway;
    char text[INET_ADDRSTRLEN] = {};
    return ::inet_ntop(AF_INET, &address, text, sizeof(text)) ? QString::fromLatin1(text) : QString();
}

RouteDump::Step RouteDump::feed(const void* data, std::size_t length)
{
    // The netlink macros read the headers in place; a caller's buffer need not be aligned for them.
    std::vector<nlmsghdr> aligned;
    if (reinterpret_cast<quintptr>(data) % alignof(nlmsghdr) != 0) {
        // Rounds up to whole headers so that the copy fits: 100 bytes with 16-byte headers give 7
        // elements, or 112 bytes. The vector is declared outside this block because data points
        // into it for the rest of the call.
        aligned.resize(length / sizeof(nlmsghdr) + 1);
        std::memcpy(aligned.data(), data, length);
        data = aligned.data();
    }
    int remaining = static_cast<int>(length);
    for (auto* header = static_cast<const nlmsghdr*>(data); NLMSG_OK(header, remaining);
         header = NLMSG_NEXT(header, remaining)) {
        if (header->nlmsg_seq != m_sequence || header->nlmsg_pid != m_portId)
            continue; // a reply to another request
        if (header->nlmsg_type == NLMSG_DONE)
            return Step::Done;
        if (header->nlmsg_type == NLMSG_ERROR) {
            m_error = 0;
            // The length is tested before the payload is read. The kernel sends a negative errno,
            // so -13 is stored as 13.
            if (header->nlmsg_len >= NLMSG_LENGTH(sizeof(nlmsgerr)))
                m_error = -static_cast<const nlmsgerr*>(NLMSG_DATA(header))->error;
            return Step::Failed;
        }
        if (header->nlmsg_type == RTM_NEWROUTE)
            consider(header);
    }
    return Step::More;
}

void RouteDump::consider(const void* message)
{
    const auto* header = static_cast<const nlmsghdr*>(message);
    if (header->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
        return;
    const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(header));
    // A destination length of 0 marks a default route, and the unicast test drops entries such as
    // blackhole or unreachable.
    if (route->rtm_family != AF_INET || route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST)
        return;

    // rtm_table is one byte wide, so a table id above 255 can only come in RTA_TABLE, which
    // overrides this value. A route without RTA_PRIORITY keeps metric 0, the most preferred.
    quint32 table = route->rtm_table;
    quint32 priority = 0;
    bool hasGateway = false;
    quint32 gateway = 0;
    int interfaceIndex = 0;

    int attributesLength = static_cast<int>(header->nlmsg_len - NLMSG_LENGTH(sizeof(rtmsg)));
    for (const rtattr* attribute = RTM_RTA(route); RTA_OK(attribute, attributesLength);
         attribute = RTA_NEXT(attribute, attributesLength)) {
        const auto payloadLength = RTA_PAYLOAD(attribute);
        switch (attribute->rta_type) {
        case RTA_TABLE:
            if (payloadLength >= sizeof(quint32))
                std::memcpy(&table, RTA_DATA(attribute), sizeof(quint32));
            break;
        case RTA_PRIORITY:
            if (payloadLength >= sizeof(quint32))
                std::memcpy(&priority, RTA_DATA(attribute), sizeof(quint32));
            break;
        case RTA_GATEWAY:
            if (payloadLength >= sizeof(gateway)) {
                std::memcpy(&gateway, RTA_DATA(attribute), sizeof(gateway));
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
            // attribute before anything behind it is read.
            if (hop->rtnh_len < sizeof(rtnexthop) || hop->rtnh_len > payloadLength)
                break;
            // What remains after the 8-byte hop header: a hop of 16 bytes leaves 8, just enough
            // for one IPv4 gateway attribute.
            int hopAttributesLength = hop->rtnh_len - static_cast<int>(RTNH_LENGTH(0));
            for (const rtattr* hopAttribute = RTNH_DATA(hop); RTA_OK(hopAttribute, hopAttributesLength);
                 hopAttribute = RTA_NEXT(hopAttribute, hopAttributesLength)) {
                if (hopAttribute->rta_type == RTA_GATEWAY && RTA_PAYLOAD(hopAttribute) >= sizeof(gateway)) {
                    std::memcpy(&gateway, RTA_DATA(hopAttribute), sizeof(gateway));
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

    if (table != RT_TABLE_MAIN || !hasGateway || interfaceIndex <= 0)
        return;
    // The lowest metric wins and a tie keeps the earlier route: of 600, 100 and 100, the second is
    // kept.
    if (m_found && priority >= m_priority)
        return;
    m_found = true;
    m_priority = priority;
    m_gateway = gateway;
    m_interfaceIndex = interfaceIndex;
}

} // namespace Utils
} // namespace Qarnet
