// One row of a location list model.
#pragma once

#include "api/server.h"

#include <QString>

namespace Qarnet {

// Holds what one row shows and the user data that identifies it. A row built from a Server also
// keeps a copy of that server, which isEqual() compares with another one, and updateServerInfo()
// rewrites the description from a server's name, load and online flag. The getters return copies,
// so callers cannot change a row through them.
class ModelInfo
{
public:
    ModelInfo(quint64 id, const QString& featuredText, const QString& textDescription, const QString& userData,
              const QString& flagSource, bool root, bool online, const QString& city);
    // A server row: its texts come from the server's name, load and online flag.
    ModelInfo(quint64 id, const Server& server, const QString& city, const QString& countryCode);

    void updateServerInfo(const Server& server);
    bool isEqual(const Server& server) const { return m_server.isEqual(server); }

    quint64 id() const { return m_id; }
    QString city() const { return m_city; }
    QString featuredText() const { return m_featuredText; }
    QString textDescription() const { return m_textDescription; }
    QString userData() const { return m_userData; }
    QString flagSource() const { return m_flagSource; }
    bool root() const { return m_root; }
    bool online() const { return m_online; }
    Server server() const { return m_server; }

    void setFeaturedText(const QString& text) { m_featuredText = text; }
    void setTextDescription(const QString& text) { m_textDescription = text; }

private:
    quint64 m_id = 0;
    QString m_city;
    QString m_featuredText;
    QString m_textDescription;
    QString m_userData;
    QString m_flagSource;
    bool m_root = false;
    bool m_online = true;
    // Default-constructed in a row built from ready-made texts, so server() and isEqual() then
    // work on an empty Server.
    Server m_server;
};

} // namespace Qarnet
