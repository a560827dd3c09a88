// One data centre of the provider with its servers.
#include "api/datacenter.h"

#include <QRandomGenerator64>

namespace Qarnet {

// Implements a data centre's server choice, its filters and the lookups between country codes and
// names. The map is shared by all centres: setCountry() fills it as centres are built, so the
// static lookups know only countries seen so far. Codes are folded to lower case on the way in and
// on lookup.
QMap<QString, QString> DataCenter::localeMap;

void DataCenter::setCountry(const QString& code, const QString& name)
{
    m_country = code.toLower();
    m_countryName = name;
    localeMap.insert(m_country, name);
}

bool DataCenter::isDevDataCenter() const
{
    return m_slug.startsWith(QLatin1String("DEV"), Qt::CaseInsensitive);
}

bool DataCenter::acceptSlugFilter(const QString& slugFilter) const
{
    // An empty filter accepts every centre; otherwise the match is exact and case-sensitive.
    return slugFilter.isEmpty() || m_slug == slugFilter;
}

Server DataCenter::bestServerInDataCenterWithLowestLoad(bool runnerUp) const
{
    // Only servers that accept connections take part: an offline server or one without an
    // address would make the connection fail however low its load.
    QList<Server> usable;
    for (const Server& server : m_servers) {
        if (server.online() && server.valid()) {
            usable.append(server);
        }
    }
    if (usable.isEmpty()) {
        // A default Server tells the caller that no server here can be used.
        return Server();
    }
    Server best = usable.first();
    Server second = usable.size() >= 2 ? usable.at(1) : Server();
    for (const Server& server : usable) {
        // Strictly lower, so among equal loads the earliest server stays best.
        if (server.load() < best.load()) {
            second = best;
            best = server;
        }
    }
    if (runnerUp && second.valid()) {
        return second;
    }
    // Servers that share the lowest load are drawn at random, which spreads connections. Loads 20,
    // 10, 10 leave two candidates, and bounded(2) yields index 0 or 1.
    QList<Server> candidates;
    for (const Server& server : usable) {
        if (server.load() == best.load()) {
            candidates.append(server);
        }
    }
    if (candidates.size() == 1) {
        return candidates.first();
    }
    const auto index = QRandomGenerator64::system()->bounded(static_cast<quint64>(candidates.size()));
    return candidates.at(static_cast<int>(index));
}

bool DataCenter::operator==(const DataCenter& other) const
{
    return m_pingAddress == other.m_pingAddress && m_city == other.m_city && m_country == other.m_country &&
           m_slug == other.m_slug && m_pools == other.m_pools && m_servers == other.m_servers;
}

QString DataCenter::countryFlagSource(const QString& code)
{
    return QStringLiteral("qrc:/resources/flags/%1.png").arg(code.toLower());
}

QString DataCenter::countryCodeToCountryName(const QString& code)
{
    // An unknown code stays in the map with an empty name.
    return localeMap[code.toLower()];
}

QString DataCenter::countryNameToCountryCode(const QString& name)
{
    // A linear search in code order: should two codes share a name, the alphabetically first one
    // wins.
    for (auto it = localeMap.cbegin(); it != localeMap.cend(); ++it) {
        if (it.value() == name) {
            return it.key();
        }
    }
    return QString();
}

} // namespace Qarnet
