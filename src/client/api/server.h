// One VPN server of a data centre, as the provider's data-centre list describes it.
#pragma once

#include <QList>
#include <QString>

namespace Qarnet {

// Holds one server's address, names, state and ports as a plain value that can be copied freely.
// Setters store what they are given without checking it, and getters return copies, so changing a
// returned list leaves the record as it was. A default-built record is offline, has no address and
// is therefore not valid().
class Server
{
public:
    Server();

    void clear();

    void setIp(const QString& ip) { m_ip = ip; }
    void setPtr(const QString& ptr) { m_ptr = ptr; }
    void setName(const QString& name) { m_name = name; }
    void setWireguardPubKey(const QString& key) { m_wireguardPubKey = key; }
    // Since clear() keeps the ports and the key, code that reuses a record for another server must
    // set both again.
    void setWireguardPorts(const QList<qint32>& ports) { m_wireguardPorts = ports; }
    void setOnline(bool online) { m_online = online; }
    void setLoad(qint32 load) { m_load = load; }
    void setMultihopOpenVPNPort(qint32 port) { m_multihopOpenVPNPort = port; }
    void setMultihopWireguardPort(qint32 port) { m_multihopWireguardPort = port; }
    void setAdminOnly(bool adminOnly) { m_adminOnly = adminOnly; }
    void setAdminPorts(const QList<qint32>& ports) { m_adminPorts = ports; }

    QString ip() const { return m_ip; }
    QString ptr() const { return m_ptr; }
    QString name() const { return m_name; }
    QString wireguardPubKey() const { return m_wireguardPubKey; }
    QList<qint32> wireguardPorts() const { return m_wireguardPorts; }
    bool online() const { return m_online; }
    qint32 load() const { return m_load; }
    qint32 multihopOpenVPNPort() const { return m_multihopOpenVPNPort; }
    qint32 multihopWireguardPort() const { return m_multihopWireguardPort; }
    bool adminOnly() const { return m_adminOnly; }
    QList<qint32> adminPorts() const { return m_adminPorts; }

    // Tests only that an address is present, not that it is well formed; an offline server with an
    // address is still valid.
    bool valid() const { return !m_ip.isEmpty(); }

    // Identity across two catalogues: a change of load alone keeps the same server.
    bool isEqual(const Server& other) const;

    bool operator==(const Server& other) const;
    // Defined through operator== so that the two can never disagree.
    bool operator!=(const Server& other) const { return !(*this == other); }

    // Stands for a load not yet known; sorts behind every real load.
    static constexpr qint32 unknownLoad = 99999;

private:
    QString m_ip;
    QString m_ptr;
    QString m_name;
    QString m_wireguardPubKey;
    QList<qint32> m_wireguardPorts;
    bool m_online = false;
    qint32 m_load = unknownLoad;
    // Zero until set, and zero again after clear().
    qint32 m_multihopOpenVPNPort = 0;
    qint32 m_multihopWireguardPort = 0;
    bool m_adminOnly = false;
    QList<qint32> m_adminPorts;
};

} // namespace Qarnet
