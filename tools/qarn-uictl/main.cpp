// qarn-uictl: sends requests to the automation channel of a Qarn started with --websock, one JSON
// object per request, and prints each reply on one line.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>
#include <QThread>
#include <QTimer>
#include <QWebSocket>

#include <cstdio>
#include <optional>

namespace {

// Turns each command-line argument or stdin line into one JSON object, sends it over a WebSocket
// and prints the reply text as it came. main first gathers options and request texts, then settles
// the token, and opens the Channel only when there is something to send. Requests go out strictly
// one at a time, and parseRequest runs inside that loop, so a malformed one ends the run after the
// earlier ones were sent. Channel hides the event loop: a signal queues incoming messages and ask
// waits for the queue to fill.
constexpr int kExitOk = 0;
constexpr int kExitFailureReply = 1;
// Also returned for bad options and for a run without a single request.
constexpr int kExitNoConnection = 2;

void usage()
{
    std::fputs(
        "usage: qarn-uictl [--url URL] [--token TOKEN | --token-file PATH] [--timeout SECONDS]\n"
        "                  [--wait VALUE] [--stdin] [REQUEST...]\n"
        "  A REQUEST is a JSON object ('{\"command\":\"click\",\"object\":\"btnConnect\"}') or words:\n"
        "  COMMAND [OBJECT [DATA...]], e.g. 'type editUsername alice<br>' or 'list'.\n"
        "  Each request gets an \"id\" and this run's \"token\" (--token, else QARN_WEBSOCK_TOKEN, else\n"
        "  the token file, by default $XDG_DATA_HOME/QARN/websock.token).\n"
        "  --wait VALUE repeats each request until its reply's \"data\" equals VALUE (JSON values are\n"
        "  compared in their compact form: true, [\"a\"]).\n"
        "  --stdin reads further requests from standard input, one a line.\n"
        "  Exit status: 0 every request succeeded, 1 a failure reply, 2 no connection or time-out.\n",
        stderr);
}

// GenericDataLocation is the data directory shared by all applications, so the path does not
// depend on this tool's own application name.
QString defaultTokenFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/QARN/websock.token");
}

// A request from its command-line or stdin form; nullopt when it is neither JSON nor words.
std::optional<QJsonObject> parseRequest(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    // A leading brace commits the text to JSON: a syntax error refuses the request and it is not
    // tried again as words.
    if (trimmed.startsWith(QLatin1Char('{'))) {
        QJsonParseError error{};
        const QJsonDocument doc = QJsonDocument::fromJson(trimmed.toUtf8(), &error);
        if (error.error != QJsonParseError::NoError || !doc.isObject()) {
            return std::nullopt;
        }
        return doc.object();
    }
    // 'type editUsername alice smith' gives command "type", object "editUsername" and data "alice
    // smith". Runs of spaces shrink to one, and data is a string here even when it looks like a
    // number. The trimmed text is not empty, so there is a first word to take.
    QStringList words = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QJsonObject request{{QStringLiteral("command"), words.takeFirst()}};
    if (!words.isEmpty()) {
        request.insert(QStringLiteral("object"), words.takeFirst());
    }
    if (!words.isEmpty()) {
        request.insert(QStringLiteral("data"), words.join(QLatin1Char(' ')));
    }
    return request;
}

// Gives the text that --wait is compared with. Strings lose their quotes, so the string "true" and
// the boolean true both match --wait true. Null or absent data gives an empty string.
QString dataText(const QJsonValue& data)
{
    if (data.isString()) {
        return data.toString();
    }
    if (data.isBool()) {
        return data.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    }
    if (data.isDouble()) {
        // The default format keeps six significant digits and drops a needless fraction: 3.0
        // becomes "3".
        return QString::number(data.toDouble());
    }
    if (data.isArray()) {
        return QString::fromUtf8(QJsonDocument(data.toArray()).toJson(QJsonDocument::Compact));
    }
    if (data.isObject()) {
        return QString::fromUtf8(QJsonDocument(data.toObject()).toJson(QJsonDocument::Compact));
    }
    return QString();
}

class Channel
{
public:
    explicit Channel(int timeoutMs) : m_timeoutMs(timeoutMs)
    {
        // This connection lasts as long as the channel, so a message that arrives outside ask's
        // own wait is queued too.
        QObject::connect(&m_socket, &QWebSocket::textMessageReceived,
                         [this](const QString& message) { m_replies.append(message); });
    }

    // Blocks until the socket connects, drops or runs out of time. The signals are connected
    // before the attempt starts so that none is missed, and the socket's state decides the result,
    // whichever signal ended the loop.
    bool open(const QUrl& url)
    {
        QEventLoop loop;
        QObject::connect(&m_socket, &QWebSocket::connected, &loop, &QEventLoop::quit);
        QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
        QTimer::singleShot(m_timeoutMs, &loop, &QEventLoop::quit);
        m_socket.open(url);
        loop.exec();
        return m_socket.state() == QAbstractSocket::ConnectedState;
    }

    // The reply to one message, or nullopt when the connection ends or the time is up.
    std::optional<QJsonObject> ask(const QJsonObject& request, QDeadlineTimer deadline)
    {
        m_socket.sendTextMessage(QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact)));
        // One reply is taken for each message sent, in order of arrival. The pairing holds because
        // the next message goes out only after the previous one was answered.
        while (m_replies.isEmpty()) {
            if (m_socket.state() != QAbstractSocket::ConnectedState || deadline.hasExpired()) {
                return std::nullopt;
            }
            QEventLoop loop;
            QObject::connect(&m_socket, &QWebSocket::textMessageReceived, &loop, &QEventLoop::quit);
            QObject::connect(&m_socket, &QWebSocket::disconnected, &loop, &QEventLoop::quit);
            // The deadline can pass between the check above and this line; the minimum of 1 ms
            // still wakes the loop, and the next round of the while reports the expiry.
            QTimer::singleShot(std::max<qint64>(1, deadline.remainingTime()), &loop, &QEventLoop::quit);
            loop.exec();
        }
        const QString text = m_replies.takeFirst();
        m_lastText = text;
        // Text that is not a JSON object becomes an empty object, in which "success" reads as
        // false, so main treats it as a failure reply.
        return QJsonDocument::fromJson(text.toUtf8()).object();
    }

    QString lastText() const { return m_lastText; }

