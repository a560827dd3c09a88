// The rows of the add-on picker: no add-on, then each add-on the account may use.
#pragma once

#include "api/userinfo.h"

#include <QAbstractListModel>
#include <QList>
#include <QMap>
#include <optional>

namespace Qarnet {

// List model behind the add-on picker, exposing one text role and two properties to QML. It starts
// disabled with a placeholder row; the first effective requestToUpdate() fills it and enables it
// for good.
class AddonListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(bool modelEnabled READ modelEnabled NOTIFY modelEnabledChanged)
    Q_PROPERTY(int ipv4Index READ ipv4Index NOTIFY ipv4IndexChanged)

public:
    enum ProxyRoles
    {
        TextDescription = 0
    };
    Q_ENUM(ProxyRoles)

    explicit AddonListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool removeRows(int row, int count, const QModelIndex& parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

    bool modelEnabled() const { return m_modelEnabled; }
    // Row of the public IPv4 add-on, or -1 while it is not offered.
    int ipv4Index() const;

    // Gives -1 for the placeholder as well as for a row out of range.
    Q_INVOKABLE int userData(int index) const;
    Q_INVOKABLE int indexFromUserData(int userData) const;

    void requestToUpdate(const QMap<UserInfo::Addon, bool>& addons);

signals:
    void modelEnabledChanged(bool enabled);
    void ipv4IndexChanged(int index);
    void modelUpdated();

private:
    QList<std::optional<int>> m_rows;
    bool m_modelEnabled = false;
    // Map behind the current rows; an equal one is ignored, which spares the view a reset.
    QMap<UserInfo::Addon, bool> m_lastApplied;
};

} // namespace Qarnet
