// The GUI-side proxy of the tunnel program the daemon runs: builds the start, stop and kill lines
// and turns the daemon's replies about them into signals.
#pragma once

#include "foundation/ipc/remoteprocess.h"

#include <QString>

namespace Qarnet {
namespace Qarn {

class QarnRemoteProcess : public Utils::RemoteProcess
{
    Q_OBJECT

public:
    explicit QarnRemoteProcess(QObject* parent = nullptr);

    // False when a path cannot go inside double quotes (a quote, CR or LF in it): nothing is sent.
    bool startProcess(bool wireguard, const QString& configPath, const QString& passwordPath,
                      const QString& logPath);
    void stop(const QString& cmd) override;
    void killall();
    void killWireguard();

    static QString escapePath(const QString& path);
    // A path the daemon reads as exactly one word.
    static bool isQuotablePath(const QString& path);

signals:
    void allKilled();

public slots:
    void onProcessOutput(QString process, QString payload);

private:
    QString kindWord() const;

    bool m_wireguard = false;
};

} // namespace Qarn
} // namespace Qarnet