private:
    QWebSocket m_socket;
    QStringList m_replies;
    // Kept because a QJsonObject sorts its keys; printing this shows the reply exactly as it was
    // received.
    QString m_lastText;
    int m_timeoutMs;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();

    QUrl url(QStringLiteral("ws://127.0.0.1:9050"));
    std::optional<QString> token;
    QString tokenFile;
    double timeoutSeconds = 10;
    std::optional<QString> waitFor;
    bool fromStdin = false;
    QStringList requestTexts;

    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        // An option that comes last without its value matches none of the value branches and ends
        // up reported as unknown.
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--url") && hasValue) {
            url = QUrl(args.at(++i));
        } else if (arg == QLatin1String("--token") && hasValue) {
            token = args.at(++i);
        } else if (arg == QLatin1String("--token-file") && hasValue) {
            tokenFile = args.at(++i);
        } else if (arg == QLatin1String("--timeout") && hasValue) {
            bool ok = false;
            timeoutSeconds = args.at(++i).toDouble(&ok);
            if (!ok || timeoutSeconds <= 0) {
                usage();
                return kExitNoConnection;
            }
        } else if (arg == QLatin1String("--wait") && hasValue) {
            waitFor = args.at(++i);
        } else if (arg == QLatin1String("--stdin")) {
            fromStdin = true;
        } else if (arg == QLatin1String("-h") || arg == QLatin1String("--help")) {
            usage();
            return kExitOk;
        } else if (arg.startsWith(QLatin1String("--"))) {
            std::fprintf(stderr, "qarn-uictl: unknown option '%s'\n", qPrintable(arg));
            usage();
            return kExitNoConnection;
        } else {
            requestTexts.append(arg);
        }
    }
    // Standard input is read to its end before connecting, so nothing is sent until the writer
    // closes it. These lines follow the requests given as arguments.
    if (fromStdin) {
        QTextStream in(stdin);
        while (!in.atEnd()) {
            const QString line = in.readLine();
            if (!line.trimmed().isEmpty()) {
                requestTexts.append(line);
            }
        }
    }
    if (requestTexts.isEmpty()) {
        usage();
        return kExitNoConnection;
    }

    // An empty --token still counts as given, while an empty environment variable is passed over.
    // The environment wins over --token-file. If the file cannot be opened, token stays unset and
    // the requests go out without that field.
    if (!token) {
        const QString fromEnvironment = qEnvironmentVariable("QARN_WEBSOCK_TOKEN");
        if (!fromEnvironment.isEmpty()) {
            token = fromEnvironment;
        } else {
            QFile file(tokenFile.isEmpty() ? defaultTokenFile() : tokenFile);
            if (file.open(QIODevice::ReadOnly)) {
                token = QString::fromLatin1(file.readAll()).trimmed();
            }
        }
    }

    const int timeoutMs = int(timeoutSeconds * 1000);
    Channel channel(timeoutMs);
    if (!channel.open(url)) {
        std::fprintf(stderr, "qarn-uictl: no connection to %s\n", qPrintable(url.toString()));
        return kExitNoConnection;
    }

    QTextStream out(stdout);
    int nextId = 1;
    for (const QString& text : requestTexts) {
        std::optional<QJsonObject> request = parseRequest(text);
        if (!request) {
            std::fprintf(stderr, "qarn-uictl: not a request: %s\n", qPrintable(text));
            return kExitFailureReply;
        }
        if (token) {
            // Replaces a "token" that the request's own JSON may hold; with no token for this run,
            // that one is left in place.
            request->insert(QStringLiteral("token"), *token);
        }
        // One deadline covers all repeats of a request: with --timeout 10, --wait has ten seconds
        // in total, not ten for each try. The next request starts a new one.
        const QDeadlineTimer deadline(timeoutMs);
        for (;;) {
            // The number rises with each repeat as well, so no two messages of a run share an id.
            request->insert(QStringLiteral("id"), nextId++);
            const std::optional<QJsonObject> reply = channel.ask(*request, deadline);
            if (!reply) {
                std::fprintf(stderr, "qarn-uictl: no reply in time\n");
                return kExitNoConnection;
            }
            const bool success = reply->value(QStringLiteral("success")).toBool();
            if (!waitFor) {
                out << channel.lastText() << Qt::endl;
                if (!success) {
                    return kExitFailureReply;
                }
                break;
            }
            // While waiting, a failure reply is not final: it counts as "not yet" and the request
            // is tried again.
            if (success && dataText(reply->value(QStringLiteral("data"))) == *waitFor) {
                out << channel.lastText() << Qt::endl;
                break;
            }
            // Checked after the comparison, so a match in the last reply still succeeds. Otherwise
            // that reply is printed to show the value reached.
            if (deadline.hasExpired()) {
                out << channel.lastText() << Qt::endl;
                std::fprintf(stderr, "qarn-uictl: timed out waiting for '%s'\n", qPrintable(*waitFor));
                return kExitNoConnection;
            }
            // Limits the polling to about five tries a second.
            QThread::msleep(200);
        }
    }
    return kExitOk;
}
