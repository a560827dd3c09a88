// Watches the machine's IPv4 addresses and default route every 5 seconds on a thread of its own
// and reports the changes that call for a reconnect of the tunnel.
#include "foundation/network/networkanalyzer.h"

#include "foundation/network/networkcontroller.h"

#include <QCoreApplication>
#include <QDebug>

// Compares each poll of addresses and default route with the previous state and emits stateChanged
// when they differ. run calls processing after every wait until stop is called. setVpnIP and reset
// pass their settings through fields guarded by m_mutex, while the comparison state belongs to the
// thread that runs the cycles. Nothing is reported until a cycle has seen the tunnel address.
NetworkAnalyzer* networkAnalyzerPtr = nullptr;

NetworkAnalyzer::NetworkAnalyzer(QObject* parent) : NetworkAnalyzer(kPollingPeriod, parent) {}

NetworkAnalyzer::NetworkAnalyzer(std::chrono::milliseconds period, QObject* parent)
    : QObject(parent), m_platform(Qarnet::Utils::NetworkController::instance().platform()), m_period(period)
{
    if (auto* application = QCoreApplication::instance())
        connect(application, &QCoreApplication::aboutToQuit, this, &NetworkAnalyzer::stop,
                Qt::DirectConnection);
    // Started last, when the members that run uses are set.
    m_thread = std::thread([this] { run(); });
}

NetworkAnalyzer::NetworkAnalyzer(std::shared_ptr<Qarnet::Utils::NetworkControllerBase> platform,
                                 QObject* parent)
    : QObject(parent), m_platform(std::move(platform)), m_period(0)
{
}

NetworkAnalyzer::~NetworkAnalyzer()
{
    stop();
    // The notifier binds to whatever this names; it must never find a destroyed analyzer.
    if (networkAnalyzerPtr == this)
        networkAnalyzerPtr = nullptr;
}

// Setting the flag under the mutex keeps run from missing it between its test and its sleep. The
// id test keeps the polling thread from joining itself, and a second call finds nothing left to
// join.
void NetworkAnalyzer::stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void NetworkAnalyzer::run()
{
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The wait comes first, so the first poll follows one full period after the start. The
            // lock is released before processing, which takes it again.
            if (m_wake.wait_for(lock, m_period, [this] { return m_stopping; }))
                return;
        }
        processing();
    }
}

void NetworkAnalyzer::setVpnIP(QString ip)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watching = true;
    m_vpnIP = ip;
}

void NetworkAnalyzer::reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_watching = false;
}

void NetworkAnalyzer::processing()
{
    const auto entries = m_platform->update();

    bool watching = false;
    QString vpnIP;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        watching = m_watching;
        vpnIP = m_vpnIP;
    }
    if (!watching) {
        m_armed = false;
        return;
    }

    QMap<int, QString> addresses;
    QPair<QString, QString> defaultRoute;
    // Keys are positions among the accepted addresses, so the same addresses in another order
    // count as a change.
    int counter = 0;
    bool tunnelAddressSeen = false;
    for (const auto& entry : entries) {
        if (entry.isLoopback || entry.isIgnored || !entry.isUsable)
            continue;
        if (entry.isDefault)
            defaultRoute = qMakePair(entry.name, entry.address);
        // Left out of the comparison, so the tunnel coming up or going down is not itself an
        // address change.
        if (entry.address == vpnIP) {
            tunnelAddressSeen = true;
            continue;
        }
        if (!entry.address.startsWith(QLatin1String("169.254.")) && !entry.address.isEmpty())
            addresses.insert(counter++, entry.address);
    }

    if (addresses.isEmpty()) {
        qDebug().noquote() << "{NetworkAnalyzer} Network is not ready";
        // Forgetting the addresses makes their return a change, even if they are the same as
        // before.
        m_addresses.clear();
        return;
    }

    if (!m_armed || !m_online) {
        m_online = true;
        qDebug().noquote().nospace() << "{NetworkAnalyzer} Online status: " << (m_online ? "true" : "false");
    }

    if (defaultRoute != m_defaultRoute && !defaultRoute.second.isEmpty()) {
        qDebug().noquote().nospace() << "{NetworkAnalyzer} current: " << m_defaultRoute.first << ", "
                                     << m_defaultRoute.second << " new:" << defaultRoute.first << ", "
                                     << defaultRoute.second;
        // The first route found is stored without a report. A missing route never replaces the
        // stored one, so losing and regaining the same route stays silent here.
        const bool storedWasEmpty = m_defaultRoute.second.isEmpty();
        m_defaultRoute = defaultRoute;
        if (!storedWasEmpty && m_armed) {
            qDebug().noquote() << "{NetworkAnalyzer} Default network route changed";
            emit stateChanged(true, true);
        }
    }

    if (addresses != m_addresses) {
        m_addresses = addresses;
        if (m_armed) {
            qDebug().noquote() << "{NetworkAnalyzer} Network changed";
            emit stateChanged(m_online, false);
        }
    }

    // Done last, so the cycle that first sees the tunnel address only records the state that later
    // cycles compare against.
    if (!m_armed)
        m_armed = tunnelAddressSeen;
}
