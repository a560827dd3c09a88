// The GUI thread's face of the network analyzer: relays its reports and forwards the watch controls.
#include "foundation/network/reachabilitynotifier.h"

#include "foundation/network/networkanalyzer.h"

QPointer<NetworkAnalyzer> ReachabilityNotifier::m_networkAnalyzer;

ReachabilityNotifier* ReachabilityNotifier::instance()
{
    static ReachabilityNotifier notifier;
    if (!m_networkAnalyzer && networkAnalyzerPtr) {
        m_networkAnalyzer = networkAnalyzerPtr;
        // The analyzer emits on its polling thread; this lives on the GUI thread, so the
        // automatic connection queues every report.
        QObject::connect(networkAnalyzerPtr, SIGNAL(stateChanged(bool, bool)), &notifier,
                         SLOT(emitNotify(bool, bool)));
    }
    return &notifier;
}

void ReachabilityNotifier::setVpnIP(QString ip)
{
    if (m_networkAnalyzer)
        m_networkAnalyzer->setVpnIP(ip);
}

void ReachabilityNotifier::reset()
{
    if (m_networkAnalyzer)
        m_networkAnalyzer->reset();
}

void ReachabilityNotifier::emitNotify(bool online, bool isRouteChange)
{
    emit instance()->stateChanged(online, isRouteChange);
}
