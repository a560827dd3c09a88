#include "engineassembly.h"

#include <QFuture>

namespace QarnTest {

using Qarnet::Qarn::QarnProcess;

EngineAssembly::EngineAssembly(Qarnet::Qarn::Settings& settings, Qarnet::Utils::DaemonProxyBase* link,
                               QObject* parent)
    : QObject(parent), m_engine(settings), m_killSwitch(link, &settings), m_dns(link), m_connection(m_dns)
{
    connect(&m_engine, &QarnProcess::managerCreated, &m_statistic, &Qarnet::Qarn::Statistic::onQarnManager);
    connect(&m_engine, &QarnProcess::managerCreated, &m_killSwitch,
            &Qarnet::Qarn::FireWallController::onQarnManagerCreated);
    connect(&m_engine, &QarnProcess::nativeStateChanged, &m_killSwitch,
            &Qarnet::Qarn::FireWallController::onNativeQarnStateChanged);
    connect(&m_engine, &QarnProcess::serverIpChanged, &m_killSwitch,
            &Qarnet::Qarn::FireWallController::setIPv4ServerQarn);
    connect(&m_engine, &QarnProcess::nativeStateChanged, this, &EngineAssembly::onNativeState);
    m_engine.connectToDaemonProxy(link);
}

void EngineAssembly::onNativeState(QarnProcess::State state)
{
    // The kill switch settles by its mode on the same state; DNS goes back to the user's.
    if (state != QarnProcess::Stopped)
        return;
    m_dns.restoreDns().then(this, [this](bool restored) { emit dnsRestored(restored); });
}

} // namespace QarnTest
