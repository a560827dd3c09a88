// The owner of a loopback peer, from real sockets of this process and of a child running as
// another user, and from table text with the rows the kernel lists in odd forms.
#include "vpn/linux/peerowner.h"

#include <QNetworkDatagram>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>
#include <unistd.h>

using Qarnet::Qarn::PeerOwner;

namespace {

// Three tests give PeerOwner both ends of a loopback link, the peer's end first and ours second,
// and compare the uid that comes back. Two take the ends from live sockets, so the answer depends
// on the running system; the third hands fixed text to uidInTable, where rows that are hard to
// produce on demand can be set side by side. The checks that need a second user start a child
// shell under another uid and are skipped without root.
const QHostAddress kLoopback(QHostAddress::LocalHost);
// Must stay equal to the uid in the setpriv arguments below, which repeat it as text.
constexpr quint32 kNobody = 65534;

// bash with a /dev/tcp or /dev/udp redirection, as uid 65534; it stays until killed.
struct OtherUserPeer
{
    QProcess process;

    explicit OtherUserPeer(const QString& script)
    {
        // setpriv changes the ids and then turns into bash, so the process killed later is the
        // shell itself.
        process.start(QStringLiteral("setpriv"),
                      {"--reuid=65534", "--regid=65534", "--clear-groups", "bash", "-c", script});
        // This covers only the launch. The connection or datagram comes later, and each test waits
        // for it on its own socket.
        process.waitForStarted(5000);
    }
    ~OtherUserPeer()
    {
        process.kill();
        process.waitForFinished(5000);
    }
};

TEST(PeerOwner, TcpPeerOfThisProcessAndOfAnotherUser)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(kLoopback));
    QTcpSocket client;
    client.connectToHost(kLoopback, server.serverPort());
    ASSERT_TRUE(server.waitForNewConnection(5000));
    // The server owns the accepted socket, so the test does not delete it.
    QTcpSocket* accepted = server.nextPendingConnection();
    // The accepted socket's peer is the client's own end. Both ends belong to this process, so
    // this check cannot tell the client's row from the server's; the foreign peer below can.
    EXPECT_EQ(PeerOwner::uid(PeerOwner::Protocol::Tcp, accepted->peerAddress(), accepted->peerPort(),
                             accepted->localAddress(), accepted->localPort()),
              std::optional<quint32>(::geteuid()));
    // The same port seen as UDP, or a peer port no one uses, has no owner.
    EXPECT_EQ(PeerOwner::uid(PeerOwner::Protocol::Udp, accepted->peerAddress(), accepted->peerPort(),
                             accepted->localAddress(), accepted->localPort()),
              std::nullopt);
    // The sum is an int, so it is cast back to a port; 65535 would wrap to 0.
    EXPECT_EQ(PeerOwner::uid(PeerOwner::Protocol::Tcp, accepted->peerAddress(),
                             quint16(accepted->peerPort() + 1), accepted->localAddress(),
                             accepted->localPort()),
              std::nullopt);

    // The skip returns from the test here, after the checks above have already run.
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    // The bare exec keeps descriptor 3 open in the shell, and the sleep keeps the socket in the
    // table while it is looked up.
    OtherUserPeer other(QStringLiteral("exec 3<>/dev/tcp/127.0.0.1/%1 && sleep 30").arg(server.serverPort()));
    ASSERT_TRUE(server.waitForNewConnection(5000));
    QTcpSocket* foreign = server.nextPendingConnection();
    // The server's end is root's and the client's is not, so matching the wrong row would give 0
    // in place of 65534.
    EXPECT_EQ(PeerOwner::uid(PeerOwner::Protocol::Tcp, foreign->peerAddress(), foreign->peerPort(),
                             foreign->localAddress(), foreign->localPort()),
              std::optional<quint32>(kNobody));
}

