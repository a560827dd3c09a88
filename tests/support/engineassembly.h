// The connection engine wired the way the application wires it: the statistics and the kill
// switch follow the engine's manager and states, and DNS is given back at the stop. Connects go
// through the controller's own connection start, as the application's do.
#pragma once

#include "app/connectionstart.h"
#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"
#include "vpn/qarnprocess.h"
#include "vpn/statistic.h"

#include <QObject>

namespace QarnTest {

class EngineAssembly : public QObject
{
    Q_OBJECT

public:
    EngineAssembly(Qarnet::Qarn::Settings& settings, Qarnet::Utils::DaemonProxyBase* link,
                   QObject* parent = nullptr);

    // Sets the tunnel's DNS, then starts, then the poller; the start's finished tells whether the
    // engine took it.
    Qarnet::ConnectionStart& connection() { return m_connection; }
    bool stop() { return m_engine.stop(); }

    Qarnet::Qarn::QarnProcess& engine() { return m_engine; }
    Qarnet::Qarn::Statistic& statistic() { return m_statistic; }
    Qarnet::Qarn::FireWallController& killSwitch() { return m_killSwitch; }
    Qarnet::Qarn::DnsController& dns() { return m_dns; }

signals:
    void dnsRestored(bool restored);

private:
    void onNativeState(Qarnet::Qarn::QarnProcess::State state);

    Qarnet::Qarn::QarnProcess m_engine;
    Qarnet::Qarn::Statistic m_statistic;
    Qarnet::Qarn::FireWallController m_killSwitch;
    Qarnet::Qarn::DnsController m_dns;
    Qarnet::ConnectionStart m_connection;
};

} // namespace QarnTest
