// The rows of the two location pickers.
#include "api/datacenterlistmodel.h"

#include <QDebug>

namespace Qarnet {

namespace {

// Turns the server catalogue into picker rows, in one of two layouts fixed at construction: city
// headings with their servers, or countries between an automatic and a manual entry.
// requestToUpdate() decides whether a new catalogue changes nothing, only loads, or needs all rows
// rebuilt by _updateModel(). Ping results arrive separately and rewrite the heading texts in
// place. Both paths read the stored catalogue and the slug filter, so these must be current before
// rows are built.
ModelInfo placeholderRow()
{
    const QString text = DataCenterListModel::tr("Updating...");
    return ModelInfo(0, text, text, QString(), QString(), true, true, QString());
}

// Two catalogues that differ in nothing but server loads.
bool onlyLoadsDiffer(const DataCenterList& shown, const DataCenterList& fresh)
{
    if (shown.size() != fresh.size()) {
        return false;
    }
    // Centres are compared by position, so the same centres in another order count as a
    // difference.
    for (int i = 0; i < shown.size(); ++i) {
        const DataCenter& a = shown.at(i);
        const DataCenter& b = fresh.at(i);
        if (a.pingAddress() != b.pingAddress() || a.city() != b.city() || a.country() != b.country() ||
            a.slug() != b.slug() || a.pools() != b.pools()) {
            return false;
        }
        const QList<Server> as = a.serverList();
        const QList<Server> bs = b.serverList();
        if (as.size() != bs.size()) {
            return false;
        }
        for (int j = 0; j < as.size(); ++j) {
            // The fresh server gets the old load, so the comparison below sees every other
            // difference but not that one. With loads 20 and 35, both sides compare as 20.
            Server loadless = bs.at(j);
            loadless.setLoad(as.at(j).load());
            if (!as.at(j).isEqual(bs.at(j)) || as.at(j) != loadless) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

// Starts with one placeholder row, so the picker has something to show before the first catalogue.
DataCenterListModel::DataCenterListModel(bool serverLayout, QObject* parent)
    : QAbstractListModel(parent), m_serverLayout(serverLayout)
{
    m_rows.append(placeholderRow());
}

int DataCenterListModel::rowCount(const QModelIndex&) const
{
    return m_rows.size();
}

QVariant DataCenterListModel::data(const QModelIndex& index, int role) const
{
    if (!_inRange(index.row())) {
        return QVariant();
    }
    const ModelInfo& row = m_rows.at(index.row());
    switch (role) {
    case Id:
        return QVariant::fromValue<quint64>(row.id());
    case TextDescription:
        return row.textDescription();
    case CountryCode:
        return row.userData();
    case CountryFlagSource:
        return row.flagSource();
    case DataCenterRootItem:
        return row.root();
    case Online:
        return row.online();
    case ItemCanBeSelected:
        // An administrator may pick a server that is offline; others may not.
        return m_admin || row.online();
    default:
        return QVariant();
    }
}

bool DataCenterListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (m_rows.isEmpty() || row < 0 || row >= m_rows.size() || count < 1) {
        return false;
    }
    // Index of the last row to go, cut off at the end of the list: row 2 with count 5 in 4 rows
    // gives 3.
    const int last = qMin(row + count, static_cast<int>(m_rows.size())) - 1;
    beginRemoveRows(parent, row, last);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + last + 1);
    endRemoveRows();
    return true;
}

QHash<int, QByteArray> DataCenterListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{
        {Id, "id"},
        {TextDescription, "textDescription"},
        {CountryCode, "countryCode"},
        {CountryFlagSource, "countryFlagSource"},
        {DataCenterRootItem, "dataCenterRootItem"},
        {Online, "online"},
        {ItemCanBeSelected, "itemCanBeSelected"},
    };
    return names;
}

QString DataCenterListModel::featuredText(int index) const
{
    return _inRange(index) ? m_rows.at(index).featuredText() : QString();
}

QString DataCenterListModel::userData(int index) const
{
    return _inRange(index) ? m_rows.at(index).userData() : QString();
}

QString DataCenterListModel::currentCountryFlagSource(int index) const
{
    return _inRange(index) ? m_rows.at(index).flagSource() : QString();
}

// Several rows can carry the same value, such as a heading and the servers below it; the first one
// is returned. 0 also stands for no match.
int DataCenterListModel::indexFromUserData(const QString& userData) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).userData() == userData) {
            return i;
        }
    }
    return 0;
}

