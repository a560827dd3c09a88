// Online check: one asynchronous name lookup whose success says the machine can resolve names.
#include "foundation/network/host.h"

#include "qarn/buildconfig.h"

#include <QDebug>

#include <random>

namespace Qarnet {
namespace Utils {

// Reduces a name lookup to one yes-or-no answer. checkInternetConnection stores the name and hands
// it to QHostInfo, which calls onLookedUp from the event loop of this object's thread, and that
// slot emits lookedUp once per result. The thread that owns the object therefore needs a running
// event loop.
Host::Host(QObject* parent) : QObject(parent) {}

QString Host::randomLabel()
{
    static const char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";
    constexpr int labelLength = 15;
    std::random_device device("/dev/urandom");
    std::mt19937_64 generator(static_cast<std::uint32_t>(device()));
    // Both bounds are inclusive: 0 picks 'a' and 61 the closing '0' of the 62 characters, while 62
    // would pick the terminating null.
    std::uniform_int_distribution<int> pick(0, 61);
    QString label;
    label.reserve(labelLength);
    for (int i = 0; i < labelLength; ++i)
        label.append(QLatin1Char(alphabet[pick(generator)]));
    return label;
}

QString Host::leakTestName()
{
    return randomLabel() + QLatin1Char('.') + QLatin1String(QARN_LEAKTEST_DOMAIN);
}

void Host::checkInternetConnection(const QString& hostName)
{
    m_hostName = hostName.isEmpty() ? leakTestName() : hostName;
    QHostInfo::lookupHost(m_hostName, this, &Host::onLookedUp);
    qDebug() << "Host: Check Internet connection via" << m_hostName;
}

QString Host::hostName() const
{
    return m_hostName;
}

void Host::onLookedUp(QHostInfo hostInfo)
{
    bool found = false;
    if (hostInfo.error() != QHostInfo::NoError) {
        qDebug() << "Host: Lookup failed:" << hostInfo.errorString();
    } else {
        const auto addresses = hostInfo.addresses();
        for (const auto& address : addresses)
            qDebug() << "Host: Found address:" << address.toString();
        // A lookup that ends without error but lists no address still counts as false.
        found = !addresses.isEmpty();
    }
    emit lookedUp(found);
}

} // namespace Utils
} // namespace Qarnet
