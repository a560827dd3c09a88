// Test accounts of the emulator: credentials, the account object of the login reply, WireGuard keys and their
// limits.
#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

namespace Qarnet::Emulator {

struct WireguardKey
{
    QString key;
    QString ipv4; // with its prefix length, as a WireGuard peer's allowed address
    QString ipv6;
    quint32 hostIndex = 0;
};

struct Account
{
    QString username;
    QString password;
    QJsonObject user; // the login reply's "user" object, without "public_keys"
    int keyLimit = 5;
    int keyRateLimit = -1; // registrations per window; -1 for no limit
    int keyRateWindowSec = 1200;
    QList<WireguardKey> keys;
    QList<qint64> registrations; // ms since the epoch, for the rate limit

    // The subscription's "timestamp" lies in the past.
    bool expired() const;
};

class AccountStore
{
public:
    enum class Auth
    {
        Ok,
        UnknownUser,
        WrongPassword
    };

    // Tunnel address pools handed out on key registration, e.g. "10.8.0.0/24" and "fd00:8::/112".
    // Host numbers from firstHost up are handed out; those below stay for the test bed's own peers.
    bool setTunnelNetworks(const QString& ipv4, const QString& ipv6, quint32 firstHost, QString& error);
    // Replaces every account with those of the file.
    bool load(const QString& path, QString& error);

    Account* find(const QString& username);
    Auth authenticate(const QString& username, const QString& password, Account*& account);
    // The account object of a login reply, with the registered keys.
    QJsonObject loginUser(const Account& account) const;
    QJsonObject toJson(const Account& account) const;
    QList<const Account*> accounts() const;

    // Key registry: the account holding a key, and the tunnel addresses of a new one.
    Account* ownerOfKey(const QString& key);
    bool allocate(WireguardKey& key);
    void release(const WireguardKey& key);
    // Takes the addresses of a released key back; false when another key holds them now.
    bool claim(const WireguardKey& key);
    static bool isWireguardKey(const QString& key);

private:
    QList<Account> m_accounts;
    QHostAddress m_ipv4Net;
    int m_ipv4Prefix = 24;
    quint32 m_firstHost = 2;
    QHostAddress m_ipv6Net;
    QSet<quint32> m_usedHosts;
};

} // namespace Qarnet::Emulator
