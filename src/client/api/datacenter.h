// One data centre of the provider with its servers.
#pragma once

#include "api/server.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace Qarnet {

class DataCenter
{
public:
    DataCenter() = default;

    void setPingAddress(const QString& address) { m_pingAddress = address; }
    void setCity(const QString& city) { m_city = city; }
    void setSlug(const QString& slug) { m_slug = slug; }
    void setPools(const QStringList& pools) { m_pools = pools; }
    // Stores the code in lower case and records the pair in localeMap.
    void setCountry(const QString& code, const QString& name);
    void appendServer(const Server& server) { m_servers.append(server); }
    void setServers(const QList<Server>& servers) { m_servers = servers; }

    QString pingAddress() const { return m_pingAddress; }
    QString city() const { return m_city; }
    QString country() const { return m_country; }
    QString countryName() const { return m_countryName; }
    QString slug() const { return m_slug; }
    QStringList pools() const { return m_pools; }
    QList<Server> serverList() const { return m_servers; }

    bool hasServers() const { return !m_servers.isEmpty(); }
    bool isDevDataCenter() const;
    bool acceptSlugFilter(const QString& slugFilter) const;

    Server bestServerInDataCenterWithLowestLoad(bool runnerUp) const;

    // The country name takes no part.
    bool operator==(const DataCenter& other) const;
    bool operator!=(const DataCenter& other) const { return !(*this == other); }

    static QString countryFlagSource(const QString& code);
    static QString countryCodeToCountryName(const QString& code);
    static QString countryNameToCountryCode(const QString& name);

    // Lower-case country code to country name, for the whole run; GUI thread only.
    static QMap<QString, QString> localeMap;

private:
    QString m_pingAddress;
    QString m_city;
    QString m_country;
    QString m_countryName;
    QString m_slug;
    QStringList m_pools;
    QList<Server> m_servers;
};

} // namespace Qarnet
