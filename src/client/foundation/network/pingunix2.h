// The ICMP echo engine: one echo request to one IPv4 address, waited for in 10 ms slices.
#pragma once

#include <QElapsedTimer>
#include <QMutex>
#include <QObject>
#include <QString>

namespace Qarnet {
namespace Qarn {

class PingUnix2 : public QObject
{
    Q_OBJECT
public:
    explicit PingUnix2(QObject* parent = nullptr);
    ~PingUnix2() override;

    // The whole ping, blocking; reports once through finished unless cancelled. One echo request
    // is sent whatever the count.
    void start(const QString& ip, int timeoutMs, int count);
    bool pingCancelled() const;

    // The next identifier of the process (1 for the first ping of the run, wrapping after 65535).
    static quint16 pingIdent();

    // How the last ping went out: a raw ICMP socket, else an unprivileged datagram one, else (where
    // net.ipv4.ping_group_range excludes the user) the system's ping program, which has its own
    // capability; None when all three were out of reach.
    enum class Way
    {
        Raw,
        Datagram,
        Program,
        None
    };
    Way way() const { return m_way; }
    // The engine had to fall back to an unprivileged datagram ICMP socket.
    bool usesDatagramSocket() const { return m_way == Way::Datagram; }

    // Where the ping program is looked for, in this order; empty when none is executable.
    static QString pingProgram();

signals:
    void finished(bool success, uint rtt);

public slots:
    // Thread-safe: may be called from any thread while start runs.
    void kill();

protected slots:
    void updatePingState(bool success, uint rtt);

private:
    bool startPing(const QString& ip, int timeoutMs);
    bool openPingSocketIPv4();
    bool setNonBlockingSocket();
    bool waitDataFromSocket(int socket, int milliseconds);
    bool readFromSocket();
    bool isOurReply(const unsigned char* data, long length) const;
    void pingWithProgram(const QString& program);

    QElapsedTimer m_timer;
    quint16 m_ident = 0;
    int m_socket = -1;
    bool m_reported = false;
    quint32 m_roundTripTime = 0;
    int m_timeoutMs = 1000;
    bool m_cancelled = false;
    mutable QMutex m_mutex; // guards m_cancelled
    QString m_ip;
    Way m_way = Way::None;
    // On a datagram socket the kernel sets the identifier (the socket's local port).
    quint16 m_replyIdent = 0;
};

} // namespace Qarn
} // namespace Qarnet
