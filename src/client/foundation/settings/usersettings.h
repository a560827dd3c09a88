// The user's login, kept only in the system keychain and written back whenever it changes.
#pragma once

#include "foundation/settings/appkeychain.h"

#include <QSettings>
#include <QString>

namespace Qarnet {
namespace Qarn {

class UserSettings : public QSettings
{
    Q_OBJECT
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY userChanged)

public:
    static const char* const kKeychainService;

    UserSettings();
    ~UserSettings() override;

    QString user() const;
    void setUser(const QString& user);
    void save();

signals:
    void userChanged(QString user);
    // The keychain refused the value; it stays in memory, still to be saved.
    void saveFailed();

private slots:
    void saveUser();

private:
    void init();
    void load();

    QString m_user;
    QString m_accountKey;
    Utils::AppKeychain m_keychain;
    bool m_dirty = false;
    bool m_loaded = false;
    // A save runs a local event loop; a save entered from it leaves its value to this one.
    bool m_saving = false;
};

} // namespace Qarn
} // namespace Qarnet
