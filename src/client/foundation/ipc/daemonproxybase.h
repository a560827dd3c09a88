// The GUI's one link to the privileged daemon: numbers command lines, holds back a start while a
// kill runs (and an IPv6 firewall command while an IPv4 one runs), watches and rebuilds the link,
// and hands every reply line on as processOutput(process, payload).
#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class QTimer;

namespace Qarnet {
namespace Utils {

class DaemonProxyBase : public QObject
{
    Q_OBJECT

public:
    explicit DaemonProxyBase(QObject* parent = nullptr);
    ~DaemonProxyBase() override;

    // Starts the watchdog and the first link attempt; posted to the event loop at construction.
    Q_INVOKABLE void initialize();

    bool isConnected() const;

    bool currentCommandIsFirewallIPv4Command(const QString& line) const;
    bool currentCommandIsFirewallIPv6Command(const QString& line) const;
    bool currentCommandIsStartQarnCommand(const QString& line) const;
    bool currentCommandIsKillQarnCommand(const QString& line) const;
    bool replyIsFinishedFirewallIPv4Command(const QString& line) const;
    bool replyIsFinishedKillQarnCommand(const QString& line) const;
    bool replyIsAnyKillQarnCommand(const QString& line) const;

    // Numbers the command and hands it to the transport; the transport's result.
    qint64 sendTextMessage(const QString& cmd);

    // The id the last sendCommand gave its line; 0 when it dropped or held the line back. A sender
    // reads it right after its direct call, so its process proxy can tell its own replies.
    qint64 lastSentId() const { return m_lastSentId; }

    // The line as it may be logged: the value of a "--key" option (the events key) left out.
    static QString textForLog(const QString& line);

    // The watchdog period and the delay of the initial-status report.
    static constexpr int kDefaultInterval = 5000;
    int interval() const { return m_interval; }
    // For tests that cannot wait whole periods; takes effect at the next initialize().
    void setInterval(int milliseconds) { m_interval = milliseconds; }

signals:
    void initialConnectionStatusChanged();
    void connected();
    void disconnect();
    // The reply's request id comes last; receivers taking only the first two still connect.
    void processOutput(QString process, QString payload, qint64 id);

public slots:
    void sendCommand(QString cmd);
    void emergencyQuit();
    void onConnected();
    void sendInitialConnectionStatus();
    void abortConnection();
    void onTextMessageReceived(QString message);

private slots:
    void checkConnectionTimer();

protected:
    virtual bool _initialize() = 0;
    virtual void _disconnect() = 0;
    virtual void _emergencyDisconnect() = 0;
    virtual bool _reconnect() = 0;
    virtual void _onConnected() = 0;
    virtual bool _isValid() = 0;
    virtual qint64 _sendMessage(const QString& line) = 0;

    bool m_linkUp = false;

private:
    bool m_initialStatusSent = false;
    QTimer* m_watchdog = nullptr;
    int m_interval = kDefaultInterval;
    qint64 m_lastMessageId = 0;
    qint64 m_lastSentId = 0;
    bool m_firewallInFlight = false;
    QString m_heldFirewallCommand;
    bool m_killInFlight = false;
    QString m_heldStartCommand;
};

} // namespace Utils
} // namespace Qarnet

// Lets a cast by this identifier find the proxy base of the link's implementation.
Q_DECLARE_INTERFACE(Qarnet::Utils::DaemonProxyBase, "qarnix.DaemonProxyBase/1.0")