int DataCenterListModel::indexFromFeaturedText(const QString& text) const
{
    // Rows without a featured text must not match an empty request.
    if (text.isEmpty()) {
        return 0;
    }
    for (int i = 0; i < m_rows.size(); ++i) {
        const QString featured = m_rows.at(i).featuredText();
        if (!featured.isEmpty() && featured == text) {
            return i;
        }
    }
    return 0;
}

int DataCenterListModel::validateIndex(int index) const
{
    if (!_inRange(index)) {
        // Row 1 is the fallback because row 0 is a heading in the server layout.
        return 1;
    }
    if (!m_rows.at(index).root()) {
        return index;
    }
    // A heading cannot be the selection, so the row below it is taken: heading 4 gives 5. A
    // heading in the last row falls back to 1.
    return _inRange(index + 1) ? index + 1 : 1;
}

int DataCenterListModel::serversPerCountry(const QString& countryCode) const
{
    return m_shown.serversPerCountry(countryCode);
}

void DataCenterListModel::changeConnectionType(int index)
{
    // Stored before the rebuild, because selectedSlug() reads it there.
    m_connectionType = index;
    _updateModel();
}

QString DataCenterListModel::selectedSlug() const
{
    // The slug filter counts only for connection type 1; for the others the empty string lets
    // every centre through.
    return m_connectionType == 1 ? m_slugFilter : QString();
}

void DataCenterListModel::requestToUpdate(const DataCenterList& catalogue, bool admin, const QString& slug)
{
    // Development centres are shown to administrators only.
    const DataCenterList fresh = admin ? catalogue : catalogue.removeDevDataCenters();
    const bool sameFilters = admin == m_admin && slug == m_slugFilter;

    QList<Server> changed;
    if (DataCenterList::compare(m_shown, catalogue, changed)) {
        // The comparison ignores a replaced centre and a change of the online flag alone; such a
        // catalogue is still rebuilt so the rows never show what is no longer true.
        if (sameFilters && fresh == m_shown) {
            return;
        }
    } else if (m_serverLayout && !changed.isEmpty() && sameFilters && onlyLoadsDiffer(m_shown, fresh)) {
        _updateServerInfo(changed);
        // The rows show the fresh loads now; the next catalogue is compared against them.
        m_shown = fresh;
        return;
    }

    // The country layout shows no loads or servers, so equal country names mean equal rows. With
    // fewer than two names the rows are rebuilt anyway.
    if (!m_serverLayout && sameFilters) {
        const QStringList names = fresh.countryNames(selectedSlug());
        if (names == m_shownCountryNames && names.size() >= 2) {
            // The rows stay, but the server counts and a later change of add-on read this catalogue.
            m_shown = fresh;
            return;
        }
    }

    // All three are set before the rebuild, which reads the slug and the catalogue; the admin flag
    // is read when the view asks for the new rows.
    m_slugFilter = slug;
    m_admin = admin;
    m_shown = fresh;
    _updateModel();
}

void DataCenterListModel::_updateServerInfo(const QList<Server>& changed)
{
    for (const Server& server : changed) {
        for (int i = 0; i < m_rows.size(); ++i) {
            ModelInfo& row = m_rows[i];
            // Headings are passed over, since they stand for a city and not for a server.
            if (!row.root() && row.isEqual(server)) {
                row.updateServerInfo(server);
                emit dataChanged(index(i), index(i));
            }
        }
    }
}

QPair<QString, QList<Server>> DataCenterListModel::_updateRootData(const QString& countryCode,
                                                                   const QString& city) const
{
    QString text = QStringLiteral("%1, %2").arg(city, DataCenter::countryCodeToCountryName(countryCode));
    const QList<Server> servers = m_shown.serverListForCity(countryCode, city);
    for (const Server& server : servers) {
        // The unsigned time is read as signed, and a negative result counts as no measurement. The
        // first server with a usable time supplies the figure for the whole city.
        const qint32 ms = static_cast<qint32>(pingDataForIp(server.ip()));
        if (ms >= 0) {
            text += QLatin1Char(' ') + tr("(%1 ms)").arg(ms);
            break;
        }
    }
    return {text, servers};
}

