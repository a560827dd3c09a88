// The WireGuard key pair and configuration file.
#include "vpn/wireguardprovider.h"

#include "foundation/settings/settings.h"
#include "foundation/utils.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>

namespace Qarnet {
namespace Qarn {

// Makes WireGuard key pairs, follows their registration and writes the configuration for one
// tunnel. processKeys and the periodic age check have `wg` make a pair, hold it as pending and
// emit setKey; the answer comes back through setKeyInfo, which either moves the pair into the
// settings or arms a retry that offers the same pair again. createConfigurationFile reads the
// stored pair and the tunnel addresses from those settings, so it gives no file until a private
// key is stored. The runs of `wg` block the calling thread, while the timers depend on its event
// loop.
const char* const WireGuardProvider::kTemplate = ":/cfg/wg.conf";

namespace {

const char* const kPrivateKeyPlaceholder = "%client_priv_key%";

// What `wg genkey` and `wg pubkey` print: the standard base64 of 32 bytes.
bool isWireGuardKey(const QString& text)
{
    // Base64 turns each group of three bytes, padded at the end, into four characters: 32 bytes
    // need 11 groups, so 44 characters.
    if (text.size() != 44)
        return false;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Encoding again admits one spelling per key: the 43 characters before the padding carry 258
    // bits for 256, so two spare bits could otherwise differ.
    return decoded && decoded.decoded.size() == 32 && decoded.decoded.toBase64() == text.toLatin1();
}

// A bare address: nothing that could end the line or add a scope, a port or a name.
bool isIpLiteral(const QString& text)
{
    static const QRegularExpression ipv4(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    static const QRegularExpression ipv6(QStringLiteral("^[0-9A-Fa-f:.]+$"));
    if (text.contains(QLatin1Char(':')))
        return ipv6.match(text).hasMatch() && Utils::isIPv6(text);
    return ipv4.match(text).hasMatch() && Utils::isIPv4(text);
}

// A tunnel address as the registration gives it: an address with an optional prefix length.
bool isTunnelAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('/'));
    if (parts.size() > 2 || !isIpLiteral(parts.first()))
        return false;
    if (parts.size() == 1)
        return true;
    static const QRegularExpression digits(QStringLiteral("^\\d{1,3}$"));
    const int limit = parts.first().contains(QLatin1Char(':')) ? 128 : 32;
    return digits.match(parts.last()).hasMatch() && parts.last().toInt() <= limit;
}

// An empty list passes, so having no DNS servers is no reason to refuse a configuration.
bool allIpLiterals(const QStringList& list)
{
    for (const QString& entry : list)
        if (!isIpLiteral(entry))
            return false;
    return true;
}

// QDebug writes a QString in quotes with its line breaks escaped, which keeps a whole
// configuration on one log line. The trim drops the space QDebug leaves after a value.
QString quoted(const QString& text)
{
    QString result;
    QDebug(&result) << text;
    return result.trimmed();
}

} // namespace

WireGuardProvider::WireGuardProvider(Settings& settings, const QString& wgPath)
    : QObject(nullptr), VpnProviderBase(settings), m_wgPath(wgPath),
      m_clock([] { return QDateTime::currentSecsSinceEpoch(); })
{
    // The age check first runs one interval after construction, five minutes by default, not at
    // once. The retry timer stays idle until setKeyInfo arms it.
    periodicTimer.setSingleShot(false);
    periodicTimer.setInterval(kPeriodicIntervalMs);
    connect(&periodicTimer, &QTimer::timeout, this, &WireGuardProvider::onPeriodicalCheck);
    retryTimer.setSingleShot(true);
    connect(&retryTimer, &QTimer::timeout, this, &WireGuardProvider::onRetryTimer);
    periodicTimer.start();
}

WireGuardProvider::~WireGuardProvider() = default;

QString WireGuardProvider::defaultWgPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/wg");
}

