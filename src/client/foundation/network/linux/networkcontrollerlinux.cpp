// The Linux back end of the network controller: getifaddrs for the addresses, rtnetlink for the
// default route of the main routing table.
#include "foundation/network/linux/networkcontrollerlinux.h"

#include "foundation/network/linux/routedump.h"

#include <QDebug>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ifaddrs.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <memory>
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
// Limits one receive. A timeout makes recvfrom fail, which ends the dump, so timeouts do not add
// up over kMaxReads.
constexpr int kReadTimeoutMs = 1000;

// Owns one descriptor and closes it on every return path of readDefaultRoute. Copying is deleted
// because two owners would close the same number twice. A negative descriptor may be held and is
// not closed.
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
bool readDefaultRoute(std::unique_ptr<RouteDump>& dump)
{
    Socket socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.fd() < 0) {
        qDebug().noquote() << "cannot open routing socket:" << std::strerror(errno);
        return false;
    }

    // Splits milliseconds into seconds and microseconds: 1000 gives 1 s and 0 us, and 1500 would
    // give 1 s and 500000 us.
    timeval timeout{kReadTimeoutMs / 1000, (kReadTimeoutMs % 1000) * 1000};
    ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));

    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    socklen_t localLength = sizeof(local);
    // With nl_pid left at zero the kernel assigns the port id during bind. getsockname reads it
    // back, because RouteDump needs it to recognise the replies.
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
    // The length covers the header and the route message, 16 + 12 = 28 bytes.
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(rtmsg));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.route.rtm_family = AF_INET;
    // RouteDump::consider tests the table itself, so the result does not depend on the kernel
    // filtering by this field.
    request.route.rtm_table = RT_TABLE_MAIN;

    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (::sendto(socket.fd(), &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof(kernel)) < 0) {
        qDebug().noquote() << "writing to routing socket";
        return false;
    }

    // Created only once the request is sent, so dump stays null after an earlier failure. A later
    // failure leaves it set, perhaps with a route from a partial answer, so the return value must
    // be checked first.
    dump = std::make_unique<RouteDump>(sequence, local.nl_pid);
    // Aligned for netlink headers, which lets feed parse in place without its copy.
    alignas(nlmsghdr) char buffer[32768];
    for (int reads = 0; reads < kMaxReads; ++reads) {
        sockaddr_nl from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t received = ::recvfrom(socket.fd(), buffer, sizeof(buffer), 0,
                                            reinterpret_cast<sockaddr*>(&from), &fromLength);
        // An interrupted call is retried, but it still uses up one of the kMaxReads rounds, as
        // does a datagram from another sender.
        if (received < 0 && errno == EINTR)
            continue;
        if (received <= 0) {
            qDebug().noquote() << "read from routing socket";
            return false;
        }
        if (from.nl_pid != 0) // only the kernel answers a route dump
            continue;
        switch (dump->feed(buffer, static_cast<std::size_t>(received))) {
        case RouteDump::Step::Done:
            return true;
        case RouteDump::Step::Failed:
            qDebug().noquote() << "message indicates error " << dump->error();
            return false;
        case RouteDump::Step::More:
            break;
        }
    }
    qDebug().noquote() << "read from routing socket";
    return false;
}

} // namespace

// Collects both texts in locals and assigns them together at the end, so a caller never sees one
// without the other. The interface name can still be missing when a route was found, for instance
// if the interface vanished before if_indextoname ran.
bool NetworkControllerLinux::getDefaultRoute(QString& gateway, QString& interfaceName)
{
    std::unique_ptr<RouteDump> dump;
    QString foundGateway;
    QString foundInterface;
    // The order matters: dump may be null when readDefaultRoute returns false.
    if (readDefaultRoute(dump) && dump->found()) {
        foundGateway = dump->gateway();
        char name[IF_NAMESIZE] = {};
        if (::if_indextoname(static_cast<unsigned>(dump->interfaceIndex()), name))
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

// Gives one entry for each IPv4 address, so an interface with two addresses appears twice under
// the same name. A failed getifaddrs gives an empty list.
NetworkInterfaceList NetworkControllerLinux::update()
{
    NetworkInterfaceList list;

    QString gateway;
    QString defaultInterface;
    // The result can be ignored: on failure defaultInterface stays empty, and then no entry is
    // marked as default.
    getDefaultRoute(gateway, defaultInterface);

    ifaddrs* addresses = nullptr;
    if (::getifaddrs(&addresses) != 0) {
        qDebug().noquote() << "Cannot get getifaddrs";
        return list;
    }
    if (!addresses)
        qDebug().noquote() << "Empty getifaddrs";

    for (ifaddrs* entry = addresses; entry; entry = entry->ifa_next) {
        // An interface without an address has a null ifa_addr, so that test must come before the
        // family is read.
        if (!entry->ifa_name || !entry->ifa_addr || entry->ifa_addr->sa_family != AF_INET)
            continue;
        char host[100] = {};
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
