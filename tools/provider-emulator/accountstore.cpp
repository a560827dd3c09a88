// Test accounts of the emulator: loading, authentication and the WireGuard key registry.
#include "accountstore.h"

#include <QDateTime>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

namespace Qarnet::Emulator {

namespace {

// "expires_in_days" keeps test accounts valid (or expired) whatever the date: it becomes the
// "timestamp" the client reads, in seconds since the epoch.
QJsonObject resolveExpiry(QJsonObject object)
{
    // Nested objects are resolved by recursion and written back in place, so the member may stand
    // at any object depth. Arrays are not searched.
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isObject())
            it.value() = resolveExpiry(it.value().toObject());
    }
    const auto days = object.value(QStringLiteral("expires_in_days"));
    if (!days.isUndefined()) {
        object.remove(QStringLiteral("expires_in_days"));
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // Days may be fractional or negative: 0.5 gives now + 43200, -1 gives now - 86400 and so
        // an expired account. A "timestamp" already in the object is overwritten.
        object.insert(QStringLiteral("timestamp"), double(now + qint64(days.toDouble() * 86400)));
    }
    return object;
}

QJsonObject keyToJson(const WireguardKey& key)
{
    return {{QStringLiteral("key"), key.key},
            {QStringLiteral("ipv4"), key.ipv4},
            {QStringLiteral("ipv6"), key.ipv6}};
}

} // namespace

// Must succeed before load(), since allocate() builds addresses from these members. They are
// assigned after the last check, so a refused call leaves the earlier networks in force.
bool AccountStore::setTunnelNetworks(const QString& ipv4, const QString& ipv6, quint32 firstHost,
                                     QString& error)
{
    const auto v4 = QHostAddress::parseSubnet(ipv4);
    const auto v6 = QHostAddress::parseSubnet(ipv6);
    // A text that is no subnet parses to a null address, which fails the protocol test. The prefix
    // range leaves room for hosts: a /30 has the host numbers 1 and 2.
    if (v4.first.protocol() != QAbstractSocket::IPv4Protocol || v4.second < 8 || v4.second > 30) {
        error = QStringLiteral("not an IPv4 network: %1").arg(ipv4);
        return false;
    }
    if (v6.first.protocol() != QAbstractSocket::IPv6Protocol || v6.second > 126) {
        error = QStringLiteral("not an IPv6 network: %1").arg(ipv6);
        return false;
    }
    if (firstHost < 1) {
        error = QStringLiteral("the first tunnel host number must be 1 or more");
        return false;
    }
    m_firstHost = firstHost;
    m_ipv4Net = v4.first;
    m_ipv4Prefix = v4.second;
    m_ipv6Net = v6.first;
    return true;
}

bool AccountStore::load(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    QJsonParseError parseError;
    const auto doc = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!doc.isObject()) {
        error = QStringLiteral("%1 is not a JSON object: %2").arg(path, parseError.errorString());
        return false;
    }
    // Accounts are gathered in a local list, so a file that cannot be read or parsed leaves the
    // present accounts as they are.
    QList<Account> accounts;
    for (const auto& entry : doc.object().value(QStringLiteral("accounts")).toArray()) {
        const auto object = entry.toObject();
        Account account;
        account.username = object.value(QStringLiteral("username")).toString();
        account.password = object.value(QStringLiteral("password")).toString();
        if (account.username.isEmpty()) {
            error = QStringLiteral("%1: an account has no username").arg(path);
            return false;
        }
        account.user = resolveExpiry(object.value(QStringLiteral("user")).toObject());
        // The limit is "key_limit", else the "allowed_devices" of the user object, else 5.
        account.keyLimit = object.value(QStringLiteral("key_limit"))
                               .toInt(account.user.value(QStringLiteral("allowed_devices")).toInt(5));
        account.keyRateLimit = object.value(QStringLiteral("key_rate_limit")).toInt(-1);
        account.keyRateWindowSec = object.value(QStringLiteral("key_rate_window_s")).toInt(1200);
        for (const auto& key : object.value(QStringLiteral("keys")).toArray()) {
            WireguardKey wgKey;
            wgKey.key = key.toString();
            account.keys.append(wgKey);
        }
        accounts.append(account);
    }
    m_accounts = accounts;
    m_usedHosts.clear();
    for (auto& account : m_accounts) {
        for (auto& key : account.keys) {
            if (!allocate(key)) {
                error = QStringLiteral("%1: the tunnel networks are too small").arg(path);
                return false;
            }
        }
    }
    return true;
}

// The pointer leads into m_accounts and is valid until load() replaces the list. Code that
// continues later, such as a hook callback, keeps the username and looks it up again.
Account* AccountStore::find(const QString& username)
{
    for (auto& account : m_accounts) {
        if (account.username == username)
            return &account;
    }
    return nullptr;
}

