// Pings a list of addresses side by side and hands over every result as "address:milliseconds".
#include "foundation/network/networktest.h"

#include "foundation/network/abstractping.h"
#include "foundation/network/nativeping.h"

#include <QDebug>

#include <algorithm>

namespace Qarnet {
namespace Qarn {

// Starts one NativePing per address and gathers the outcomes until the last listed ping reports.
// Each finished signal goes through pingEndHandler, which records the result first and only then
// lets postFinishedHandler drop the ping; the order matters, because the length of m_pings tells
// when the batch is over. The end of a batch emits countOfHops per address in order of time, then
// lastPingFinished with the strings in order of arrival.
NetworkTest::NetworkTest(QObject* parent) : QObject(parent) {}

NetworkTest::~NetworkTest()
{
    // Cancel all first, so the threads end together instead of one time-out after another.
    for (auto& entry : m_pings) {
        // Cut off before the kill, so that no result reaches this object while it is being
        // destroyed.
        disconnect(entry.second, nullptr, this, nullptr);
        entry.second->kill();
    }
    for (auto& entry : m_pings)
        delete entry.second;
}

bool NetworkTest::isOnline(const QStringList& results)
{
    for (const auto& result : results) {
        const auto parts = result.split(QLatin1Char(':'), Qt::KeepEmptyParts);
        if (parts.size() != 2)
            continue;
        bool ok = false;
        int rtt = parts.at(1).toInt(&ok, 10);
        if (!ok)
            rtt = 0;
        if (rtt < static_cast<int>(AbstractPing::invalidRoundTripTime()))
            return true;
    }
    return false;
}

void NetworkTest::getCountOfHops(QStringList list)
{
    m_results.clear();
    for (const auto& ip : list)
        getCountOfHops(ip);
}

void NetworkTest::getCountOfHops(QString ip)
{
    auto* ping = new NativePing;
    m_pings.append(qMakePair(ip, ping));
    connect(ping, &NativePing::finished, this, &NetworkTest::onPingFinished);
    ping->start(ip, kReplyTimeoutMs, 1);
}

void NetworkTest::onPingFinished(bool success, uint rtt)
{
    pingEndHandler(qobject_cast<NativePing*>(sender()), success, rtt);
}

void NetworkTest::pingEndHandler(NativePing* ping, bool success, uint rtt)
{
    auto entry =
        std::find_if(m_pings.cbegin(), m_pings.cend(),
                     [ping](const QPair<QString, NativePing*>& item) { return item.second == ping; });
    // A null sender or a ping already taken off the list is ignored, so a late report is not
    // recorded again.
    if (!ping || entry == m_pings.cend())
        return;
    // Copied, because receivers of the signals emitted below may start pings, and appending to the
    // list can invalidate the iterator.
    const QString ip = entry->first;
    if (!success) {
        // A failed ping is recorded too, with the value that isOnline counts as no answer.
        pingFinishedHandler(ip, AbstractPing::invalidRoundTripTime());
        qDebug().noquote() << "{NetworkTest} Ping finished with error. IP: " + ip;
    } else {
        pingFinishedHandler(ip, rtt);
    }
    postFinishedHandler(ping);
}

void NetworkTest::pingFinishedHandler(const QString& ip, quint32 rtt)
{
    m_roundTrips.append(qMakePair(rtt, ip));
    m_results.append(QStringLiteral("%1:%2").arg(ip).arg(rtt));
    // The reporting ping is still listed here, so a size of 1 means it is the last: three running
    // pings report at sizes 3, 2 and 1.
    if (m_pings.size() != 1)
        return;

    // Pairs compare by time first and by address text on a tie.
    std::sort(m_roundTrips.begin(), m_roundTrips.end());
    const auto sorted = m_roundTrips;
    m_roundTrips.clear();
    for (const auto& roundTrip : sorted) {
        qDebug().noquote() << QStringLiteral("{NetworkTest} Ping for IP: %1 - %2ms")
                                  .arg(roundTrip.second)
                                  .arg(roundTrip.first);
        emit countOfHops(roundTrip.second, static_cast<ushort>(roundTrip.first & 0xffff));
    }
    // A copy: a receiver may start the next batch, which clears the list.
    const QStringList results = m_results;
    emit lastPingFinished(results);
}

void NetworkTest::postFinishedHandler(NativePing* ping)
{
    for (int i = 0; i < m_pings.size(); ++i) {
        if (m_pings.at(i).second == ping) {
            m_pings.removeAt(i);
            break;
        }
    }
    disconnect(ping, nullptr, this, nullptr);
    ping->deleteLater(); // its signal is still being delivered
}

} // namespace Qarn
} // namespace Qarnet
