// The rows of the add-on picker.
#include "api/addonlistmodel.h"

#include <QDebug>

namespace Qarnet {

// Keeps the picker's rows as optional add-on ids, where an empty optional is the "Updating..." row
// shown until the first real update. requestToUpdate() replaces all rows at once from the
// account's map, then announces the new state; the lookups translate between row numbers and ids.
AddonListModel::AddonListModel(QObject* parent) : QAbstractListModel(parent)
{
    m_rows.append(std::nullopt); // the placeholder row
}

int AddonListModel::rowCount(const QModelIndex&) const
{
    return m_rows.size();
}

QVariant AddonListModel::data(const QModelIndex& index, int role) const
{
    // The one role served is the text; other roles and stale rows get an invalid QVariant.
    if (role != TextDescription || index.row() < 0 || index.row() >= m_rows.size()) {
        return QVariant();
    }
    const std::optional<int>& id = m_rows.at(index.row());
    if (!id) {
        return tr("Updating...");
    }
    return UserInfo::addonName(static_cast<UserInfo::Addon>(*id));
}

bool AddonListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (m_rows.isEmpty() || row < 0 || row >= m_rows.size() || count < 1) {
        return false;
    }
    // Clamps to the end: row 1 with count 10 in a list of 3 gives last = 2.
    const int last = qMin(row + count, static_cast<int>(m_rows.size())) - 1;
    beginRemoveRows(parent, row, last);
    m_rows.erase(m_rows.begin() + row, m_rows.begin() + last + 1);
    endRemoveRows();
    return true;
}

QHash<int, QByteArray> AddonListModel::roleNames() const
{
    static const QHash<int, QByteArray> names{{TextDescription, "textDescription"}};
    return names;
}

int AddonListModel::ipv4Index() const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        // An empty optional compares unequal to every id, so the placeholder never matches.
        if (m_rows.at(i) == UserInfo::PublicIpv4) {
            return i;
        }
    }
    return -1;
}

int AddonListModel::userData(int index) const
{
    if (index < 0 || index >= m_rows.size() || !m_rows.at(index)) {
        return -1;
    }
    return *m_rows.at(index);
}

int AddonListModel::indexFromUserData(int userData) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i) == userData) {
            return i;
        }
    }
    // Row 0 doubles as the fallback for an unknown id.
    return 0;
}

void AddonListModel::requestToUpdate(const QMap<UserInfo::Addon, bool>& addons)
{
    // The remembered map starts empty, so an empty first map also stops here and leaves the
    // placeholder in place.
    if (addons == m_lastApplied) {
        return;
    }
    qDebug().noquote() << "{AddonListModel} Request to update";
    removeRows(0, m_rows.size());

    QList<std::optional<int>> rows;
    for (auto it = addons.cbegin(); it != addons.cend(); ++it) {
        // The no-add-on entry is kept whatever its flag says; the others need a true flag. QMap
        // iterates by key, which fixes the row order.
        if (it.key() == UserInfo::NoAddon || it.value()) {
            rows.append(static_cast<int>(it.key()));
        }
    }
    if (!rows.isEmpty()) {
        beginInsertRows(QModelIndex(), 0, rows.size() - 1);
        m_rows = rows;
        endInsertRows();
    }

    m_modelEnabled = true;
    emit modelEnabledChanged(true);
    emit modelUpdated();
    emit ipv4IndexChanged(ipv4Index());
    m_lastApplied = addons;
}

} // namespace Qarnet
