// The connection engine wired by the application's own wiring (statistics and kill switch follow
// the engine's manager and states); DNS is set before a start and given back at the stop, as the
// controller does. Tests that need the whole engine over a daemon link build one of these.
#pragma once

#include "vpn/dnscontroller.h"
#include "vpn/firewallcontroller.h"
#include "vpn/portlist.h"
#include "vpn/qarnprocess.h"
#include "vpn/statistic.h"

#include <QObject>
#include <QStringList>
#include <QVariant>

namespace QarnTest {

class EngineAssembly : public QObject
{
    Q_OBJECT

public:
    struct Start
    {
        QString ip;
        QVariant ports;
        QString username;
        QString password;
        bool useWireguard = false;
        QString wireguardKey;
        Qarnet::Qarn::PortList wireguardPorts;
        QStringList ipv4DNS;
    };
    struct Options
    {
        // Where the DNS poller reports, and the key it signs with.
        int eventPort = 63345;
        QString eventKey = QStringLiteral("engine-assembly");
    };

    EngineAssembly(Qarnet::Qarn::Settings& settings, Qarnet::Utils::DaemonProxyBase* link,
                   const Options& options, QObject* parent = nullptr);

    // Sets the tunnel's DNS, then starts; startAccepted tells whether the engine took it.
    void connectTo(const Start& start);
    bool stop() { return m_engine.stop(); }

    Qarnet::Qarn::QarnProcess& engine() { return m_engine; }
    Qarnet::Qarn::Statistic& statistic() { return m_statistic; }
    Qarnet::Qarn::FireWallController& killSwitch() { return m_killSwitch; }
    Qarnet::Qarn::DnsController& dns() { return m_dns; }

signals:
    void startAccepted(bool accepted);
    void dnsRestored(bool restored);

private:
    void onNativeState(Qarnet::Qarn::QarnProcess::State state);

    Options m_options;
    Qarnet::Qarn::QarnProcess m_engine;
    Qarnet::Qarn::Statistic m_statistic;
    Qarnet::Qarn::FireWallController m_killSwitch;
    Qarnet::Qarn::DnsController m_dns;
    bool m_dnsSet = false;
};

} // namespace QarnTest