QString WireGuardProvider::createConfigurationFile(bool ipv6, const QString& ip, const QList<int>& ports,
                                                   bool tcp, const QString& username, const QString& password,
                                                   bool maintenanceMode, const QString& wireguardKey,
                                                   const QList<int>& wireguardPorts,
                                                   const QStringList& ipv4DNS, const QStringList& ipv6DNS,
                                                   int mtu)
{
    Q_UNUSED(ports)
    Q_UNUSED(tcp)
    Q_UNUSED(username)
    Q_UNUSED(password)
    Q_UNUSED(maintenanceMode)

    logPath = QStringLiteral("no-need");
    // This happens before any check, so even a refused call gives up the previous configuration
    // file.
    configFile.reset(Utils::createTempFile(kTemplate));
    if (!configFile)
        return QString();

    const QString privateKey = settings.wireguardPriv();
    if (privateKey.isEmpty())
        return QString();

    // Everything below ends in a file that root's wg-quick reads: only addresses, keys and a port
    // may go in, never a line break or another setting.
    const QString ipv4Address = settings.wireguardIPv4();
    const QString ipv6Address = settings.wireguardIPv6();
    // Only the first port offered is used: {1200, 1300} gives 1200, and an empty list gives
    // kDefaultPort.
    const int port = wireguardPorts.isEmpty() ? kDefaultPort : wireguardPorts.first();
    // Holds the kind of the first value that fails, so the log can name it without printing the
    // value. IPv6 values are checked only when ipv6 is set, because otherwise they are not
    // written.
    QString refused;
    if (!isIpLiteral(ip))
        refused = QStringLiteral("server address");
    else if (!isWireGuardKey(wireguardKey))
        refused = QStringLiteral("server key");
    else if (!isWireGuardKey(privateKey))
        refused = QStringLiteral("private key");
    else if (port < 1 || port > 65535)
        refused = QStringLiteral("port");
    else if (!isTunnelAddress(ipv4Address) ||
             (ipv6 && !ipv6Address.isEmpty() && !isTunnelAddress(ipv6Address)))
        refused = QStringLiteral("tunnel address");
    else if (!allIpLiterals(ipv4DNS) || (ipv6 && !allIpLiterals(ipv6DNS)))
        refused = QStringLiteral("DNS server");
    if (!refused.isEmpty()) {
        qWarning().noquote() << "{WireGuardProvider} Configuration refused: bad" << refused;
        return QString();
    }

    QString text = QString::fromUtf8(configFile->readAll());

    QString address = ipv4Address;
    if (ipv6)
        address += QStringLiteral(", ") + ipv6Address;
    QString dns = ipv4DNS.join(QStringLiteral(", "));
    if (ipv6 && !ipv6DNS.isEmpty())
        dns += QStringLiteral(", ") + ipv6DNS.join(QStringLiteral(", "));

    text.replace(QLatin1String("%ip_addr%"), address);
    text.replace(QLatin1String("%dns_addr%"), dns);
    // An mtu of 0 means no MTU line at all; 1420 gives "MTU = 1420".
    text.replace(QLatin1String("%mtu%"), mtu == 0 ? QString() : QStringLiteral("MTU = %1").arg(mtu));
    text.replace(QLatin1String("%server_pub_key%"), wireguardKey);
    text.replace(QLatin1String("%server_ip%"), ip);
    text.replace(QLatin1String("%wg_port%"), QString::number(port));
    text.replace(QLatin1String("%allowed_ips%"), QLatin1String("0.0.0.0/0, ::/0"));
    // The private key goes into this copy only. text keeps the placeholder, and text is what the
    // log line below prints.
    QString withKey = text;
    withKey.replace(QLatin1String(kPrivateKeyPlaceholder), privateKey);

    // A file cut short would hand the daemon half a configuration, so every step must succeed.
    const QByteArray bytes = withKey.toLocal8Bit();
    // Reading the template left the position at its end, so the file is emptied and rewound before
    // the write. The flush is needed because the reader opens the file by its path and would not
    // see bytes still in this object's buffer.
    if (!configFile->resize(0) || !configFile->seek(0) || configFile->write(bytes) != bytes.size() ||
        !configFile->flush()) {
        qWarning().noquote() << "{WireGuardProvider} Cannot write the configuration:"
                             << configFile->errorString();
        configFile.reset();
        return QString();
    }

    qInfo().noquote() << QStringLiteral("Wireguard configuration : ") + quoted(text);
    qInfo().noquote() << QStringLiteral("App public key : ") + settings.wireguardPub();
    // configFile still owns the file, so the path holds only until the next call,
    // removeConfigurationFile or the end of this object.
    return configFile->fileName();
}

