// The logged-in account as the provider's web API describes it, or the maintenance-mode placeholder.
#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace Qarnet {

// A plain value holder: setters store what they are given, without checks and without a change
// signal, so whoever shows the data has to read it again after an update.
class UserInfo : public QObject
{
    Q_OBJECT

public:
    // The same numbers are stored in the settings key "addon".
    enum Addon
    {
        // Because the numbers are persisted, existing values must keep their meaning; a new add-on
        // needs a new number, plus entries in addonMap() and addonName().
        NoAddon = 0,
        PublicIpv4 = 1,
        Multihop = 2
    };

    explicit UserInfo(QObject* parent = nullptr);

    // Resets everything but the WireGuard keys and also ends maintenance mode. Call it before
    // filling in another account, since the setters replace only their own field.
    void clear();

    void setActive(bool value) { m_active = value; }
    void setActivePaying(bool value) { m_activePaying = value; }
    void setAdmin(bool value) { m_admin = value; }
    void setRecurring(bool value) { m_recurring = value; }
    void setFailedPpayment(bool value) { m_failedPpayment = value; }
    void setEmail(const QString& value) { m_email = value; }
    void setIsEmailReal(bool value) { m_isEmailReal = value; }
    void setTimestamp(qint64 value) { m_timestamp = value; }
    void setDevices(qint32 value) { m_devices = value; }
    void setIpv6(bool value) { m_ipv6 = value; }
    void setCompression(bool value) { m_compression = value; }
    void setCircumvention(bool value) { m_circumvention = value; }
    void setAllowedDevices(qint32 value) { m_allowedDevices = value; }
    void setPorts(const QList<qint32>& value) { m_ports = value; }
    // Sets only the add-on's own flag: after setting false, the getter still returns true while
    // maintenance mode is on.
    void setAddonPublicIpv4Active(bool value) { m_addonPublicIpv4Active = value; }
    void setAddonPublicIpv4Timestamp(qint64 value) { m_addonPublicIpv4Timestamp = value; }
    void setAddonPublicIpv4Ports(const QList<qint32>& value) { m_addonPublicIpv4Ports = value; }
    void setAddonPublicIpv4Slug(const QString& value) { m_addonPublicIpv4Slug = value; }
    void setAddonMultihopActive(bool value) { m_addonMultihopActive = value; }
    void setAddonMultihopTimestamp(qint64 value) { m_addonMultihopTimestamp = value; }
    void setAddonMultihopPorts(const QList<qint32>& value) { m_addonMultihopPorts = value; }
    void setPortForward(const QList<qint32>& value) { m_portForward = value; }
    void setDesktopClient(const QString& value) { m_desktopClient = value; }
    void setBrowserExtension(bool value) { m_browserExtension = value; }
    // The one list that clear() leaves alone, so dropping the keys takes a call with an empty
    // list.
    void setWireguardKeys(const QStringList& value) { m_wireguardKeys = value; }

    bool active() const { return m_active; }
    bool activePaying() const { return m_activePaying; }
    bool admin() const { return m_admin; }
    bool recurring() const { return m_recurring; }
    bool failedPpayment() const { return m_failedPpayment; }
    QString email() const { return m_email; }
    bool isEmailReal() const { return m_isEmailReal; }
    qint64 timestamp() const { return m_timestamp; }
    qint32 devices() const { return m_devices; }
    qint32 allowedDevices() const { return m_allowedDevices; }
    bool ipv6() const { return m_ipv6; }
    bool compression() const { return m_compression; }
    bool circumvention() const { return m_circumvention; }
    // Returned by value, as the other lists are; changing the returned list doesn't change the
    // account.
    QList<qint32> ports() const { return m_ports; }
    qint64 addonPublicIpv4Timestamp() const { return m_addonPublicIpv4Timestamp; }
    QList<qint32> addonPublicIpv4Ports() const { return m_addonPublicIpv4Ports; }
    QString addonPublicIpv4Slug() const { return m_addonPublicIpv4Slug; }
    qint64 addonMultihopTimestamp() const { return m_addonMultihopTimestamp; }
    QList<qint32> addonMultihopPorts() const { return m_addonMultihopPorts; }
    QList<qint32> portForward() const { return m_portForward; }
    QString desktopClient() const { return m_desktopClient; }
    bool browserExtension() const { return m_browserExtension; }
    bool browserExtensionInstalled() const { return m_browserExtension; }
    QStringList wireguardKeys() const { return m_wireguardKeys; }

    // In maintenance mode every add-on reads as active.
    bool addonPublicIpv4Active() const { return m_addonPublicIpv4Active || m_maintenance; }
    bool addonMultihopActive() const { return m_addonMultihopActive || m_maintenance; }
    // True when at least one add-on reads as active, and thus always in maintenance mode.
    bool haveAddons() const;
    // Built anew on each call from the accessors, so it includes the effect of maintenance mode
    // and does not follow later changes.
    QMap<Addon, bool> addonMap() const;

    // The text is translated at the time of the call, so a stored result keeps the old language
    // after a switch.
    static QString addonName(Addon addon);
    static QList<qint32> toIntList(const QVariantList& list);

    // Judges by the port list alone: a fresh or cleared record is invalid, and an inactive account
    // that has ports is valid.
    bool valid() const { return !m_ports.isEmpty(); }

    // Replaces the account with an active placeholder that has its own ports and an end time; the
    // WireGuard keys stay.
    void setMaintenanceMode();

private:
    bool m_active = false;
    bool m_activePaying = false;
    bool m_admin = false;
    bool m_recurring = false;
    bool m_failedPpayment = false;
    QString m_email;
    bool m_isEmailReal = false;
    // In seconds since the epoch where setMaintenanceMode() fills it; 0 after a clear.
    qint64 m_timestamp = 0;
    qint32 m_devices = 0;
    bool m_ipv6 = false;
    bool m_compression = false;
    bool m_circumvention = false;
    qint32 m_allowedDevices = 0;
    // Doubles as the sign that the record was filled, see valid().
    QList<qint32> m_ports;
    bool m_addonPublicIpv4Active = false;
    qint64 m_addonPublicIpv4Timestamp = 0;
    QList<qint32> m_addonPublicIpv4Ports;
    QString m_addonPublicIpv4Slug;
    bool m_addonMultihopActive = false;
    qint64 m_addonMultihopTimestamp = 0;
    QList<qint32> m_addonMultihopPorts;
    QList<qint32> m_portForward;
    QString m_desktopClient;
    bool m_browserExtension = false;
    QStringList m_wireguardKeys;
    // Has no setter: only setMaintenanceMode() raises it and only clear() lowers it. Filling in
    // real account data does not end the mode.
    bool m_maintenance = false;
};

} // namespace Qarnet
