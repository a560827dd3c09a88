// The server catalogue: the ordered data centres and every question the GUI asks about locations.
#pragma once

#include "api/datacenter.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace Qarnet {

class DataCenterList : public QList<DataCenter>
{
public:
    DataCenterList() = default;
    DataCenterList(const QList<DataCenter>& list) : QList<DataCenter>(list) {}

    const QList<DataCenter>& dataCenterList() const { return *this; }

    DataCenterList removeDevDataCenters() const;
    DataCenterList dataCenterListForCountry(const QString& code, const QString& slugFilter) const;
    DataCenterList dataCenterListForMaintainanceMode() const;
    Server serverByServerName(const QString& name) const;
    int serversPerCountry(const QString& code) const;
    bool devServersAdded() const;
    QString countryNameByIp(const QString& ip) const;
    QString countryCodeByIp(const QString& ip) const;
    QList<Server> serverListForCity(const QString& code, const QString& city) const;
    QStringList serversForPing() const;
    QStringList cityNamesForCountry(const QString& code, const QString& slugFilter) const;
    QStringList countryCodes(const QString& slugFilter) const;
    QStringList countryNames(const QString& slugFilter) const;

    // True when the fresh list brings nothing new; servers whose load changed go to `changed`.
    static bool compare(const DataCenterList& shown, const DataCenterList& fresh, QList<Server>& changed);

private:
    const DataCenter* dataCenterByIp(const QString& ip) const;
};

} // namespace Qarnet
