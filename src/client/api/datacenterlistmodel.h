// The rows of the two location pickers: countries (location layout) or cities and servers (server layout).
#pragma once

#include "api/datacenterlist.h"
#include "api/modelinfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QPair>
#include <QStringList>

namespace Qarnet {

// Serves the rows of a location list to QML as a list model. Views read a row through data() and
// its roles, while the invokable methods translate between a row index and the texts or user data
// that identify a row. The catalogue comes in through requestToUpdate(), together with the admin
// flag and a slug, and ping results come in separately through the onPingFinished slot. Signals
// tell QML about changes to the rows, the count, the enabled state and the pings.
class DataCenterListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool modelEnabled READ modelEnabled NOTIFY modelEnabledChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum ProxyRoles
    {
        // Starting at Qt::UserRole (256) keeps these roles clear of Qt's own; the last one is 262.
        Id = Qt::UserRole,
        TextDescription,
        CountryCode,
        CountryFlagSource,
        DataCenterRootItem,
        Online,
        ItemCanBeSelected
    };
    Q_ENUM(ProxyRoles)

    // The texts the QML recognises and words in its own translations.
    static constexpr const char* bestAutomaticallyText = "Choose the best server automatically";
    static constexpr const char* chooseManuallyText = "Choose server manually";
    static constexpr const char* countryPrefix = "___ ";
    // All 32 bits set: no measurement for that address.
    static constexpr quint32 noPing = 0xFFFFFFFFu;

    explicit DataCenterListModel(bool serverLayout, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

    bool modelEnabled() const { return m_modelEnabled; }
    // Reads m_rows directly, so a change in its size has to be followed by countChanged, or QML
    // bindings keep the old number.
    int count() const { return m_rows.size(); }

    Q_INVOKABLE QString featuredText(int index) const;
    Q_INVOKABLE QString userData(int index) const;
    Q_INVOKABLE QString currentCountryFlagSource(int index) const;
    Q_INVOKABLE int indexFromUserData(const QString& userData) const;
    Q_INVOKABLE int indexFromFeaturedText(const QString& text) const;
    Q_INVOKABLE int validateIndex(int index) const;
    Q_INVOKABLE int serversPerCountry(const QString& countryCode) const;
    Q_INVOKABLE void changeConnectionType(int index);

    void requestToUpdate(const DataCenterList& catalogue, bool admin, const QString& slug);
    QString selectedSlug() const;
    QString dataCenterWithLowestPing() const;
    quint32 pingDataForIp(const QString& ip) const;

public slots:
    void onPingFinished(QStringList pingData);

signals:
    void modelInitialized();
    void modelEnabledChanged(bool enabled);
    void modelUpdated();
    void pingUpdated();
    void countChanged(int n);

private:
    void _updateModel();
    void _updateServerInfo(const QList<Server>& changed);
    QPair<QString, QList<Server>> _updateRootData(const QString& countryCode, const QString& city) const;
    // With three rows 0 to 2 pass, -1 and 3 fail; an empty list passes nothing.
    bool _inRange(int index) const { return index >= 0 && index < m_rows.size(); }

    // Const, so a picker with the other layout needs a model of its own.
    const bool m_serverLayout;
    bool m_modelEnabled = false;
    QString m_slugFilter;
    int m_connectionType = 0;
    bool m_admin = false;
    QList<ModelInfo> m_rows;
    // A list rather than a map: it keeps the order and does not rule out a repeated first value.
    QList<QPair<QString, quint32>> m_pingTable;
    DataCenterList m_shown;
    QStringList m_shownCountryNames;
};

} // namespace Qarnet
