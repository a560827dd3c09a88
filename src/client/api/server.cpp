// One VPN server of a data centre.
#include "api/server.h"

namespace Qarnet {

// Resets a server record and compares two of them. Construction runs through clear(), so a new
// record and a cleared one agree in every field that clear() resets. Of the two comparisons,
// isEqual() leaves the load out while operator== counts it: if only the load goes from 20 to 35,
// the first still returns true and the second false.
Server::Server()
{
    clear();
}

void Server::clear()
{
    // The WireGuard key and ports survive a clear.
    m_ip = QString();
    m_ptr = QString();
    m_name = QString();
    m_online = false;
    // Not 0, which would make a server of unknown load look like the least loaded one.
    m_load = unknownLoad;
    m_multihopOpenVPNPort = 0;
    m_multihopWireguardPort = 0;
    m_adminOnly = false;
    m_adminPorts.clear();
}

bool Server::isEqual(const Server& other) const
{
    if (this == &other) {
        return true;
    }
    return m_ip == other.m_ip && m_ptr == other.m_ptr && m_name == other.m_name && m_online == other.m_online &&
           m_adminOnly == other.m_adminOnly && m_adminPorts == other.m_adminPorts &&
           m_multihopOpenVPNPort == other.m_multihopOpenVPNPort &&
           m_multihopWireguardPort == other.m_multihopWireguardPort;
}

bool Server::operator==(const Server& other) const
{
    if (this == &other) {
        return true;
    }
    return m_ip == other.m_ip && m_ptr == other.m_ptr && m_name == other.m_name && m_online == other.m_online &&
           m_load == other.m_load && m_adminOnly == other.m_adminOnly && m_adminPorts == other.m_adminPorts &&
           m_wireguardPubKey == other.m_wireguardPubKey && m_wireguardPorts == other.m_wireguardPorts;
}

} // namespace Qarnet
