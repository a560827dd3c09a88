// Asks the daemon to clean the folder of the client logs.
#pragma once

#include <QObject>

namespace Qarnet {
namespace Utils {
class DaemonProxyBase;
class RemoteProcess;
} // namespace Utils

namespace Qarn {

class LogsCleaner : public QObject
{
    Q_OBJECT

public:
    LogsCleaner(Utils::DaemonProxyBase* daemonProxy, QObject* parent);
    ~LogsCleaner() override;

public slots:
    void clean();

private:
    Utils::DaemonProxyBase* m_daemonProxy = nullptr;
    Utils::RemoteProcess* m_cleanerProcess = nullptr;
};

} // namespace Qarn
} // namespace Qarnet