void DataCenterListModel::_updateModel()
{
    qDebug().noquote() << QStringLiteral("{%1} Request to update").arg(objectName());
    // The old rows leave with their own notifications before the new ones are announced, so the
    // view never sees a count that does not match.
    removeRows(0, m_rows.size());

    QList<ModelInfo> rows;
    // Ids restart at 0 with each rebuild and run on across headings and servers: a city with two
    // servers takes 0, 1 and 2, and the next heading 3. They must not be kept across updates.
    quint64 id = 0;
    const QString slug = selectedSlug();
    if (m_serverLayout) {
        // Countries are walked by name, so the rows are in the order the user reads; the code is
        // looked up again for each.
        for (const QString& name : m_shown.countryNames(slug)) {
            const QString code = DataCenter::countryNameToCountryCode(name);
            for (const QString& city : m_shown.cityNamesForCountry(code, slug)) {
                const auto heading = _updateRootData(code, city);
                rows.append(ModelInfo(id++, heading.first, heading.first, code,
                                      DataCenter::countryFlagSource(code), true, true, city));
                for (const Server& server : heading.second) {
                    rows.append(ModelInfo(id++, server, city, code));
                }
            }
        }
    } else {
        // The automatic entry is left out for connection type 1, so there the countries begin at
        // row 0.
        if (m_connectionType != 1) {
            const QString text = QString::fromLatin1(bestAutomaticallyText);
            rows.append(
                ModelInfo(id++, text, text, QStringLiteral("auto"), QString(), false, true, QString()));
        }
        // Remembered so that requestToUpdate() can tell whether the next catalogue would give the
        // same rows.
        m_shownCountryNames = m_shown.countryNames(slug);
        for (const QString& name : m_shownCountryNames) {
            const QString code = DataCenter::countryNameToCountryCode(name);
            const QString text = QString::fromLatin1(countryPrefix) + name;
            rows.append(ModelInfo(id++, text, text, code, DataCenter::countryFlagSource(code), false, true,
                                  QString()));
        }
        const QString text = QString::fromLatin1(chooseManuallyText);
        rows.append(ModelInfo(id++, text, text, QStringLiteral("manual"), QString(), false, true, QString()));
    }

    // An empty range must not be announced: with no rows, the last index would be -1.
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = rows;
        endInsertRows();
    }
    emit countChanged(m_rows.size());

    m_modelEnabled = true;
    emit modelEnabledChanged(true);
    emit modelUpdated();
    // Sent after every rebuild that has a catalogue behind it, not just the first.
    if (!m_shown.isEmpty()) {
        emit modelInitialized();
    }
}

void DataCenterListModel::onPingFinished(QStringList pingData)
{
    // Each result replaces the whole table, so addresses missing from it lose their earlier times.
    m_pingTable.clear();
    for (const QString& entry : pingData) {
        const int colon = entry.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue; // not of the form address:milliseconds
        }
        bool ok = false;
        const qulonglong ms = entry.mid(colon + 1).toULongLong(&ok);
        m_pingTable.append({entry.left(colon), ok && ms <= noPing ? static_cast<quint32>(ms) : 0u});
    }

    const QString best = dataCenterWithLowestPing();
    qDebug().noquote() << QStringLiteral("{DataCenterListModel} Best datacenter in %1, ip: %2")
                              .arg(m_shown.countryNameByIp(best), best);

    const QString slug = selectedSlug();
    for (int i = 0; i < m_rows.size(); ++i) {
        ModelInfo& row = m_rows[i];
        // Only headings show a time. In the country layout the rows built from a catalogue are not
        // headings, so they stay as they are.
        if (!row.root()) {
            continue;
        }
        // Confirms that the row's city is still in the catalogue under the current filter before
        // its text is rebuilt.
        for (const QString& city : m_shown.cityNamesForCountry(row.userData(), slug)) {
            if (city != row.city()) {
                continue;
            }
            // The text is built afresh instead of appended to, so an old time does not pile up in
            // it.
            const QString text = _updateRootData(row.userData(), city).first;
            row.setFeaturedText(text);
            row.setTextDescription(text);
            emit dataChanged(index(i), index(i));
        }
    }
    emit pingUpdated();
}

QString DataCenterListModel::dataCenterWithLowestPing() const
{
    if (m_pingTable.isEmpty()) {
        qDebug().noquote() << "{DataCenterListModel} Pings are not valid (waiting for data)";
        return QString();
    }
    // Takes the table's first entry, so the result follows the order in which the pings were
    // delivered.
    return m_pingTable.first().first;
}

quint32 DataCenterListModel::pingDataForIp(const QString& ip) const
{
    for (const auto& entry : m_pingTable) {
        if (entry.first == ip) {
            return entry.second;
        }
    }
    // An address without an entry gets this marker, which keeps it apart from a stored time of 0.
    return noPing;
}

} // namespace Qarnet