TEST(PeerOwner, UdpSenderBoundOrConnected)
{
    QUdpSocket receiver;
    ASSERT_TRUE(receiver.bind(kLoopback, 0));
    // A datagram that does not come within five seconds gives no owner, so the comparison fails
    // instead of hanging.
    auto senderOf = [&receiver]() -> std::optional<quint32> {
        if (!receiver.waitForReadyRead(5000))
            return std::nullopt;
        const QNetworkDatagram datagram = receiver.receiveDatagram();
        return PeerOwner::uid(PeerOwner::Protocol::Udp, datagram.senderAddress(),
                              quint16(datagram.senderPort()), receiver.localAddress(), receiver.localPort());
    };

    QUdpSocket unbound;
    // Sending from an unbound socket makes the system pick its port. The socket has to outlive the
    // lookup, or its row would be gone.
    unbound.writeDatagram("x", kLoopback, receiver.localPort());
    EXPECT_EQ(senderOf(), std::optional<quint32>(::geteuid()));

    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to run a peer as another user";
    // bash connects its datagram socket to the receiver.
    OtherUserPeer other(
        QStringLiteral("exec 3>/dev/udp/127.0.0.1/%1 && printf x >&3 && sleep 30").arg(receiver.localPort()));
    // The first datagram was already read, so this one can only be the shell's.
    EXPECT_EQ(senderOf(), std::optional<quint32>(kNobody));
}

// Rows in the kernel's form; the peer is 127.0.0.1:40000 and we are 127.0.0.1:7505.
TEST(PeerOwner, TableRows)
{
    const QByteArray header =
        "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  "
        "timeout inode\n";
    // 127.0.0.1 is 0100007F, port 40000 is 9C40 and 7505 is 1D51.
    const QByteArray listener =
        "   0: 0100007F:1D51 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0        "
        "0 100 1 0000000000000000 100 0 0 10 0\n";
    // Our own end has the same two addresses swapped; taking it for the peer would give 1000.
    const QByteArray ourEnd =
        "   1: 0100007F:1D51 0100007F:9C40 01 00000000:00000000 00:00000000 00000000  1000        "
        "0 101 1 0000000000000000 20 4 30 10 -1\n";
    // The address is printed with its bytes reversed, 7F last, while the port reads straight. The
    // uid is the eighth column, here 105.
    const QByteArray peer = "   2: 0100007F:9C40 0100007F:1D51 01 00000000:00000000 00:00000000 "
                            "00000000   105        0 102 1 0000000000000000 20 4 30 10 -1\n";
    // A closed connection lingers with uid 0 and no inode.
    const QByteArray timeWait = "   3: 0100007F:9C40 0100007F:1D51 06 00000000:00000000 "
                                "03:00001770 00000000     0        0 0 3 0000000000000000\n";
    // The peer on a dual-stack socket, as ::ffff:127.0.0.1.
    const QByteArray mapped =
        "   0: 0000000000000000FFFF00000100007F:9C40 0000000000000000FFFF00000100007F:1D51 01 "
        "00000000:00000000 00:00000000 00000000   106        0 103 1 0000000000000000 20 4 30 "
        "10 -1\n";
    // Bound to every address and with no remote end, so only the port ties this row to the sender.
    const QByteArray udpWildcard = "  10: 00000000:9C40 00000000:0000 07 00000000:00000000 "
                                   "00:00000000 00000000   107        0 104 2 0000000000000000 0\n";
    const QByteArray udpOther = "  11: 0100007F:9C40 00000000:0000 07 00000000:00000000 "
                                "00:00000000 00000000   108        0 105 2 0000000000000000 0\n";

    struct Case
    {
        const char* name;
        PeerOwner::Protocol protocol;
        QByteArray table;
        std::optional<quint32> owner;
    } cases[] = {
        {"established peer", PeerOwner::Protocol::Tcp, header + listener + ourEnd + peer, 105},
        {"time-wait row is no owner", PeerOwner::Protocol::Tcp, header + listener + timeWait, std::nullopt},
        {"IPv4-mapped row of tcp6", PeerOwner::Protocol::Tcp, header + listener + header + mapped, 106},
        {"connected UDP sender", PeerOwner::Protocol::Udp, header + peer, 105},
        {"unbound UDP sender", PeerOwner::Protocol::Udp, header + udpWildcard, 107},
        {"two UDP owners are none", PeerOwner::Protocol::Udp, header + udpWildcard + udpOther, std::nullopt},
        {"no table", PeerOwner::Protocol::Tcp, QByteArray(), std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PeerOwner::uidInTable(c.protocol, c.table, kLoopback, 40000, kLoopback, 7505), c.owner)
            << c.name;
    }
}

} // namespace
