// The GUI's one link to the privileged daemon, independent of the transport.
#include "foundation/ipc/daemonproxybase.h"

#include "foundation/ipc/message.h"

#include <QDebug>
#include <QTimer>

namespace Qarnet {
namespace Utils {

namespace {

// Carries command lines to a transport supplied by the subclass hooks and turns its reply lines
// into processOutput signals. sendCommand needs the link state set by onConnected, and parks a
// command that must wait for another; onTextMessageReceived clears the in-flight flag on the
// FINISHED reply and sends the parked command through sendCommand again. A timer made by
// initialize retries the link while it is down. Lines are logged through textForLog on their way
// out, which relies on the tokenizer here to find key values.
bool isBlank(QChar ch)
{
    return ch == QLatin1Char(' ') || ch == QLatin1Char('\t');
}

// Positions refer to the raw line, quotes included, with end one past the last character: in a "b
// c" the second token has begin 2, end 7 and the text b c.
struct Token
{
    int begin;
    int end;
    QString text; // without its quotes, as the daemon reads it
};

// Splits like the daemon does (blanks and tabs separate, double quotes group), keeping where
// each token lies in the line.
QList<Token> tokens(const QString& line)
{
    QList<Token> result;
    int i = 0;
    while (i < line.size()) {
        while (i < line.size() && isBlank(line[i]))
            ++i;
        if (i >= line.size())
            break;
        Token token{i, i, QString()};
        // Quotes may open in the middle of a token, so --key="a b" stays one token; an unclosed
        // quote runs to the end of the line.
        bool quoted = false;
        while (i < line.size() && (quoted || !isBlank(line[i]))) {
            if (line[i] == QLatin1Char('"'))
                quoted = !quoted;
            else
                token.text += line[i];
            ++i;
        }
        token.end = i;
        result << token;
    }
    return result;
}

} // namespace

DaemonProxyBase::DaemonProxyBase(QObject* parent) : QObject(parent) {}

DaemonProxyBase::~DaemonProxyBase() = default;

// copied marks how far the line has been copied or dropped. For 5,qarn --key abc -x the text up to
// --key is copied, copied jumps past abc, and the rest is added at the end: 5,qarn --key -x.
QString DaemonProxyBase::textForLog(const QString& line)
{
    QString text;
    int copied = 0;
    const QList<Token> parts = tokens(line);
    for (int i = 0; i < parts.size(); ++i) {
        const Token& token = parts[i];
        if (token.text == QLatin1String("--key") || token.text == QLatin1String("-k")) {
            if (i + 1 < parts.size()) {
                text += line.mid(copied, token.end - copied);
                copied = parts[i + 1].end;
                // Steps over the value, so that a value that looks like an option is not read as
                // one.
                ++i;
            }
        } else if (token.text.startsWith(QLatin1String("--key="))) {
            // Searched in the raw line, because token.text has lost its quotes and its offsets may
            // differ.
            const int equals = line.indexOf(QLatin1Char('='), token.begin);
            text += line.mid(copied, equals + 1 - copied);
            copied = token.end;
        }
    }
    text += line.mid(copied);
    return text;
}

void DaemonProxyBase::initialize()
{
    // A repeated call replaces the old timer, so two never run side by side.
    if (m_watchdog) {
        m_watchdog->stop();
        m_watchdog->deleteLater();
    }
    m_watchdog = new QTimer(this);
    connect(m_watchdog, &QTimer::timeout, this, &DaemonProxyBase::checkConnectionTimer);
    // Cleared before _initialize, so a transport that calls onConnected from within it keeps the
    // link marked as up.
    m_linkUp = false;
    _initialize();
    // Reports the status after one interval if no connection has done so earlier.
    QTimer::singleShot(m_interval, this, &DaemonProxyBase::sendInitialConnectionStatus);
    m_watchdog->start(m_interval);
}

bool DaemonProxyBase::isConnected() const
{
    return m_linkUp;
}

// Both words may stand anywhere in the line, arguments included.
bool DaemonProxyBase::currentCommandIsFirewallIPv4Command(const QString& line) const
{
    return line.contains(QLatin1String("firewall")) && line.contains(QLatin1String("ipv4"));
}

bool DaemonProxyBase::currentCommandIsFirewallIPv6Command(const QString& line) const
{
    return line.contains(QLatin1String("firewall")) && line.contains(QLatin1String("ipv6"));
}

bool DaemonProxyBase::currentCommandIsStartQarnCommand(const QString& line) const
{
    return line.contains(QLatin1String("startqarn"));
}

bool DaemonProxyBase::currentCommandIsKillQarnCommand(const QString& line) const
{
    return line.contains(QLatin1String("killqarn"));
}

// Output that the command sends while it still runs lacks FINISHED and so does not release a held
// command.
bool DaemonProxyBase::replyIsFinishedFirewallIPv4Command(const QString& line) const
{
    return line.contains(QLatin1String("firewall-ipv4")) && line.contains(QLatin1String("FINISHED"));
}

bool DaemonProxyBase::replyIsFinishedKillQarnCommand(const QString& line) const
{
    return line.contains(QLatin1String("killqarn")) && line.contains(QLatin1String("FINISHED"));
}

bool DaemonProxyBase::replyIsAnyKillQarnCommand(const QString& line) const
{
    return line.contains(QLatin1String("killqarn"));
}

void DaemonProxyBase::onConnected()
{
    qDebug() << "{DaemonProxyBase} Connected to qarn-daemon";
    // Replies to commands of the former link are no longer awaited; a flag left set would hold
    // back new commands.
    m_firewallInFlight = false;
    m_killInFlight = false;
    m_linkUp = true;
    _onConnected();
    sendInitialConnectionStatus();
}

void DaemonProxyBase::sendInitialConnectionStatus()
{
    if (m_initialStatusSent)
        return;
    m_initialStatusSent = true;
    emit initialConnectionStatusChanged();
}

void DaemonProxyBase::checkConnectionTimer()
{
    if (m_watchdog && m_watchdog->isActive() && !m_linkUp) {
        qDebug() << "{DaemonProxyBase} Connection to qarn-daemon is not valid, reconnection...";
        _reconnect();
    }
}

void DaemonProxyBase::sendCommand(QString cmd)
{
    // Cleared before the early returns, so a dropped or held command cannot leave the previous id
    // behind.
    m_lastSentId = 0;
    if (cmd.isEmpty()) {
        qDebug() << "{DaemonProxyBase} Command is empty, skipping";
        return;
    }
    // Dropped without a word while the link is down: the senders learn of it from the link signals.
    if (!m_linkUp || !_isValid())
        return;

    const bool ipv6Firewall = currentCommandIsFirewallIPv6Command(cmd);
    if (m_firewallInFlight && ipv6Firewall) {
        qDebug() << "{DaemonProxyBase} Firewall command is buffered";
        // There is one slot, so the latest wins: of two IPv6 commands held in turn, only the
        // second is sent.
        m_heldFirewallCommand = cmd;
        return;
    }
    const bool start = currentCommandIsStartQarnCommand(cmd);
    if (m_killInFlight && start) {
        qDebug() << "{DaemonProxyBase} Startqarn command is buffered";
        m_heldStartCommand = cmd;
        return;
    }

    if (sendTextMessage(cmd) > 0)
        m_lastSentId = m_lastMessageId;

    // A newer command sent directly makes the held one obsolete. This also empties the slot when
    // the held command itself is being sent; cmd is a copy, so clearing the member does not touch
    // it.
    if (ipv6Firewall)
        m_heldFirewallCommand.clear();
    else if (currentCommandIsFirewallIPv4Command(cmd))
        m_firewallInFlight = true;
    if (start)
        m_heldStartCommand.clear();
    else if (currentCommandIsKillQarnCommand(cmd))
        m_killInFlight = true;
}

qint64 DaemonProxyBase::sendTextMessage(const QString& cmd)
{
    // The number is raised first, so ids start at 1 and 0 stays free to mean no id: a first
    // command killqarn goes out as 1,killqarn.
    const QString line = QStringLiteral("%1,%2").arg(++m_lastMessageId).arg(cmd);
    qDebug() << "{DaemonProxyBase} Send command:" << textForLog(line);
    return _sendMessage(line);
}

void DaemonProxyBase::onTextMessageReceived(QString message)
{
    qDebug() << "{DaemonProxyBase} Receive:" << message;

    if (replyIsFinishedFirewallIPv4Command(message)) {
        // Must be cleared before sendCommand, which would otherwise hold the same command again.
        // The held command leaves before this reply is passed on below.
        m_firewallInFlight = false;
        if (!m_heldFirewallCommand.isEmpty()) {
            qDebug() << "{DaemonProxyBase} Send buffered Firewall command:"
                     << textForLog(m_heldFirewallCommand);
            sendCommand(m_heldFirewallCommand);
        }
    }

    if (replyIsFinishedKillQarnCommand(message)) {
        m_killInFlight = false;
        if (!m_heldStartCommand.isEmpty()) {
            qDebug() << "{DaemonProxyBase} Send buffered start qarn command:"
                     << textForLog(m_heldStartCommand);
            sendCommand(m_heldStartCommand);
        }
    } else if (!m_killInFlight && replyIsAnyKillQarnCommand(message)) {
        // Once the kill has finished, its late output goes no further; the FINISHED line itself
        // takes the branch above and is still passed on.
        qDebug() << "{DaemonProxyBase} Killqarn reply already got, skipping:" << message;
        return;
    }

    const Message parsed = Message::parseDaemonProxyMessage(message);
    if (parsed.id() != 0)
        emit processOutput(parsed.process(), parsed.payload(), parsed.id());
}

// The watchdog keeps running, so its next tick tries to reconnect.
void DaemonProxyBase::abortConnection()
{
    if (!m_linkUp)
        return;
    _disconnect();
    m_linkUp = false;
}

void DaemonProxyBase::emergencyQuit()
{
    qDebug() << "{DaemonProxyBase} Emergency quit";
    _emergencyDisconnect();
    // Unlike abortConnection, this stops the timer, so no reconnection follows.
    if (m_watchdog)
        m_watchdog->stop();
    if (m_linkUp) {
        _disconnect();
        m_linkUp = false;
    }
}

} // namespace Utils
} // namespace Qarnet