void WireGuardProvider::removeConfigurationFile()
{
    configFile.reset();
}

void WireGuardProvider::processKeys(QStringList availableKeys)
{
    // From here on the provider counts as not ready, until the stored key is found in the list or
    // setKeyInfo confirms a key.
    ready = false;
    if (!settings.isReady())
        return;

    const QString stored = settings.wireguardPub();
    // An empty list never matches, which is how onPeriodicalCheck forces a new pair although one
    // is stored.
    if (!stored.isEmpty() && !availableKeys.isEmpty() && availableKeys.contains(stored)) {
        ready = true;
        return;
    }

    qInfo() << "Generate Wireguard key";
    // A failed `wg` registers nothing: an empty key is no key, and the next check tries again.
    if (!makeKeyPair())
        return;
    // The settings still hold the old key at this point, so the signal names both the key to
    // replace and its successor.
    emit setKey(settings.wireguardPub(), pendingPublicKey);
}

void WireGuardProvider::setKeyInfo(bool success, int networkErrorCode, QString pubKey, QString ipv4,
                                   QString ipv6)
{
    // The answer must name the pending key. A late answer for a pair that makeKeyPair has since
    // replaced must not store the newer pair as registered.
    if (success && !pendingPrivateKey.isEmpty() && !pendingPublicKey.isEmpty() &&
        pubKey == pendingPublicKey) {
        retryTimer.stop();
        settings.setWireguardKeyPair(pendingPrivateKey, pendingPublicKey);
        // The time stored here is what onPeriodicalCheck measures the key's age from.
        settings.setWireguardKeyPairInfo(pubKey, ipv4, ipv6, m_clock());
        pendingPrivateKey.clear();
        pendingPublicKey.clear();
        // onPeriodicalCheck sets this flag and it outlasts failed attempts, so reconnection is
        // asked for once, when the renewed pair is stored.
        if (rotationPending) {
            rotationPending = false;
            emit needReconnection();
        }
        ready = true;
        return;
    }

    if (!success)
        qWarning() << "Wireguard key registration error !";
    // With a key already confirmed, this error neither arms a retry nor changes ready.
    if (networkErrorCode == kErrorIgnoredWhenReady && ready)
        return;

    const QString stored = settings.wireguardPub();
    // The first match decides: error 423 waits 30 minutes even with a key stored. For other errors
    // a stored key means 5 minutes, and having none only 10 seconds, as there is nothing to
    // connect with yet.
    int delay = kRetryFirstKeyMs;
    if (networkErrorCode == kErrorLocked)
        delay = kRetryLockedMs;
    else if (networkErrorCode == kErrorTooManyKeys)
        delay = kRetryTooManyMs;
    else if (!stored.isEmpty())
        delay = kRetryRegisteredMs;
    // Starting a running timer begins its wait again, so at most one retry is outstanding. A
    // failed answer leaves ready as it was.
    retryTimer.start(delay);

    // A success for another key leaves the pending pair waiting for its retry; only the stored
    // key, when the answer names it, is known to be registered.
    if (success)
        ready = !stored.isEmpty() && pubKey == stored;
}

bool WireGuardProvider::isReady() const
{
    return ready;
}

QString WireGuardProvider::processLog(const QString& line, bool& inStatistics)
{
    Q_UNUSED(line)
    Q_UNUSED(inStatistics)
    return QString();
}

void WireGuardProvider::setClock(std::function<qint64()> secondsSinceEpoch)
{
    m_clock = std::move(secondsSinceEpoch);
}

void WireGuardProvider::setWgWait(int milliseconds)
{
    m_wgWaitMs = milliseconds;
}

void WireGuardProvider::setPeriodicInterval(int milliseconds)
{
    periodicTimer.setInterval(milliseconds);
}