bool Account::expired() const
{
    const QJsonValue timestamp = user.value(QStringLiteral("timestamp"));
    // An account without a numeric timestamp does not expire.
    return timestamp.isDouble() && timestamp.toDouble() < double(QDateTime::currentSecsSinceEpoch());
}

// The account pointer is set for Ok and null for both refusals, so a caller may use it after
// checking for Ok.
AccountStore::Auth AccountStore::authenticate(const QString& username, const QString& password,
                                              Account*& account)
{
    account = find(username);
    if (!account)
        return Auth::UnknownUser;
    if (account->password != password) {
        account = nullptr;
        return Auth::WrongPassword;
    }
    return Auth::Ok;
}

QJsonObject AccountStore::loginUser(const Account& account) const
{
    QJsonObject user = account.user;
    QJsonArray keys;
    for (const auto& key : account.keys)
        keys.append(keyToJson(key));
    // Inserted into a copy, so the stored user object stays without the keys and the list is built
    // afresh for each reply.
    user.insert(QStringLiteral("public_keys"), keys);
    return user;
}

QJsonObject AccountStore::toJson(const Account& account) const
{
    QJsonArray keys;
    for (const auto& key : account.keys)
        keys.append(keyToJson(key));
    // Counts the registrations inside the window without pruning them, as the account is const
    // here. A window of 1200 s reaches back 1200000 ms.
    const qint64 windowStart = QDateTime::currentMSecsSinceEpoch() - qint64(account.keyRateWindowSec) * 1000;
    int recent = 0;
    for (qint64 at : account.registrations)
        recent += at >= windowStart ? 1 : 0;
    return {{QStringLiteral("username"), account.username},
            {QStringLiteral("key_limit"), account.keyLimit},
            {QStringLiteral("key_rate_limit"), account.keyRateLimit},
            {QStringLiteral("key_rate_window_s"), account.keyRateWindowSec},
            {QStringLiteral("recent_registrations"), recent},
            {QStringLiteral("keys"), keys},
            {QStringLiteral("user"), loginUser(account)}};
}

QList<const Account*> AccountStore::accounts() const
{
    QList<const Account*> out;
    for (const auto& account : m_accounts)
        out.append(&account);
    return out;
}

Account* AccountStore::ownerOfKey(const QString& key)
{
    for (auto& account : m_accounts) {
        for (const auto& k : account.keys) {
            if (k.key == key)
                return &account;
        }
    }
    return nullptr;
}

bool AccountStore::allocate(WireguardKey& key)
{
    // For a /24 this is 256 - 1 = 255, so the loop ends at host number 254.
    const quint32 hosts = (1u << (32 - m_ipv4Prefix)) - 1u; // the broadcast address is left out
    // The lowest free number wins, so a released one is soon used again: with 2 and 3 taken and 2
    // released, the next key gets 2.
    for (quint32 index = m_firstHost; index < hosts; ++index) {
        if (m_usedHosts.contains(index))
            continue;
        m_usedHosts.insert(index);
        key.hostIndex = index;
        key.ipv4 = QHostAddress(m_ipv4Net.toIPv4Address() + index).toString() + QStringLiteral("/32");
        Q_IPV6ADDR v6 = m_ipv6Net.toIPv6Address();
        // The host number is added to the last 32 bits of the IPv6 network, read and written back
        // in network byte order. Number 2 in fd00:8::/112 gives fd00:8::2, so both addresses of a
        // key share one number.
        quint32 low = (quint32(v6[12]) << 24) | (quint32(v6[13]) << 16) | (quint32(v6[14]) << 8) | v6[15];
        low += index;
        v6[12] = quint8(low >> 24);
        v6[13] = quint8(low >> 16);
        v6[14] = quint8(low >> 8);
        v6[15] = quint8(low);
        key.ipv6 = QHostAddress(v6).toString() + QStringLiteral("/128");
        return true;
    }
    return false;
}

void AccountStore::release(const WireguardKey& key)
{
    // The key object keeps its host number and address texts, which lets claim() restore the same
    // addresses later.
    m_usedHosts.remove(key.hostIndex);
}

bool AccountStore::claim(const WireguardKey& key)
{
    if (m_usedHosts.contains(key.hostIndex))
        return false;
    m_usedHosts.insert(key.hostIndex);
    return true;
}

bool AccountStore::isWireguardKey(const QString& key)
{
    // 32 bytes fill ten groups of three with two left over, which base64 writes as 44 characters
    // with one "=" at the end.
    if (key.size() != 44 || !key.endsWith(QLatin1Char('=')))
        return false;
    const auto result =
        QByteArray::fromBase64Encoding(key.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // The length is checked again after decoding, because a text ending in "==" also has 44
    // characters but holds 31 bytes.
    return result && result.decoded.size() == 32;
}

} // namespace Qarnet::Emulator
