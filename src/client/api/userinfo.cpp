// The logged-in account record.
#include "api/userinfo.h"

#include <QDateTime>

namespace Qarnet {

UserInfo::UserInfo(QObject* parent) : QObject(parent)
{
    clear();
}

void UserInfo::clear()
{
    // The registered WireGuard keys survive a clear.
    m_active = false;
    m_activePaying = false;
    m_admin = false;
    m_recurring = false;
    m_failedPpayment = false;
    m_email.clear();
    m_isEmailReal = false;
    m_timestamp = 0;
    m_devices = 0;
    m_ipv6 = false;
    m_compression = false;
    m_circumvention = false;
    m_allowedDevices = 0;
    m_ports.clear();
    m_addonPublicIpv4Active = false;
    m_addonPublicIpv4Timestamp = 0;
    m_addonPublicIpv4Ports.clear();
    m_addonPublicIpv4Slug.clear();
    m_addonMultihopActive = false;
    m_addonMultihopTimestamp = 0;
    m_addonMultihopPorts.clear();
    m_portForward.clear();
    m_desktopClient.clear();
    m_browserExtension = false;
    m_maintenance = false;
}

bool UserInfo::haveAddons() const
{
    return addonPublicIpv4Active() || m_maintenance || addonMultihopActive();
}

QMap<UserInfo::Addon, bool> UserInfo::addonMap() const
{
    // NoAddon is listed as false so that a lookup finds an entry for each enum value.
    return {{NoAddon, false}, {PublicIpv4, addonPublicIpv4Active()}, {Multihop, addonMultihopActive()}};
}

QString UserInfo::addonName(Addon addon)
{
    switch (addon) {
    case NoAddon:
        return tr("No add-on");
    case PublicIpv4:
        return tr("Public IPv4");
    case Multihop:
        return tr("Multihop");
    }
    // Reached only by a number outside the enum, for example one cast from a stored setting.
    return QString();
}

QList<qint32> UserInfo::toIntList(const QVariantList& list)
{
    QList<qint32> result;
    result.reserve(list.size());
    for (const QVariant& value : list) {
        // A value that can't be converted becomes 0 and is kept, so positions match the input:
        // "1194", "x" gives 1194, 0.
        result.append(value.toInt());
    }
    return result;
}

void UserInfo::setMaintenanceMode()
{
    // Must come first, as it would wipe the values set below.
    clear();
    // Turns on both add-on accessors while their own flags stay false.
    m_maintenance = true;
    m_active = true;
    // Ten days from now, in seconds since the epoch.
    m_timestamp = QDateTime::currentDateTime().addDays(10).toSecsSinceEpoch();
    // The list must not be empty, or valid() would reject the placeholder.
    m_ports = {1194, 1195};
}

} // namespace Qarnet
