// The daemon proxy over the daemon link's GUI-side transport.
#pragma once

#include "foundation/ipc/daemonproxybase.h"

#include <QList>
#include <QMetaObject>

#include <memory>

namespace Qarnet {
namespace Utils {

class IPCBase;

class DaemonProxyIPC : public DaemonProxyBase
{
    Q_OBJECT
    Q_INTERFACES(Qarnet::Utils::DaemonProxyBase)

public:
    // Over the process-wide transport of the IPC controller.
    explicit DaemonProxyIPC(QObject* parent = nullptr);
    // Over the given transport instead (tests with their own socket path or a stand-in).
    DaemonProxyIPC(std::shared_ptr<IPCBase> transport, QObject* parent);
    ~DaemonProxyIPC() override;

    // Writes out what the link still holds before the process ends.
    bool flush(int timeoutMs);

    static bool _ipcCb(void* context, const char* message);
    static bool _ipcCbDisconnect(void* context);

signals:
    void fireConnected();
    void fireMessageReceived(QString message);

protected:
    bool _initialize() override;
    void _disconnect() override;
    void _emergencyDisconnect() override;
    bool _reconnect() override;
    void _onConnected() override;
    bool _isValid() override;
    qint64 _sendMessage(const QString& line) override;

private:
    std::shared_ptr<IPCBase> _transport() const;

    std::shared_ptr<IPCBase> m_ownTransport;
    QList<QMetaObject::Connection> m_connections;
    bool m_replyWiring = false;
    bool m_transportStarted = false;
};

} // namespace Utils
} // namespace Qarnet