int WireGuardProvider::retryDelay() const
{
    return retryTimer.isActive() ? retryTimer.interval() : -1;
}

// Renews a key older than the allowed period: with a period of 7 the limit is 7 * 86400 = 604800
// seconds, or 420 in the test mode, and an age of exactly the limit is still accepted. The stored
// time moves only when setKeyInfo accepts an answer, so a later check that still finds the key too
// old makes a fresh pair.
void WireGuardProvider::onPeriodicalCheck()
{
    if (!settings.wireguardUse())
        return;
    const qint64 age = m_clock() - settings.wireguardUpdateTime().toSecsSinceEpoch();
    const qint64 unit = settings.wireguardRegenTest() ? 60 : 86400;
    if (age > qint64(settings.wireguardUpdatePeriod()) * unit) {
        rotationPending = true;
        processKeys(QStringList());
    }
}

// Offers the same pending pair again instead of making another. The pair is empty here if
// makeKeyPair failed after the timer was armed.
void WireGuardProvider::onRetryTimer()
{
    if (pendingPublicKey.isEmpty()) {
        qWarning() << "Error: Re-try of key registration operates with an empty key !";
        return;
    }
    emit setKey(settings.wireguardPub(), pendingPublicKey);
}

// Waits for start and for exit separately, each up to m_wgWaitMs, so with the default a stuck
// program can hold the caller for about 7 + 7 + 1 seconds.
QString WireGuardProvider::runWg(const QString& command, const QByteArray& input) const
{
    QProcess wg;
    wg.setStandardErrorFile(QProcess::nullDevice());
    wg.start(m_wgPath, {command});
    if (!wg.waitForStarted(m_wgWaitMs)) {
        qWarning().noquote() << "{WireGuardProvider} Cannot run" << m_wgPath << command << ":"
                             << wg.errorString();
        return QString();
    }
    if (!input.isEmpty())
        wg.write(input);
    // Closing the channel gives the program the end of its input once the key is written; `wg
    // pubkey` reads up to that point.
    wg.closeWriteChannel();
    if (!wg.waitForFinished(m_wgWaitMs)) {
        // The short wait after the kill lets the process be collected before the QProcess object
        // goes out of scope.
        wg.kill();
        wg.waitForFinished(1000);
        qWarning().noquote() << "{WireGuardProvider}" << m_wgPath << command << "did not end within"
                             << m_wgWaitMs << "ms";
        return QString();
    }
    if (wg.exitStatus() != QProcess::NormalExit || wg.exitCode() != 0) {
        qWarning().noquote() << "{WireGuardProvider}" << m_wgPath << command << "failed with status"
                             << wg.exitCode();
        return QString();
    }
    // Only line feeds are removed. Any other extra character makes the text longer than 44 and the
    // key check below refuses it.
    const QString key = QString::fromUtf8(wg.readAllStandardOutput().replace('\n', QByteArray()));
    // The output is never logged: it may be a private key.
    if (!isWireGuardKey(key)) {
        qWarning().noquote() << "{WireGuardProvider}" << m_wgPath << command << "printed no key";
        return QString();
    }
    return key;
}

bool WireGuardProvider::makeKeyPair()
{
    // Both pending keys are set together or left empty together. Clearing them first keeps a
    // failed run from leaving an older pair for the retry timer to send.
    pendingPrivateKey.clear();
    pendingPublicKey.clear();
    const QString privateKey = runWg(QStringLiteral("genkey"), QByteArray());
    const QString publicKey =
        privateKey.isEmpty() ? QString() : runWg(QStringLiteral("pubkey"), privateKey.toUtf8());
    // This one test covers both runs: without a private key, `wg pubkey` is not started and the
    // public key stays empty.
    if (publicKey.isEmpty()) {
        qWarning() << "{WireGuardProvider} No key pair made; the next check tries again";
        return false;
    }
    qInfo().noquote() << QStringLiteral("publicKey : ") + publicKey;
    pendingPrivateKey = privateKey;
    pendingPublicKey = publicKey;
    return true;
}

} // namespace Qarn
} // namespace Qarnet
