#include "engineassembly.h"

#include "app/application.h"

#include <QFuture>

namespace QarnTest {

using Qarnet::Qarn::QarnProcess;

EngineAssembly::EngineAssembly(Qarnet::Qarn::Settings& settings, Qarnet::Utils::DaemonProxyBase* link,
                               QObject* parent)
    : QObject(parent), m_engine(settings), m_killSwitch(link, &settings), m_dns(link), m_connection(m_dns)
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

void EngineAssembly::onNativeState(QarnProcess::State state)
{
    // The kill switch settles by its mode on the same state; DNS goes back to the user's.
    if (state != QarnProcess::Stopped)
        return;
    m_dns.restoreDns().then(this, [this](bool restored) { emit dnsRestored(restored); });
}

} // namespace QarnTest
