// One row of a location list model.
#include "api/modelinfo.h"

#include "api/datacenter.h"

#include <QObject>

namespace Qarnet {

// Builds the texts that a location row shows. A row either takes them ready-made or derives them
// from a server; in the second case the constructor sets the short text and leaves the description
// to updateServerInfo(), which can be called again later.
ModelInfo::ModelInfo(quint64 id, const QString& featuredText, const QString& textDescription,
                     const QString& userData, const QString& flagSource, bool root, bool online,
                     const QString& city)
    : m_id(id), m_city(city), m_featuredText(featuredText), m_textDescription(textDescription),
      m_userData(userData), m_flagSource(flagSource), m_root(root), m_online(online)
{
}

ModelInfo::ModelInfo(quint64 id, const Server& server, const QString& city, const QString& countryCode)
    : m_id(id), m_city(city), m_userData(countryCode), m_flagSource(DataCenter::countryFlagSource(countryCode)),
      m_root(false), m_online(server.online()), m_server(server)
{
    const QString name = server.name();
    const int hyphen = name.indexOf(QLatin1Char('-'));
    // A name without a hyphen is kept whole, without the city; "AB-12" in the city "Town" gives
    // "AB- Town".
    m_featuredText = hyphen < 0 ? name : name.left(hyphen) + QStringLiteral("- ") + city;
    updateServerInfo(server);
}

void ModelInfo::updateServerInfo(const Server& server)
{
    QString label = server.name();
    if (!label.startsWith(QLatin1String("DEV"))) {
        const int hyphen = label.indexOf(QLatin1Char('-'));
        label = (hyphen < 0 ? label : label.left(hyphen)) + QStringLiteral(" - ");
    }
    // Removes the trailing blank, as the format adds its own: "AB-12" at load 40 reads "AB - 40%
    // load".
    label = label.simplified();
    m_textDescription = server.online() ? QObject::tr("%1 %2% load").arg(label, QString::number(server.load()))
                                        : QObject::tr("%1 OFFLINE").arg(label);
}

} // namespace Qarnet
