#include "engineassembly.h"

#include "app/application.h"

#include <QFuture>

namespace QarnTest {

using Qarnet::Qarn::QarnProcess;

EngineAssembly::EngineAssembly(Qarnet::Qarn::Settings& settings, Qarnet::Utils::DaemonProxyBase* link,
                               const Options& options, QObject* parent)
    : QObject(parent), m_options(options), m_engine(settings), m_killSwitch(link, &settings), m_dns(link)
{
    // The application's own wiring, without the shell's ends.
    Qarnet::Application::Components components;
    components.settings = &settings;
    components.qarn = &m_engine;
    components.statistic = &m_statistic;
    components.fireWallController = &m_killSwitch;
    components.daemonProxy = link;
    Qarnet::Application::wireComponents(components);
    connect(&m_engine, &QarnProcess::nativeStateChanged, this, &EngineAssembly::onNativeState);
}

void EngineAssembly::connectTo(const Start& start)
{
    m_dns.setServers(start.ipv4DNS, !m_dnsSet).then(this, [this, start](bool set) {
        m_dnsSet = m_dnsSet || set;
        const bool accepted = m_engine.start(start.ip, start.ports, start.username, start.password, false,
                                             false, start.useWireguard, start.wireguardKey,
                                             start.wireguardPorts, start.ipv4DNS, {}, 0);
        if (accepted)
            m_dns.startPoller(start.ipv4DNS, m_options.eventPort, m_options.eventKey, false);
        emit startAccepted(accepted);
    });
}

void EngineAssembly::onNativeState(QarnProcess::State state)
{
    // The kill switch settles by its mode on the same state; DNS goes back to the user's.
    if (state != QarnProcess::Stopped || !m_dnsSet)
        return;
    m_dnsSet = false;
    m_dns.restoreDns().then(this, [this](bool restored) { emit dnsRestored(restored); });
}

} // namespace QarnTest
