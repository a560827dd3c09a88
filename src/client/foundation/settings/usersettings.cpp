// The user's login, kept only in the system keychain.
#include "foundation/settings/usersettings.h"

#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"

#include <QDebug>

namespace Qarnet {
namespace Qarn {

// Keeps one string in memory and mirrors it to the keychain. The constructor connects the change
// signal to the save slot and reads the stored value; setUser marks a new value dirty and emits
// the signal that writes it. A failed write leaves the value dirty, so save() or the destructor
// tries again.
const char* const UserSettings::kKeychainService = "QARN";

UserSettings::UserSettings()
    : QSettings(Settings::appOrganizationName(), Settings::appName()),
      m_accountKey(QStringLiteral(QARN_WEBSITE)), m_keychain(QString::fromLatin1(kKeychainService))
{
    init();
    if (!m_loaded)
        load();
}

UserSettings::~UserSettings()
{
    saveUser();
}

void UserSettings::init()
{
    // The direct connection runs saveUser inside the emit, so the write is tried before setUser
    // returns, unless a save is already running.
    connect(this, &UserSettings::userChanged, this, &UserSettings::saveUser, Qt::DirectConnection);
}

void UserSettings::load()
{
    m_user = m_keychain.restore(m_accountKey);
    m_loaded = true;
}

QString UserSettings::user() const
{
    return m_user;
}

void UserSettings::setUser(const QString& user)
{
    if (user == m_user)
        return;
    m_user = user;
    m_dirty = true;
    emit userChanged(m_user);
}

void UserSettings::save()
{
    saveUser();
}

void UserSettings::saveUser()
{
    if (!m_dirty || m_saving)
        return;
    m_saving = true;
    // A value set while the keychain job runs is written by the next round, never skipped.
    while (m_dirty) {
        const QString value = m_user;
        const bool removed = m_keychain.remove(m_accountKey);
        qDebug() << ">>> appKeychain.remove: " << removed;
        if (!m_keychain.save(m_accountKey, value)) {
            qWarning() << "UserSettings ERROR appKeychain.save() : Cannot save to keychain storage";
            emit saveFailed();
            // The value stays dirty; without this break the loop would repeat a refused save
            // endlessly.
            break;
        }
        qDebug() << ">>> appKeychain.save: ok";
        // If "a" was written while m_user became "b", the flag stays set and the next round writes
        // "b".
        if (value == m_user)
            m_dirty = false;
    }
    m_saving = false;
}

} // namespace Qarn
} // namespace Qarnet
