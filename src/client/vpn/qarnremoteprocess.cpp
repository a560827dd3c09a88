// The tunnel program's proxy: its command lines and the replies under "openvpn" and "killqarn".
#include "vpn/qarnremoteprocess.h"

#include "foundation/ipc/message.h"

#include <QDebug>

namespace Qarnet {
namespace Qarn {

QarnRemoteProcess::QarnRemoteProcess(QObject* parent)
    : RemoteProcess(QStringLiteral("openvpn"), false, parent)
{
}

QString QarnRemoteProcess::escapePath(const QString& path)
{
    return QLatin1Char('"') + path + QLatin1Char('"');
}

bool QarnRemoteProcess::isQuotablePath(const QString& path)
{
    // The daemon's tokenizer ends a quoted word at the next quote, and the link refuses line
    // ends; such a path would split into other words or other commands.
    return !path.contains(QLatin1Char('"')) && !path.contains(QLatin1Char('\r')) &&
           !path.contains(QLatin1Char('\n'));
}

bool QarnRemoteProcess::startProcess(bool wireguard, const QString& configPath, const QString& passwordPath,
                                     const QString& logPath)
{
    m_wireguard = wireguard;
    for (const QString& path : {configPath, passwordPath, logPath}) {
        if (!isQuotablePath(path)) {
            qCritical() << "{QarnRemoteProcess} Refused a tunnel start: a path holds a quote or a line end";
            return false;
        }
    }
    start(QStringLiteral("startqarn %1 %2 %3 %4")
              .arg(kindWord(), escapePath(configPath), escapePath(passwordPath), escapePath(logPath)));
    return true;
}

void QarnRemoteProcess::stop(const QString& cmd)
{
    Q_UNUSED(cmd)
    start(QStringLiteral("stopqarn %1").arg(kindWord()));
}

void QarnRemoteProcess::killall()
{
    start(QStringLiteral("killqarn %1").arg(kindWord()));
}

void QarnRemoteProcess::killWireguard()
{
    start(QStringLiteral("killqarn wireguard"));
}

void QarnRemoteProcess::onProcessOutput(QString process, QString payload)
{
    if (process == QLatin1String("killqarn")) {
        const Utils::Message message = Utils::Message::parsePayloadToMessage(payload);
        if (message.isValid() && message.finished())
            emit allKilled();
    }
    RemoteProcess::onProcessOutput(process, payload);
}

QString QarnRemoteProcess::kindWord() const
{
    return m_wireguard ? QStringLiteral("wireguard") : QStringLiteral("openvpn");
}

} // namespace Qarn
} // namespace Qarnet
