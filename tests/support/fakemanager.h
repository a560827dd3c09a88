// A tunnel manager without a tunnel program: the test emits its signals itself, chooses what
// shutdownTunnel answers and reads what the engine asked of it.
#pragma once

#include "vpn/vpnmanagerbase.h"

#include <QString>
#include <QStringList>

class FakeManager : public Qarnet::Qarn::VpnManagerBase
{
    Q_OBJECT

public:
    explicit FakeManager(const QString& username = QString(), const QString& password = QString(),
                         QObject* parent = nullptr);

    // start(): emits listenStarted() when listenSucceeds, else listenFailed().
    bool listenSucceeds = true;
    int startCalls = 0;

    // generateAuthFile() puts this into passwordPath.
    QString authFilePath = QStringLiteral("no-need");

    // shutdownTunnel(done) returns shutdownResult and leaves done at shutdownDone.
    bool shutdownResult = true;
    bool shutdownDone = true;
    int shutdownCalls = 0;

    bool softwareResetResult = true;
    int softwareResetCalls = 0;
    bool lastSoft = false;

    QStringList commands;
    int stopListeningCalls = 0;

    bool stopListeningFlag() const { return m_stopListening; }
    // The protected re-listen slot, as a refused connection would arm it.
    void reconnect() { onReconnect(); }

    void start() override;
    void generateAuthFile() override;
    bool shutdownTunnel(bool& done) override;
    bool softwareReset(bool soft) override;

protected:
    void _onCommand(QString command) override;
    void _stopListeningServer() override;
};
