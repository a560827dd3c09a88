// A synchronous front for the system keychain (qtkeychain over the Secret Service), bound to one
// service name. Never logs a stored text; never falls back to a plain file.
#pragma once

#include <QString>

namespace Qarnet {
namespace Utils {

class AppKeychain
{
public:
    explicit AppKeychain(const QString& service);

    // Each call runs its keychain job to the end in a local event loop: other GUI events are
    // dispatched meanwhile, so callers can be re-entered.
    bool save(const QString& key, const QString& text);
    bool remove(const QString& key);
    // The stored text, or empty on any failure (a missing item included); ok, when given, tells
    // a stored text from a failed read.
    QString restore(const QString& key, bool* ok = nullptr) const;

    QString service() const { return m_service; }

private:
    QString m_service;
};

} // namespace Utils
} // namespace Qarnet
