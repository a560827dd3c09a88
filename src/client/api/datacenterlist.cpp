// The server catalogue and its queries.
#include "api/datacenterlist.h"

#include <QDebug>

namespace Qarnet {

namespace {

// The label of a catalogue server name ("VPN44 - Vienna" gives "VPN44").
QString nameKey(const QString& name)
{
    // In "VPN44 - Vienna" the separator is at index 5, so the first five characters remain. A name
    // without it is its own key.
    const int cut = name.indexOf(QLatin1String(" -"));
    return cut < 0 ? name : name.left(cut);
}

} // namespace

// Returns a filtered copy; this list keeps its development centres.
DataCenterList DataCenterList::removeDevDataCenters() const
{
    DataCenterList result;
    for (const DataCenter& dc : *this) {
        if (!dc.isDevDataCenter()) {
            result.append(dc);
        }
    }
    return result;
}

// The code must be in lower case, since centres store it that way and the comparison is exact.
// Development centres are left out whatever the slug filter.
DataCenterList DataCenterList::dataCenterListForCountry(const QString& code, const QString& slugFilter) const
{
    DataCenterList result;
    for (const DataCenter& dc : *this) {
        if (!dc.isDevDataCenter() && dc.country() == code && dc.acceptSlugFilter(slugFilter)) {
            result.append(dc);
        }
    }
    return result;
}

// Leaves out development centres and every centre in "se"; the order of the rest is kept.
DataCenterList DataCenterList::dataCenterListForMaintainanceMode() const
{
    DataCenterList result;
    for (const DataCenter& dc : *this) {
        if (!dc.isDevDataCenter() && dc.country() != QLatin1String("se")) {
            result.append(dc);
        }
    }
    return result;
}

Server DataCenterList::serverByServerName(const QString& name) const
{
    // Both sides are cut to their label, so a server is found even when the text after the
    // separator differs. The first match in catalogue order wins, and a default Server means none.
    const QString key = nameKey(name);
    for (const DataCenter& dc : *this) {
        for (const Server& server : dc.serverList()) {
            if (nameKey(server.name()) == key) {
                return server;
            }
        }
    }
    return Server();
}

// Counts the servers of every centre in the country, offline ones and development centres
// included; no slug filter applies.
int DataCenterList::serversPerCountry(const QString& code) const
{
    int count = 0;
    for (const DataCenter& dc : *this) {
        if (dc.country() == code) {
            count += dc.serverList().size();
        }
    }
    return count;
}

bool DataCenterList::devServersAdded() const
{
    for (const DataCenter& dc : *this) {
        if (dc.isDevDataCenter()) {
            return true;
        }
    }
    return false;
}

// The pointer refers to an element of this list, so it must not be kept past a change to the list.
// The callers here read one field and drop it.
const DataCenter* DataCenterList::dataCenterByIp(const QString& ip) const
{
    for (const DataCenter& dc : *this) {
        for (const Server& server : dc.serverList()) {
            if (server.ip() == ip) {
                return &dc;
            }
        }
    }
    return nullptr;
}

QString DataCenterList::countryNameByIp(const QString& ip) const
{
    const DataCenter* dc = dataCenterByIp(ip);
    return dc ? dc->countryName() : QString();
}

QString DataCenterList::countryCodeByIp(const QString& ip) const
{
    const DataCenter* dc = dataCenterByIp(ip);
    return dc ? dc->country() : QString();
}

// Code and city must both match exactly; an unknown pair gives an empty list.
QList<Server> DataCenterList::serverListForCity(const QString& code, const QString& city) const
{
    for (const DataCenter& dc : *this) {
        if (dc.country() == code && dc.city() == city) {
            return dc.serverList();
        }
    }
    return {};
}

// One address per centre in catalogue order, with nothing filtered out or merged.
QStringList DataCenterList::serversForPing() const
{
    QStringList result;
    for (const DataCenter& dc : *this) {
        result.append(dc.pingAddress());
    }
    return result;
}

QStringList DataCenterList::cityNamesForCountry(const QString& code, const QString& slugFilter) const
{
    QStringList result;
    for (const DataCenter& dc : *this) {
        if (dc.acceptSlugFilter(slugFilter) && dc.country() == code) {
            result.append(dc.city());
        }
    }
    result.sort(Qt::CaseSensitive);
    return result;
}

QStringList DataCenterList::countryCodes(const QString& slugFilter) const
{
    QStringList result;
    for (const DataCenter& dc : *this) {
        // Several centres may lie in one country; the check keeps each code once.
        if (dc.acceptSlugFilter(slugFilter) && !result.contains(dc.country())) {
            result.append(dc.country());
        }
    }
    result.sort(Qt::CaseSensitive);
    return result;
}

QStringList DataCenterList::countryNames(const QString& slugFilter) const
{
    QStringList result;
    for (const QString& code : countryCodes(slugFilter)) {
        result.append(DataCenter::countryCodeToCountryName(code));
    }
    // The codes arrive sorted, but their names need not be: de, es, fr gives Germany, Spain,
    // France, which becomes France, Germany, Spain.
    result.sort(Qt::CaseSensitive);
    return result;
}

bool DataCenterList::compare(const DataCenterList& shown, const DataCenterList& fresh, QList<Server>& changed)
{
    // The caller's list is emptied first, so it never carries servers over from an earlier
    // comparison.
    changed.clear();
    if (shown.size() != fresh.size()) {
        // False with an empty list: the catalogues differ in more than loads, and there is nothing
        // to patch row by row.
        return false;
    }
    if (shown.isEmpty()) {
        return true;
    }
    for (const DataCenter& d : fresh) {
        // A centre with an equal counterpart anywhere in the shown list needs no closer look, so a
        // mere change of order counts as nothing new.
        if (shown.contains(d)) {
            continue;
        }
        const QList<Server> freshServers = d.serverList();
        for (const DataCenter& e : shown) {
            // Centres are paired by slug, not by position.
            if (e.slug() != d.slug()) {
                continue;
            }
            const QList<Server> shownServers = e.serverList();
            if (shownServers.size() != freshServers.size()) {
                qDebug().noquote() << "DataCenter: Server list changed";
                // Servers from earlier centres may already be in the list at this point, so a
                // non-empty list alone does not prove that only loads changed.
                return false;
            }
            for (const Server& s : freshServers) {
                for (const Server& old : shownServers) {
                    // Collects the fresh copy, which carries the new load. If a server goes from
                    // 20 to 35, the one with 35 is appended and the result is false.
                    if (old.isEqual(s) && old.load() != s.load()) {
                        changed.append(s);
                        break;
                    }
                }
            }
        }
    }
    return changed.isEmpty();
}

} // namespace Qarnet
