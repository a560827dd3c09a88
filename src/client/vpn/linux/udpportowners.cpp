// Reads /proc/thread-self/net/udp{,6}: per thread, because a test may run one thread in another
// network namespace, and /proc/net follows the process's main thread.
#include "vpn/linux/udpportowners.h"

#include <QFile>
#include <QStringList>

namespace Qarnet {
namespace Qarn {
namespace Linux {

namespace {

void collect(const QString& table, quint16 port, QList<uint>& owners)
{
    QFile file(table);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    file.readLine(); // the heading
    while (!file.atEnd()) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        if (fields.size() < 8)
            continue;
        const QByteArray& local = fields.at(1);
        const int colon = local.lastIndexOf(':');
        bool portOk = false, uidOk = false;
        const uint localPort = local.mid(colon + 1).toUInt(&portOk, 16);
        const uint uid = fields.at(7).toUInt(&uidOk);
        if (colon > 0 && portOk && uidOk && localPort == port)
            owners << uid;
    }
}

} // namespace

QList<uint> udpPortOwners(quint16 port)
{
    QList<uint> owners;
    const QString base = QFile::exists(QStringLiteral("/proc/thread-self/net"))
                             ? QStringLiteral("/proc/thread-self/net")
                             : QStringLiteral("/proc/net");
    collect(base + QStringLiteral("/udp"), port, owners);
    collect(base + QStringLiteral("/udp6"), port, owners);
    return owners;
}

} // namespace Linux
} // namespace Qarn
} // namespace Qarnet
