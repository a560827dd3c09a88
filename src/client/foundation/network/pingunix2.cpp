// The ICMP echo engine: one echo request to one IPv4 address, waited for in 10 ms slices.
#include "foundation/network/pingunix2.h"

#include "foundation/network/abstractping.h"

#include <QByteArray>
#include <QDebug>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/select.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Qarnet {
namespace Qarn {

namespace {

// Sends an echo request and blocks the calling thread until a matching reply, a cancel or the
// time-out. start tries a raw socket, then a datagram one, and turns to the system's ping program
// when both are refused; m_way records the choice and decides how replies are parsed and matched.
// Waiting is cut into short slices so that a cancel from another thread is noticed soon.
// updatePingState lets one result out, and as neither m_reported nor m_cancelled is ever reset, an
// object serves a single ping.
std::atomic<quint16> identCounter{0};

constexpr int kPacketSize = 64;
constexpr int kMessageOffset = 28;
// A longer datagram is cut to this size, which still holds the largest IP header, 60 bytes, and
// the 8 ICMP header bytes.
constexpr int kReceiveBufferSize = 1024;
constexpr int kIcmpHeaderSize = 8;
constexpr int kMinIpHeaderSize = 20;
constexpr unsigned char kEchoRequest = 8;
constexpr unsigned char kEchoReply = 0;
constexpr int kSliceMs = 10;
// Datagrams read per readable slice; other programs' ICMP traffic must not starve the
// time-out and cancel checks.
constexpr int kMaxReadsPerSlice = 256;

// The ping program ends by itself one time-out after it sent its request; this is the time it
// may take on top to start and to end before it is stopped.
constexpr int kProgramGraceMs = 500;
// Bounds both the wait for the program to start and the wait for it to end after a kill.
constexpr int kProgramStartMs = 5000;

// Says which way the pings go, once per run and again only if the way changes.
void logWay(PingUnix2::Way way, const QString& program)
{
    static std::atomic<int> logged{-1};
    // The initial -1 equals no Way, so the first call logs; the exchange lets only one of several
    // pinging threads report the same change.
    if (logged.exchange(static_cast<int>(way)) == static_cast<int>(way))
        return;
    switch (way) {
    case PingUnix2::Way::Raw:
        qInfo().noquote() << "PingUnix2: pings go out on a raw ICMP socket";
        break;
    case PingUnix2::Way::Datagram:
        qInfo().noquote() << "PingUnix2: pings go out on a datagram ICMP socket";
        break;
    case PingUnix2::Way::Program:
        qWarning().noquote() << "PingUnix2: ICMP sockets refused (net.ipv4.ping_group_range excludes this "
                                "user's group); pings go through"
                             << program;
        break;
    case PingUnix2::Way::None:
        qWarning().noquote() << "PingUnix2: ICMP sockets refused and no ping program found; every ping fails";
        break;
    }
}

// The reply time of ping's "time=0.046 ms", cut to whole milliseconds; -1 when there is none.
qint64 replyTimeOf(const QByteArray& output)
{
    const int at = output.indexOf("time=");
    if (at < 0)
        return -1;
    int end = at + 5;
    while (end < output.size() &&
           (std::isdigit(static_cast<unsigned char>(output[end])) || output[end] == '.'))
        ++end;
    bool ok = false;
    const double ms = output.mid(at + 5, end - at - 5).toDouble(&ok);
    // "0.046" becomes 0 and "12.7" becomes 12, while text that is no number, such as "1.2.3",
    // gives -1.
    return ok && ms >= 0 ? static_cast<qint64>(ms) : -1;
}

quint16 internetChecksum(const unsigned char* data, int length)
{
    // Adds big-endian 16-bit words, so the length must be even: a last odd byte would be left out.
    quint32 sum = 0;
    for (int i = 0; i + 1 < length; i += 2)
        sum += static_cast<quint32>(data[i] << 8 | data[i + 1]);
    sum = (sum & 0xffff) + (sum >> 16);
    // The first fold can carry again: 0x2fffe becomes 0x10000, and only this second one brings it
    // down to 1.
    sum = (sum & 0xffff) + (sum >> 16);
    return static_cast<quint16>(~sum & 0xffff);
}

} // namespace

PingUnix2::PingUnix2(QObject* parent) : QObject(parent)
{
    setObjectName(QStringLiteral("PingUnix2"));
}

PingUnix2::~PingUnix2()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

quint16 PingUnix2::pingIdent()
{
    return ++identCounter;
}

void PingUnix2::kill()
{
    QMutexLocker lock(&m_mutex);
    // Only sets the flag. start sees it between slices and returns without a report, though a
    // reply read before that is still reported.
    m_cancelled = true;
}

bool PingUnix2::pingCancelled() const
{
    QMutexLocker lock(&m_mutex);
    return m_cancelled;
}

void PingUnix2::updatePingState(bool success, uint rtt)
{
    if (!m_reported)
        emit finished(success, success ? rtt : AbstractPing::invalidRoundTripTime());
    m_reported = true;
}

QString PingUnix2::pingProgram()
{
    for (const char* path : {"/usr/bin/ping", "/bin/ping"}) {
        const QFileInfo program(QString::fromLatin1(path));
        if (program.isFile() && program.isExecutable())
            return program.filePath();
    }
    return QString();
}

bool PingUnix2::openPingSocketIPv4()
{
    // A raw socket needs root or the CAP_NET_RAW capability. SOCK_CLOEXEC keeps the descriptor out
    // of programs the client starts.
    m_socket = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
    m_way = Way::Raw;
    if (m_socket < 0) {
        // Unprivileged: allowed when the user's group lies in net.ipv4.ping_group_range.
        m_socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        m_way = Way::Datagram;
    }
    if (m_socket < 0) {
        m_socket = -1;
        m_way = pingProgram().isEmpty() ? Way::None : Way::Program;
        return false;
    }
    return true;
}

bool PingUnix2::setNonBlockingSocket()
{
    const int flags = ::fcntl(m_socket, F_GETFL, 0);
    if (flags < 0)
        return false;
    // readFromSocket reads until the queue is empty; on a blocking socket its last recvfrom would
    // hold up the time-out and cancel checks.
    return ::fcntl(m_socket, F_SETFL, flags | O_NONBLOCK) == 0;
}

bool PingUnix2::startPing(const QString& ip, int timeoutMs)
{
    m_ip = ip;
    m_timeoutMs = timeoutMs;
    m_ident = pingIdent();

    const bool opened = openPingSocketIPv4();
    logWay(m_way, pingProgram());
    // m_way is now Program or None, which start looks at next; the failures further down keep a
    // socket way and so end as a failed ping without trying the program.
    if (!opened)
        return false;
    if (!setNonBlockingSocket())
        return false;

    in_addr destination{};
    if (::inet_pton(AF_INET, ip.toUtf8().constData(), &destination) != 1) {
        qWarning().noquote() << objectName() + QStringLiteral(": Address conversion error");
        return false;
    }

    unsigned char packet[kPacketSize] = {};
    packet[0] = kEchoRequest;
    packet[1] = 0;
    // High byte first, as isOurReply reads it back: identifier 258 is sent as 1, 2.
    packet[4] = static_cast<unsigned char>(m_ident >> 8);
    packet[5] = static_cast<unsigned char>(m_ident & 0xff);
    packet[6] = 0;
    packet[7] = 1; // sequence number
    std::snprintf(reinterpret_cast<char*>(packet + kMessageOffset), kPacketSize - kMessageOffset, "%d",
                  static_cast<int>(m_ident));
    // Needs the rest of the packet filled in and bytes 2 and 3 still zero, since the sum runs over
    // its own field too.
    const quint16 checksum = internetChecksum(packet, kPacketSize);
    packet[2] = static_cast<unsigned char>(checksum >> 8);
    packet[3] = static_cast<unsigned char>(checksum & 0xff);

    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr = destination;

    // Started before the send, so the round trip includes it; start measures the time-out from
    // here as well.
    m_timer.start();
    if (::sendto(m_socket, packet, kPacketSize, 0, reinterpret_cast<sockaddr*>(&address), sizeof(address)) !=
        kPacketSize)
        return false;

    // Asked only after sendto, which binds the socket and so gives it the local port that replies
    // will carry in place of m_ident.
    if (m_way == Way::Datagram) {
        sockaddr_in local{};
        socklen_t length = sizeof(local);
        if (::getsockname(m_socket, reinterpret_cast<sockaddr*>(&local), &length) != 0)
            return false;
        m_replyIdent = ntohs(local.sin_port);
    } else {
        m_replyIdent = m_ident;
    }
    return true;
}

bool PingUnix2::waitDataFromSocket(int socket, int milliseconds)
{
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket, &readable);
    // Built anew for each call, because select may change it; 10 ms becomes 0 seconds and 10000
    // microseconds.
    timeval timeout{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return ::select(socket + 1, &readable, nullptr, nullptr, &timeout) > 0;
}

bool PingUnix2::isOurReply(const unsigned char* data, long length) const
{
    // A raw socket hands over the IP header; a datagram socket only the ICMP message.
    long offset = 0;
    if (m_way == Way::Raw) {
        if (length < kMinIpHeaderSize)
            return false;
        // The low four bits count 32-bit words: 5 means a header of 20 bytes, 15 one of 60.
        offset = (data[0] & 0x0f) * 4;
        if (offset < kMinIpHeaderSize)
            return false;
    }
    if (length < offset + kIcmpHeaderSize)
        return false;
    const unsigned char* icmp = data + offset;
    const quint16 ident = static_cast<quint16>(icmp[4] << 8 | icmp[5]);
    // A raw socket also receives other programs' ICMP messages and, when this machine pings
    // itself, the request just sent; type and identifier sort them out.
    return icmp[0] == kEchoReply && ident == m_replyIdent;
}

bool PingUnix2::readFromSocket()
{
    unsigned char buffer[kReceiveBufferSize];
    for (int reads = 0; reads < kMaxReadsPerSlice; ++reads) {
        sockaddr_in from{};
        socklen_t fromLength = sizeof(from);
        const ssize_t received =
            ::recvfrom(m_socket, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (received < 0) {
            if (errno == EINTR)
                continue;
            // These two codes only say that the queue is empty. Any other error is logged, and
            // start goes on waiting until the time-out.
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                qWarning().noquote() << "PingUnix2: recvfrom" << std::strerror(errno);
            return false;
        }
        if (!isOurReply(buffer, received))
            continue;
        m_roundTripTime = static_cast<quint32>(m_timer.elapsed());
        updatePingState(true, m_roundTripTime);
        return true;
    }
    return false;
}

void PingUnix2::pingWithProgram(const QString& program)
{
    // The address goes to the program as its canonical dotted form only, never as given.
    in_addr destination{};
    if (::inet_pton(AF_INET, m_ip.toUtf8().constData(), &destination) != 1) {
        qWarning().noquote() << objectName() + QStringLiteral(": Address conversion error");
        return;
    }
    char literal[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &destination, literal, sizeof literal))
        return;

    QProcess ping;
    // Replaces the whole environment, so the program sees this one variable and none of the
    // client's own.
    QProcessEnvironment environment;
    environment.insert(QStringLiteral("LC_ALL"),
                       QStringLiteral("C")); // "time=0.046 ms", whatever the user's locale
    ping.setProcessEnvironment(environment);
    ping.setStandardInputFile(QProcess::nullDevice());
    // One echo request; ping's own wait is in whole seconds, the time-out in ms is kept below.
    const int waitSeconds = std::max(1, (m_timeoutMs + 999) / 1000);
    m_timer.start();
    // The wait is rounded up to whole seconds: 1000 ms gives 1 and 1001 ms gives 2. The "--" ends
    // the options before the address.
    ping.start(program,
               {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"), QStringLiteral("-W"),
                QString::number(waitSeconds), QStringLiteral("--"), QString::fromLatin1(literal)});
    if (!ping.waitForStarted(kProgramStartMs))
        return;
    for (;;) {
        if (pingCancelled() || m_timer.elapsed() > m_timeoutMs + kProgramGraceMs) {
            ping.kill();
            ping.waitForFinished(kProgramStartMs);
            return;
        }
        // waitForFinished also returns false for a process that has already ended, so the state is
        // asked too.
        if (ping.waitForFinished(kSliceMs) || ping.state() == QProcess::NotRunning)
            break;
    }
    if (ping.exitStatus() != QProcess::NormalExit || ping.exitCode() != 0) {
        // Status 1 is only "no reply"; anything else means the program cannot ping at all.
        static std::atomic<bool> told{false};
        if (ping.exitCode() != 1 && !told.exchange(true))
            qWarning().noquote() << "PingUnix2:" << program << "failed:"
                                 << QString::fromLocal8Bit(ping.readAllStandardError()).trimmed();
        return;
    }
    const qint64 replyMs = replyTimeOf(ping.readAllStandardOutput());
    // Drops replies that only the rounded-up wait let in: with a time-out of 1200 ms the program
    // waits 2 seconds, and a reply after 1500 ms is late.
    if (replyMs < 0 || replyMs > m_timeoutMs)
        return;
    m_roundTripTime = static_cast<quint32>(replyMs);
    updatePingState(true, m_roundTripTime);
}

void PingUnix2::start(const QString& ip, int timeoutMs, int count)
{
    Q_UNUSED(count)
    if (startPing(ip, timeoutMs)) {
        for (;;) {
            if (pingCancelled())
                return;
            if (waitDataFromSocket(m_socket, kSliceMs) && readFromSocket())
                return;
            // Tested after the read, so a reply that arrives in the last slice still counts.
            if (m_timer.elapsed() > m_timeoutMs)
                break;
        }
    } else if (m_way == Way::Program) {
        pingWithProgram(pingProgram());
    }
    if (pingCancelled())
        return;
    // Also reached after the program reported a success; m_reported is set by then and this
    // failure is not emitted.
    updatePingState(false, AbstractPing::invalidRoundTripTime());
}

} // namespace Qarn
} // namespace Qarnet
