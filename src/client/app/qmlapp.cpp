/*
 * Controls the client behind the QML view: login, server catalogue, server choice, connection and
 * counter. Requests go to NetworkApi and return in the onRequest slots, which update the state and
 * emit signals for QML. Settings, engine, tray icon and similar peers are looked up by name in the
 * QML root context at each use and may be null. A connect runs from connectToVpn through
 * prepareServers to ConnectionStart, and onNativeStateChanged follows the engine afterwards. Flags
 * such as m_connectWhenKeysArrive postpone work until keys, pings or the catalogue are there.
 */
#include "app/qmlapp.h"

#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"
#include "app/connectionstart.h"
#include "app/qmlregistrations.h"

#include "app/trayicon.h"
#include "foundation/diagnostics/debug.h"
#include "foundation/diagnostics/logs.h"
#include "foundation/diagnostics/logscleaner.h"
#include "foundation/ipc/daemonproxybase.h"
#include "foundation/network/networktest.h"
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"
#include "foundation/utils.h"
#include "qarn/buildconfig.h"
#include "vpn/firewallcontroller.h"
#include "vpn/statistic.h"

#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QJSValue>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QMetaObject>
#include <QQmlContext>
#include <QQuickItem>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QRandomGenerator64>
#include <QStandardPaths>

#include <QRandomGenerator>

#include <QTime>

#include <limits>

namespace Qarnet {

namespace {

const QString unknownServer = QStringLiteral("<unknown>");
const QString unknownText = QStringLiteral("Unknown");

const int kDnsPollerPort = 63345;
const int kAutoConnectRetryMs = 60000;
const int kAutoConnectShortRetryMs = 5000;
const int kRetryAfterStopMs = 3000;
const int kConnectAfterKeysMs = 100;
const int kSpeedPollingSeconds = 2;
// Seconds on the counter at which the two "takes longer" signals become due; counterTimer applies
// them.
const qint64 kFirstHintSeconds = 31;
const qint64 kSecondHintSeconds = 51;
// Also acts as a mode: counterTimer gives its hints only when the counter was started with this
// format.
const QString kMinSecFormat = QStringLiteral("mm:ss");
const QString kHourMinSecFormat = QStringLiteral("hh:mm:ss");

// Unmeasured centres rank after every measured one, so "automatic" never prefers a centre
// nobody has reached; a failed ping keeps its stored value and ranks by it.
qint64 pingRank(quint32 ping)
{
    return ping == DataCenterListModel::noPing ? std::numeric_limits<qint64>::max() : qint64(ping);
}

// Shows an unmeasured centre as -1 in the log instead of the model's marker value.
qint64 pingForLog(quint32 ping)
{
    return ping == DataCenterListModel::noPing ? -1 : qint64(ping);
}

// An array returned by a QML function can arrive wrapped in a QJSValue, which has to be turned
// into a plain variant before it yields strings. An invalid variant gives an empty list.
QStringList toStringList(const QVariant& value)
{
    if (value.canConvert<QJSValue>()) {
        return value.value<QJSValue>().toVariant().toStringList();
    }
    return value.toStringList();
}

} // namespace

// The order of the body matters. The models and the API object are made before they are published,
// the QML types are registered before the view exists, and every context property is set before
// setSource loads main.qml, whose bindings read them at once.
QmlApp::QmlApp(Utils::DaemonProxyBase* daemonProxy, QHash<QString, QObject*>& objects, bool webSock)
    : QObject(nullptr), m_dnsController(daemonProxy), m_daemonProxy(daemonProxy),
      m_clock([] { return QDateTime::currentDateTime(); })
{
    m_logsCleaner = new Qarn::LogsCleaner(daemonProxy, daemonProxy);
    fillHelpLinks();

    m_counterTicker = new QTimer(this);
    // Four ticks a second, so a new second shows at most about a quarter of a second late.
    m_counterTicker->setInterval(250);
    connect(m_counterTicker, &QTimer::timeout, this, &QmlApp::onCounterTimerTimeout);
    m_idleTimer = new QTimer(this);
    // Half an hour in milliseconds. The timer repeats until the callback below stops it for a new
    // connection.
    m_idleTimer->setInterval(1800000);
    connect(m_idleTimer, &QTimer::timeout, this, &QmlApp::onIddleTimerTimeout);
    // onAutoConnectTimer re-arms it after each try. While it is active an automatic connection is
    // still wanted, which the Stopped state relies on.
    m_autoConnectTimer.setSingleShot(true);
    connect(&m_autoConnectTimer, &QTimer::timeout, this, &QmlApp::onAutoConnectTimer);
    m_keysConnectTimer.setSingleShot(true);
    m_keysConnectTimer.setTimerType(Qt::PreciseTimer);
    m_keysConnectTimer.setInterval(kConnectAfterKeysMs);
    connect(&m_keysConnectTimer, &QTimer::timeout, this, [this] {
        qDebug().noquote() << "Connect on keys registration";
        sendConnectSignal();
    });

    m_connectionStart = new ConnectionStart(m_dnsController, this);
    // Stops the idle reloads for the new connection, logs the chosen values and refreshes the
    // shown names. updateQmlProperties also drops the addresses of the previous tunnel.
    m_connectionStart->setBeforeStart([this](const ConnectionStart::Values& values) {
        m_idleTimer->stop();
        QStringList ports;
        for (const QVariant& port : values.ports.toList()) {
            ports << QString::number(port.toInt());
        }
        qDebug().noquote() << QStringLiteral("{QmlApp} Start connection to VPN : %1 (%2)")
                                  .arg(values.ip, ports.join(QLatin1Char(',')));
        qDebug().noquote() << "{QmlApp} DNS Servers : IPv4 = " + values.ipv4DNS.join(QLatin1Char(',')) +
                                  " : IPv6 = " + values.ipv6DNS.join(QLatin1Char(','));
        updateQmlProperties();
    });

    m_networkApi = new NetworkApi(this);
    connect(m_networkApi, &NetworkApi::requestAllDataCenterServersFinished, this,
            &QmlApp::onRequestAllDataCenterServersFinished);
    connect(m_networkApi, &NetworkApi::requestCheckInternetConnectionFinished, this,
            &QmlApp::onRequestCheckInternetConnectionFinished);
    connect(m_networkApi, &NetworkApi::requestConnectionFeedbackFinished, this,
            &QmlApp::onRequestConnectionFeedbackFinished);
    connect(m_networkApi, &NetworkApi::requestIpv4AddressFinished, this,
            &QmlApp::onRequestIpv4AddressFinished);
    connect(m_networkApi, &NetworkApi::requestIpv6AddressFinished, this,
            &QmlApp::onRequestIpv6AddressFinished);
    // These signals are picked by signature, because the plain address of an overloaded member
    // would be ambiguous.
    connect(m_networkApi, qOverload<bool, int>(&NetworkApi::requestSetCompressionFinished), this,
            &QmlApp::onRequestSetCompressionFinished);
    connect(m_networkApi, qOverload<bool, int>(&NetworkApi::requestSetIPv6Finished), this,
            &QmlApp::onRequestSetIPv6Finished);
    connect(m_networkApi, &NetworkApi::requestSupportMessageFinished, this,
            &QmlApp::onRequestSupportMessageFinished);
    connect(m_networkApi, &NetworkApi::requestUserCredentialsFinished, this,
            &QmlApp::onRequestUserCredentialsFinished);
    // Two slots listen to the same signal and run in the order of these lines: the key data goes
    // out through setKeyInfo first, then a connect that waited for keys is scheduled.
    connect(m_networkApi, &NetworkApi::requestWireguardKeyAddFinished, this, &QmlApp::onSetKeyInfo);
    connect(m_networkApi, &NetworkApi::requestWireguardKeyAddFinished, this,
            [this](bool success) { onKeyUpdated(success); });

    m_dataCenterModel = new DataCenterListModel(false, this);
    m_dataCenterModel->setObjectName(QStringLiteral("DataCenterListModel"));
    m_serverModel = new DataCenterListModel(true, this);
    // Both of these subscriptions end with their first signal; the slots disconnect them.
    connect(m_serverModel, &DataCenterListModel::modelInitialized, this, &QmlApp::onServersModelInitialized);
    connect(m_serverModel, &DataCenterListModel::pingUpdated, this, &QmlApp::onPingUpdated);
    m_serverModel->setObjectName(QStringLiteral("ServerListModel"));
    m_addonModel = new AddonListModel(this);

    QQuickWindow::setTextRenderType(QQuickWindow::QtTextRendering);

    // One function holds every registration, so the QML test runner gets the same module.
    registerQarnQmlTypes();

    if (webSock) {
        m_webSockToken = makeWebSockToken(Utils::GetAppDataLocation());
    }

    m_quickWidget = new QQuickWidget();
    setContextProperty(m_quickWidget->rootContext());
    registerQmlComponents(objects);
    m_quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    m_quickWidget->setSource(QUrl(QStringLiteral("qrc:/qml/main.qml")));

    // Runs after the document is loaded, so its handlers can already hear eventsKeyChanged.
    generateEventsKey();

    if (webSock) {
        // The signal goes out from the event loop, once the constructor has returned and others
        // have had time to connect to it.
        QTimer::singleShot(2000, Qt::CoarseTimer, [this] { emit startWebSockServer(); });
    }
}

QmlApp::~QmlApp() = default;

// ---- automation channel ----

QString QmlApp::makeWebSockToken(const QString& dataFolder)
{
    // A token given in the environment is used as it stands, and no file is written for it.
    const QString fromEnvironment = qEnvironmentVariable("QARN_WEBSOCK_TOKEN");
    if (!fromEnvironment.isEmpty()) {
        return fromEnvironment;
    }
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString token;
    for (int i = 0; i < 32; ++i) {
        // sizeof counts the terminating zero, so one is taken off: 62 characters, and bounded
        // draws an index from 0 to 61.
        token += QLatin1Char(kAlphabet[QRandomGenerator::system()->bounded(int(sizeof kAlphabet) - 1)]);
    }
    // Written anew each run, readable by the owner only; a token nobody can read is no use.
    if (!QDir().mkpath(dataFolder)) {
        qWarning() << "websock: cannot create" << dataFolder;
        return QString();
    }
    // A new file each time (never one that someone placed there), created owner-only.
    const QString path = QDir(dataFolder).filePath(QStringLiteral("websock.token"));
    QFile::remove(path);
    QFile file(path);
    // A short write counts as a failure like a refused open does; the result is then an empty
    // string, never a token whose file is incomplete.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        file.write(token.toLatin1()) != token.size() || !file.flush()) {
        qWarning() << "websock: cannot write the token file in" << dataFolder;
        return QString();
    }
    return token;
}

// Storing the context is what makes the peer lookups work: until this has run, they return null.
void QmlApp::setContextProperty(QQmlContext* context)
{
    m_rootContext = context;
    m_rootContext->setContextProperty(QStringLiteral("qmlApp"), this);
    m_rootContext->setContextProperty(QStringLiteral("dataCenterListModel"), m_dataCenterModel);
    m_rootContext->setContextProperty(QStringLiteral("serverListModel"), m_serverModel);
    m_rootContext->setContextProperty(QStringLiteral("addonListModel"), m_addonModel);
}

// Publishes each object under its key in the table. The peer lookups use the same keys, so
// renaming one, such as "clientSettings", has to be matched there and in the QML.
void QmlApp::registerQmlComponents(QHash<QString, QObject*>& objects)
{
    if (!m_rootContext) {
        return;
    }
    for (auto it = objects.begin(); it != objects.end(); ++it) {
        m_rootContext->setContextProperty(it.key(), it.value());
        if (it.key() == QLatin1String("traceroute")) {
            // A finished ping goes to the server model first, which keeps the value, and then to
            // pingReady, which tells QML that a delayed connection need not wait any longer.
            if (auto* test = qobject_cast<Qarn::NetworkTest*>(it.value())) {
                connect(test, &Qarn::NetworkTest::lastPingFinished, m_serverModel,
                        &DataCenterListModel::onPingFinished);
                connect(test, &Qarn::NetworkTest::lastPingFinished, this, &QmlApp::pingReady);
            }
        } else if (it.key() == QLatin1String("qarn")) {
            if (auto* qarn = qobject_cast<Qarn::QarnProcess*>(it.value())) {
                connect(qarn, &Qarn::QarnProcess::ipV6Changed, this, &QmlApp::onIpV6Changed);
                connect(qarn, &Qarn::QarnProcess::nativeStateChanged, this, &QmlApp::onNativeStateChanged);
            }
        }
    }
}

void QmlApp::generateEventsKey()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString key;
    key.reserve(16);
    QRandomGenerator64* random = QRandomGenerator64::system();
    while (key.size() < 16) {
        // Taking the index modulo 62 instead would map 62 and 63 onto A and B and make these two
        // twice as likely as the rest.
        quint64 index;
        do {
            index = random->generate64() & 0x3F; // 64 values; drawing again below 62 keeps it uniform
        } while (index >= 62);
        key.append(QLatin1Char(alphabet[index]));
    }
    m_eventsKey = key;
    emit eventsKeyChanged(m_eventsKey);
}

// Emits only on a real change, so the window may call it at each state event without waking the
// QML for nothing.
void QmlApp::setMinimizedState(bool minimized)
{
    if (m_minimized == minimized) {
        return;
    }
    m_minimized = minimized;
    emit minimizedStateChanged(m_minimized);
}

// Emits on every call, even with an unchanged value, so QML hears each report about the daemon.
void QmlApp::setDaemonState(bool ready)
{
    m_connectionPossible = ready;
    emit daemonStateChanged(ready);
    emit connectionPossibleChanged(ready);
}

// ---- Peers ----

QObject* QmlApp::peerObject(const char* name) const
{
    // An unknown name gives an invalid variant, whose pointer value is null. A caller therefore
    // sees null both before the context exists and when the object was not registered.
    if (!m_rootContext) {
        return nullptr;
    }
    return m_rootContext->contextProperty(QLatin1String(name)).value<QObject*>();
}

// Tests by the meta-object's class name, so the name needs its namespace, as in
// "Qarnet::TrayIcon". An object of a derived class passes; one of another class gives null.
QObject* QmlApp::peerOfClass(const char* name, const char* className) const
{
    QObject* object = peerObject(name);
    if (!object) {
        return nullptr;
    }
    return object->inherits(className) ? object : nullptr;
}

// Null when the object is absent or of another class. Callers then fall back to a placeholder or
// leave without acting.
Qarn::Settings* QmlApp::settingsObject() const
{
    return qobject_cast<Qarn::Settings*>(peerObject("clientSettings"));
}

Qarn::UserSettings* QmlApp::userSettingsObject() const
{
    return qobject_cast<Qarn::UserSettings*>(peerObject("userSettings"));
}

QObject* QmlApp::trayIconObject() const
{
    return peerOfClass("trayIcon", "Qarnet::TrayIcon");
}

Qarn::QarnProcess* QmlApp::qarnObject() const
{
    return qobject_cast<Qarn::QarnProcess*>(peerObject("qarn"));
}

Qarn::FireWallController* QmlApp::firewallObject() const
{
    return qobject_cast<Qarn::FireWallController*>(peerObject("killSwitch"));
}

Qarn::Statistic* QmlApp::statisticObject() const
{
    return qobject_cast<Qarn::Statistic*>(peerObject("statistic"));
}

// ---- Server choice ----

Server QmlApp::findBestServerInternal(const DataCenterList& list, bool alternative) const
{
    // Both stay -1 for an empty list, which is the one case where no centre can be chosen.
    int best = -1;
    int second = -1;
    for (int i = 0; i < list.size(); ++i) {
        // In the first round cur is the centre itself, so the strict comparison below is false and
        // that centre simply becomes best. Equal pings also keep the earlier centre.
        const int cur = best >= 0 ? best : i;
        const DataCenter& dc = list.at(i);
        const quint32 ping = m_serverModel->pingDataForIp(dc.pingAddress());
        qDebug().noquote().nospace() << "{QmlApp} Datacenter in " << dc.countryName() << ": " << dc.slug()
                                     << ", " << dc.pingAddress() << ", " << pingForLog(ping) << "ms";
        if (pingRank(ping) < pingRank(m_serverModel->pingDataForIp(list.at(cur).pingAddress()))) {
            // second takes the centre that best displaced: pings 40, 20, 30 leave best at 20 and
            // second at 40, while 20, 40 leave second at -1.
            second = cur;
            best = i;
        } else {
            best = cur;
        }
    }

    // With alternative set and no second centre, the choice stays on the best one, and the flag
    // passed at the end tells that centre that an alternative is wanted.
    const int chosen = alternative && second >= 0 ? second : best;
    if (chosen < 0) {
        qDebug().noquote() << "{QmlApp} Critical, can't find datacenter with lowest ping";
        return Server();
    }
    const DataCenter& dc = list.at(chosen);
    qDebug().noquote().nospace() << "{QmlApp} Datacenter with lowest ping: " << dc.slug() << ", "
                                 << dc.pingAddress() << ", "
                                 << pingForLog(m_serverModel->pingDataForIp(dc.pingAddress())) << "ms";
    return dc.bestServerInDataCenterWithLowestLoad(alternative && second < 0);
}

// Fills m_entryServer or m_exitServer from the settings and returns whether it is valid. The
// target is cleared first, so a failed choice leaves no server from an earlier connect behind.
bool QmlApp::_updateSelectedServer(bool entry, bool alternative)
{
    Server& target = entry ? m_entryServer : m_exitServer;
    target.clear();
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return false;
    }

    // Only the entry hop of a multihop connection has settings of its own. A plain connection,
    // which also passes entry as true, and the exit hop both use the ordinary location.
    const bool entryHop = settings->addon() == UserInfo::Multihop && entry;
    QString location = entryHop ? settings->multihopEntryLocation() : settings->location();
    const QString manualName = entryHop ? settings->exitServerName() : settings->serverName();
    const bool isAuto = entryHop ? settings->locationExitIsAuto() : settings->locationIsAuto();
    const bool isManual = entryHop ? settings->locationExitIsManually() : settings->locationIsManually();
    const bool publicIpv4 = settings->addon() == UserInfo::PublicIpv4;
    if (publicIpv4) {
        location = settings->tmpLocation();
    }

    const DataCenterList& catalogue = m_networkApi->dataCenterList();
    // With the public IPv4 add-on the automatic choice is skipped even when it is set, and the
    // add-on's own location is used. A manually chosen server still comes before that location.
    if (!publicIpv4 && isAuto) {
        qDebug().noquote() << "{QmlApp} Selected location: Auto";
        target = findBestServerInternal(catalogue.removeDevDataCenters(), alternative);
        if (!target.valid()) {
            return false;
        }
    } else if (isManual) {
        qDebug().noquote() << "{QmlApp} Selected location: Manually";
        target = catalogue.serverByServerName(manualName);
    } else {
        qDebug().noquote() << "{QmlApp} Selected location: Best server in country: " +
                                  DataCenter::countryCodeToCountryName(location);
        // Restricted to the country and to the slug selected in the model; an empty result makes
        // the choice, and with it the connect, fail.
        target = findBestServerInternal(
            catalogue.dataCenterListForCountry(location, m_dataCenterModel->selectedSlug()), alternative);
        if (!target.valid()) {
            return false;
        }
    }
    qDebug().noquote()
        << QStringLiteral("{QmlApp} Selected server: %1 (%2) ").arg(target.name(), target.ip());
    return target.valid();
}

// Has to run before the server getters and ports(), which read the two members it fills. A
// connection without multihop uses m_entryServer alone, so the exit server is chosen only for
// multihop.
bool QmlApp::prepareServers()
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return false;
    }
    if (!_updateSelectedServer(true, false)) {
        qDebug().noquote() << "{QmlApp} Critical error, can't find selected server";
        return false;
    }
    if (settings->addon() != UserInfo::Multihop) {
        return true;
    }
    if (!_updateSelectedServer(false, false)) {
        qDebug().noquote() << "{QmlApp} Critical error, can't find selected exit server";
        return false;
    }
    if (m_entryServer.isEqual(m_exitServer)) {
        _updateSelectedServer(!settings->locationIsManually(), true);
    }
    return true;
}

// Never empty: without a chosen server it returns the "<unknown>" placeholder.
QString QmlApp::selectedServerIp() const
{
    return m_entryServer.ip().isEmpty() ? unknownServer : m_entryServer.ip();
}

// With multihop the key is the exit server's, while selectedServerIp still gives the entry
// server's address. selectedServerWireguardPorts follows the same split and then returns a single
// port of the exit server.
QString QmlApp::selectedServerWireguardKey() const
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return unknownServer;
    }
    const QString key = settings->addon() == UserInfo::Multihop ? m_exitServer.wireguardPubKey()
                                                                : m_entryServer.wireguardPubKey();
    return key.isEmpty() ? unknownServer : key;
}

QList<int> QmlApp::selectedServerWireguardPorts() const
{
    Qarn::Settings* settings = settingsObject();
    if (settings && settings->addon() == UserInfo::Multihop) {
        return {m_exitServer.multihopWireguardPort()};
    }
    return m_entryServer.wireguardPorts();
}

// The add-on decides first, then the tcp setting: without an add-on TCP means port 443 alone and
// UDP the account's list. Without settings the result is an invalid variant.
QVariant QmlApp::ports() const
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return QVariant();
    }
    const UserInfo& account = m_networkApi->userInfo();
    QList<qint32> list;
    switch (settings->addon()) {
    case UserInfo::Multihop:
        list = {m_exitServer.multihopOpenVPNPort()};
        break;
    case UserInfo::PublicIpv4:
        list = account.addonPublicIpv4Ports();
        break;
    default:
        list = settings->tcp() ? QList<qint32>{443} : account.ports();
        break;
    }
    // Comes last on purpose: for an admin on an admin-only server these ports replace whatever the
    // switch chose.
    if (account.admin() && m_entryServer.adminOnly()) {
        list = m_entryServer.adminPorts();
    }
    QVariantList result;
    for (qint32 port : list) {
        result.append(QVariant(int(port)));
    }
    return result;
}

// ---- Shown names ----

QString QmlApp::serverName() const
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return unknownServer;
    }
    // Multihop shows the exit server here; entryServerName gives the other hop.
    const QString name = settings->addon() == UserInfo::Multihop ? m_exitServer.name() : m_entryServer.name();
    return name.isEmpty() ? unknownServer : name;
}

QString QmlApp::entryServerName() const
{
    return m_entryServer.name().isEmpty() ? unknownServer : m_entryServer.name();
}

// WireGuard goes before everything else. With an add-on the answer is UDP even when the tcp
// setting is on, which matches connectToVpn, where TCP also needs NoAddon.
QString QmlApp::protocolName() const
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return unknownText;
    }
    if (settings->wireguardUse()) {
        return QStringLiteral("WireGuard");
    }
    if (settings->addon() != UserInfo::NoAddon) {
        return QStringLiteral("UDP");
    }
    return settings->tcp() ? QStringLiteral("TCP") : QStringLiteral("UDP");
}

QString QmlApp::countryFlagSource() const
{
    // The flag for "se" is the fallback until both the catalogue and the settings are available.
    QString flag = DataCenter::countryFlagSource(QStringLiteral("se"));
    Qarn::Settings* settings = settingsObject();
    const DataCenterList& catalogue = m_networkApi->dataCenterList();
    if (!catalogue.isEmpty() && settings) {
        const QString ip = settings->addon() == UserInfo::Multihop ? m_exitServer.ip() : selectedServerIp();
        flag = DataCenter::countryFlagSource(catalogue.countryCodeByIp(ip));
    }
    return flag;
}

QString QmlApp::addonName() const
{
    Qarn::Settings* settings = settingsObject();
    return settings ? UserInfo::addonName(UserInfo::Addon(settings->addon())) : unknownText;
}

int QmlApp::allowedDevices() const
{
    return m_networkApi->userInfo().allowedDevices();
}

bool QmlApp::browserExtensionInstalled() const
{
    return m_networkApi->userInfo().browserExtensionInstalled();
}

bool QmlApp::settingsIPv6() const
{
    return m_networkApi->userInfo().ipv6();
}

bool QmlApp::settingsCompression() const
{
    return m_networkApi->userInfo().compression();
}

// ---- DNS choice ----

QVariant QmlApp::callDnsModel(const char* method) const
{
    // The model is a property of the root QML item, so it exists only once main.qml has loaded. A
    // missing item, model or function gives an invalid variant, which the callers read as false or
    // as an empty list. The QML functions have to return an untyped value, since QVariant is the
    // type asked for.
    QQuickItem* root = m_quickWidget ? m_quickWidget->rootObject() : nullptr;
    QObject* model = root ? root->property("dnsModel").value<QObject*>() : nullptr;
    if (!model) {
        return QVariant();
    }
    QVariant result;
    if (!QMetaObject::invokeMethod(model, method, Qt::AutoConnection, Q_RETURN_ARG(QVariant, result))) {
        return QVariant();
    }
    return result;
}

bool QmlApp::dnsCustom() const
{
    return callDnsModel("isCustom").toBool();
}

bool QmlApp::dnsAdBlock() const
{
    return callDnsModel("isAdBlock").toBool();
}

bool QmlApp::dnsQarn() const
{
    return callDnsModel("isDefault").toBool();
}

QStringList QmlApp::dnsServersIPv4() const
{
    return toStringList(callDnsModel("getIPv4List"));
}

QStringList QmlApp::dnsServersIPv6() const
{
    return toStringList(callDnsModel("getIPv6List"));
}

QString QmlApp::dataStoragePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/QARN");
}

QVariantMap QmlApp::providerDnsServers()
{
    // An empty list of servers has to stay empty: without SkipEmptyParts, splitting it would give
    // one empty address.
    const auto list = [](const char* joined) {
        return QVariant(QString::fromLatin1(joined).split(QLatin1Char(','), Qt::SkipEmptyParts));
    };
    return {{QStringLiteral("dns4"), list(QARN_PROVIDER_DNS)},
            {QStringLiteral("dns6"), list(QARN_PROVIDER_DNS6)},
            {QStringLiteral("adblock4"), list(QARN_ADBLOCK_DNS)},
            {QStringLiteral("adblock6"), list(QARN_ADBLOCK_DNS6)}};
}

// ---- Catalogue ----

void QmlApp::onRequestAllDataCenterServersFinished(bool success, int networkErrorCode)
{
    Q_UNUSED(networkErrorCode);
    if (!success) {
        return;
    }
    // Without a valid account the catalogue cannot be shown yet. The flag remembers that, and the
    // answer to the login rebuilds the models. After a failed request the models keep what they
    // have.
    if (m_networkApi->userInfo().valid()) {
        if (m_keysAfterCatalogue && m_loggedIn && !m_maintenanceMode) {
            // Cleared before the signal, so a later catalogue answer does not ask for the keys
            // again.
            m_keysAfterCatalogue = false;
            emit prepareWireguard(m_networkApi->userInfo().wireguardKeys());
        }
        updateListViewModels();
    } else {
        m_refreshModels = true;
    }
}

void QmlApp::updateListViewModels()
{
    // Rebuilds only when login, a reload or the maintenance data asked for it. Clearing the flag
    // first keeps further catalogue answers from rebuilding the lists and pinging again.
    if (!m_refreshModels) {
        return;
    }
    m_refreshModels = false;
    const UserInfo& account = m_networkApi->userInfo();
    // The extra servers have to be in the catalogue before the settings are checked and the models
    // are filled from it.
    if (account.admin()) {
        m_networkApi->addDevServers();
    }
    fixUserSettings();
    m_dataCenterModel->requestToUpdate(m_networkApi->dataCenterList(), account.admin(),
                                       account.addonPublicIpv4Slug());
    m_serverModel->requestToUpdate(m_networkApi->dataCenterList(), account.admin(),
                                   account.addonPublicIpv4Slug());
    requestPing();
}

void QmlApp::fixUserSettings()
{
    Qarn::Settings* settings = settingsObject();
    if (!settings || !settings->locationIsCountry()) {
        return;
    }
    const QString code = settings->location();
    // A stored country that has left the catalogue would make every later server choice fail, so
    // the location is emptied. Automatic and manual choices never get here.
    if (m_networkApi->dataCenterList().dataCenterListForCountry(code, QString()).isEmpty()) {
        qDebug().noquote()
            << QStringLiteral("{QmlApp} The country code '%1' does not exists, removing from list").arg(code);
        settings->setLocation(QString());
    }
}

void QmlApp::requestPing()
{
    if (!m_rootContext) {
        return;
    }
    // The results come back one by one through lastPingFinished, which registerQmlComponents
    // connected to the server model.
    const QStringList addresses = m_networkApi->dataCenterList().serversForPing();
    if (auto* test = qobject_cast<Qarn::NetworkTest*>(peerObject("traceroute"))) {
        test->getCountOfHops(addresses);
    }
}

// Keeps the chosen add-on only while the account has it active: Multihop chosen with only public
// IPv4 active is reset. An account without add-ons is reset too, even when none was chosen, so QML
// gets the name signal.
void QmlApp::checkAddonsSubscription()
{
    Qarn::Settings* settings = settingsObject();
    if (!settings) {
        return;
    }
    const UserInfo& account = m_networkApi->userInfo();
    if (account.haveAddons()) {
        const int addon = settings->addon();
        if (addon == UserInfo::NoAddon ||
            (addon == UserInfo::PublicIpv4 && account.addonPublicIpv4Active()) ||
            (addon == UserInfo::Multihop && account.addonMultihopActive())) {
            return;
        }
    }
    resetAddon();
}

void QmlApp::resetAddon()
{
    if (Qarn::Settings* settings = settingsObject()) {
        settings->setAddon(0);
    }
    emit addonNameChanged(addonName());
}

// ---- Login, account and keychain storage ----

void QmlApp::startProcessing()
{
    if (Qarn::Settings* settings = settingsObject()) {
        // A connect after a launch at login gives no elapsed-time hints.
        m_abortAutomatically = !settings->launchOnStartup();
    }
    readFromKeychainStorage();
}

// credentialsDataReaded goes out on every path, with two empty strings when nothing usable is
// stored, so its listener is never left waiting.
void QmlApp::readFromKeychainStorage()
{
    m_userName.clear();
    m_password.clear();
    Qarn::UserSettings* userSettings = userSettingsObject();
    if (!userSettings) {
        qDebug().noquote() << "{QmlApp} ReadFromKeychainStorage: userSettings is null";
        emit credentialsDataReaded(m_userName, m_password);
        return;
    }
    const QString stored = userSettings->user();
    if (!stored.isEmpty()) {
        decryptKeychainStorageData(stored, m_userName, m_password);
    }
    emit credentialsDataReaded(m_userName, m_password);
}

// Takes the two members from JSON such as {"username":"a","password":"b"}. Empty or unparsable
// data leaves both outputs untouched, so callers pass in empty strings; a missing member gives an
// empty one.
void QmlApp::decryptKeychainStorageData(const QString& data, QString& userName, QString& password) const
{
    if (data.isEmpty()) {
        return;
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError) {
        qDebug().noquote()
            << QStringLiteral("{QmlApp} Cannot parse JSON document. Error: '%1'").arg(error.errorString());
        return;
    }
    // Anything but an object reads as one without members.
    const QJsonObject object = document.object();
    userName = object.value(QLatin1String("username")).toString();
    password = object.value(QLatin1String("password")).toString();
}

void QmlApp::writeToKeyChainStorage()
{
    Qarn::UserSettings* userSettings = userSettingsObject();
    if (!userSettings) {
        qDebug().noquote() << "{QmlApp}:writeToKeyChainStorage: userSettings is null";
        return;
    }
    QString storedName;
    QString storedPassword;
    decryptKeychainStorageData(userSettings->user(), storedName, storedPassword);
    // Skips the save when the same complete login is already stored. An empty login never matches,
    // so logout always overwrites the stored one.
    if (!m_userName.isEmpty() && !m_password.isEmpty() && m_userName == storedName &&
        m_password == storedPassword) {
        return;
    }
    QJsonObject object;
    object.insert(QLatin1String("username"), m_userName);
    object.insert(QLatin1String("password"), m_password);
    // The save runs within setUser; a refusal means no Secret Service, and the user settings then
    // hold the login in memory only, which is all the protection there is: write it nowhere else.
    bool refused = false;
    const QMetaObject::Connection watch =
        connect(userSettings, &Qarn::UserSettings::saveFailed, this, [&refused] { refused = true; });
    userSettings->setUser(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    // The lambda refers to a local variable, so the connection must not outlive this call.
    disconnect(watch);
    // The warning is given once per run, however often the login is saved.
    if (refused && !m_loginKeptInMemory) {
        m_loginKeptInMemory = true;
        qWarning().noquote() << "{QmlApp} No keychain: the login is kept for this run only";
    }
}

// The two answers may come in either order. If the account is first, m_keysAfterCatalogue makes
// the catalogue's answer finish the work; if the catalogue is first, it only sets m_refreshModels
// and the account's answer rebuilds the models.
void QmlApp::login(QString userName, QString password)
{
    m_userName = userName;
    m_password = password;
    m_networkApi->requestUserCredentials(m_userName, m_password);
    m_networkApi->requestAllDataCenterServers();
}

void QmlApp::onRequestUserCredentialsFinished(bool success, int networkErrorCode)
{
    // A working network with an unreachable API points to the provider's side, so maintenance mode
    // starts, with one signal. onRequestCheckInternetConnectionFinished is where it ends again.
    if (NetworkApi::networkIsUp(networkErrorCode) && !m_networkApi->apiIsAvailable() && !m_maintenanceMode) {
        Debug::richLogMessage(QStringLiteral("MAINTENANCE MODE"));
        m_maintenanceMode = true;
        emit maintenanceModeChanged(true);
    }
    emit loginFinished(success, networkErrorCode);
    m_loggedIn = success;
    if (!success) {
        if (networkErrorCode == 299) {
            updateSubscriptionDaysLeft();
        }
        return;
    }

    const UserInfo& account = m_networkApi->userInfo();
    // Runs before anything reads the add-on, so a choice the account no longer covers is gone
    // before the models are rebuilt.
    checkAddonsSubscription();
    updateSubscriptionDaysLeft();
    emit browserExtensionInstalledChanged(account.browserExtensionInstalled());
    emit settingsIPv6Changed(account.ipv6());
    emit settingsCompressionChanged(account.compression());
    emit userAddonsChanged(account.haveAddons());
    m_addonModel->requestToUpdate(account.addonMap());
    writeToKeyChainStorage();
    // Set before the early return below, so that the catalogue's answer finds it and rebuilds the
    // models.
    m_refreshModels = true;

    if (m_networkApi->dataCenterList().isEmpty()) {
        // The catalogue's own answer rebuilds the models and then prepares the keys: without them
        // a WireGuard connect would wait for ever.
        m_keysAfterCatalogue = true;
        return;
    }
    if (!m_maintenanceMode) {
        emit prepareWireguard(account.wireguardKeys());
    }
    updateListViewModels();
}

// Removing the key needs the login, so the request goes out before name and password are cleared.
// The empty login is then written over the stored one, and the key pair is dropped last because
// its public half names the key to remove.
void QmlApp::logout()
{
    Qarn::Settings* settings = settingsObject();
    if (settings && !settings->wireguardPub().isEmpty()) {
        m_networkApi->requestWireguardKeyRemove(m_userName, m_password, settings->wireguardPub());
    }
    m_loggedIn = false;
    m_userName.clear();
    m_password.clear();
    writeToKeyChainStorage();
    if (settings) {
        settings->setWireguardKeyPair(QString(), QString());
    }
}

// Counts local calendar days, not spans of 24 hours: at 23:00 an expiry at 01:00 the next day
// gives 1 day. The minutes are filled only for an expiry today: 90 seconds ahead gives 1, ten
// minutes past gives -10. No expiry time, or one on an earlier day, returns the default values.
QmlApp::DaysLeft QmlApp::daysLeft(qint64 expirySeconds, const QDateTime& now)
{
    DaysLeft left;
    if (expirySeconds <= 0) {
        return left;
    }
    const QDateTime expiry = QDateTime::fromSecsSinceEpoch(expirySeconds).toLocalTime();
    const qint64 days = now.toLocalTime().daysTo(expiry);
    // An expiry past a midnight would wrap the unsigned day count into an active account.
    if (days < 0) {
        return left;
    }
    left.days = uint(days);
    if (days == 0) {
        left.minutes = int(now.secsTo(expiry) / 60);
    }
    return left;
}

void QmlApp::updateSubscriptionDaysLeft()
{
    const UserInfo& account = m_networkApi->userInfo();
    const DaysLeft left = daysLeft(account.timestamp(), m_clock());
    emit subscriptionDaysLeft(left.days, left.minutes, account.recurring());
}

// Repeats the login request, so its answer takes the whole login path, loginFinished included.
void QmlApp::checkSubscription()
{
    m_networkApi->requestUserCredentials(m_userName, m_password);
}

void QmlApp::checkInternetConnection()
{
    m_networkApi->requestCheckInternetConnection();
}

void QmlApp::onRequestCheckInternetConnectionFinished(bool success, bool networkMaintenanceMode)
{
    // Leaving maintenance: a successful check ends the mode and logs in again. The centres are
    // pinged whether it succeeded or not, and internetConnectionStatus is not emitted on this
    // path.
    if (m_maintenanceMode && !networkMaintenanceMode) {
        if (success) {
            m_maintenanceMode = false;
            emit maintenanceModeChanged(false);
            m_networkApi->requestUserCredentials(m_userName, m_password);
        }
        m_networkApi->requestPingDataCentersInMaintenanceMode();
        return;
    }
    // Still in maintenance: the built-in account and catalogue stand in for the provider's
    // answers. The account is loaded first, and the models are rebuilt only when it is valid.
    if (m_maintenanceMode && networkMaintenanceMode) {
        m_networkApi->loadPreinstalledUserCredentials();
        m_networkApi->loadPreinstalledAllDataCenterServersData();
        m_refreshModels = true;
        if (m_networkApi->userInfo().valid()) {
            updateListViewModels();
        }
    }
    qDebug().noquote() << QStringLiteral("{QmlApp} Check Internet Connection Finished: %1, %2")
                              .arg(Utils::BoolToString(success), Utils::BoolToString(networkMaintenanceMode));
    emit internetConnectionStatus(success);
}

void QmlApp::requestSetCompression(bool enable)
{
    m_networkApi->requestSetCompression(m_userName, m_password, enable);
}

void QmlApp::requestSetIPv6(bool enable)
{
    m_networkApi->requestSetIPv6(m_userName, m_password, enable);
}

// Ignores the outcome and reports the value the account data now hold, so the switch in QML
// follows the account and not the click. The IPv6 slot below works the same way.
void QmlApp::onRequestSetCompressionFinished(bool, int)
{
    emit settingsCompressionChanged(m_networkApi->userInfo().compression());
}

void QmlApp::onRequestSetIPv6Finished(bool, int)
{
    emit settingsIPv6Changed(m_networkApi->userInfo().ipv6());
}

void QmlApp::startIddleTimer()
{
    m_idleTimer->start();
}

// The timer goes on repeating, so a client left without a connection renews its catalogue every
// half hour.
void QmlApp::onIddleTimerTimeout()
{
    qDebug().noquote() << "{QmlApp} Iddle timeout";
    reloadCatalogue();
}

void QmlApp::processRegularEvents()
{
    reloadCatalogue();
}

// Does nothing in maintenance mode, where the built-in catalogue has to stay. The flag is set
// before the request because updateListViewModels would otherwise ignore the answer.
void QmlApp::reloadCatalogue()
{
    if (m_maintenanceMode) {
        return;
    }
    m_refreshModels = true;
    QTimer::singleShot(1000, m_networkApi, &NetworkApi::requestAllDataCenterServers);
}

// ---- Support, feedback and help links ----

void QmlApp::fillHelpLinks()
{
    // Each path is a text of the catalogue, so every language has its own pages.
    const QString host = QStringLiteral(QARN_WEB_HOST);
    const QList<QPair<const char*, QString>> links{
        {"killSwitch", tr("/en/faq/client/explanation-killswitch")},
        {"dnsForce", tr("/en/faq/client/explanation-prevent-dns-leaks")},
        {"connectOnStartup", tr("/en/faq/client/explanation-connect-to-qarn-when-client-starts")},
        {"verboseConnectionMessage",
         tr("/en/faq/client/explanation-display-verbose-message-upon-connection")},
        {"runClientInTray", tr("/en/faq/client/explanation-minimize-to-system-tray")},
        {"startMinimized", tr("/en/faq/client/explanation-start-minimized")},
        {"tcp", tr("/en/faq/client/connect-using-tcp-443")},
        {"ipv6", tr("/en/faq/client/explanation-ipv6")},
        {"launchOnStartup", tr("/en/faq/client/explanation-launch-on-startup")},
        {"enableNotifications", tr("/en/faq/client/explanation-enable-notifications")},
        {"enableBetaUpdates", tr("/en/faq/client/explanation-enable-beta-updates")},
        {"compression", tr("/en/faq/client/explanation-compression")},
        {"highResolutionSupport", tr("/en/faq/client/explanation-enable-high-resolution-support")},
        {"forgotPassword", tr("/en/account/forgot")},
        {"pricing", tr("/en/pricing")},
        {"disableIpv6", tr("/en/faq/functionality/how-do-i-disable-ipv6")},
        {"encryption", tr("/en/faq/client/explanation-use-strongest-encryption")},
        {"encryptionRecomended", tr("/en/faq/client/explanation-use-recommended-encryption")},
        {"logs", tr("/en/faq/client/explanation-attach-logs-and-diagnostic-data")},
        {"useWireguard", tr("/en/faq/client/connect-using-wireguard")},
        {"useOpenVPN", tr("/en/faq/client/connect-using-openvpn")},
        {"darkMode", tr("/en/faq/client/dark-mode")},
        {"mtu", tr("/en/faq/client/mtu")},
        {"wg_regen", tr("/en/faq/client/desktop-regenerate-every")},
        {"tos", tr("/en/tos")},
        {"privacy-policy", tr("/en/privacypolicy")},
        {"transparency-policy", tr("/en/transparency")},
        {"acknowledgements", tr("/acknowledgments/desktop.txt")},
    };
    for (const auto& link : links) {
        m_helpLinks.insert(QLatin1String(link.first), host + link.second);
    }
    // The DNS leak test: one page for every language. A query, should one be added, is built with
    // QUrlQuery, never pasted into the text.
    m_helpLinks.insert(QStringLiteral("dnsLeakTest"), host + QStringLiteral("/dns-leak-test"));
}

// An unknown keyword gives an empty string, which openUrl refuses. The paths were translated when
// the constructor ran, so a translator installed later does not change them.
QString QmlApp::localizedUrl(QString keyword)
{
    return m_helpLinks.value(keyword);
}

bool QmlApp::openUrl(QString url)
{
    // A text without a scheme, such as "example.org", is refused further down, since its scheme
    // and host are both empty. False can mean a refusal or a failed launch.
    const QUrl address(url, QUrl::TolerantMode);
    if (url.isEmpty() || !address.isValid()) {
        return false;
    }
    // Only web pages: another scheme (file:, a desktop handler's own) could start a program.
    const QString scheme = address.scheme().toLower();
    if ((scheme != QLatin1String("https") && scheme != QLatin1String("http")) || address.host().isEmpty()) {
        qWarning().noquote() << "{QmlApp} Refused to open an address that is no web page:"
                             << address.toDisplayString();
        return false;
    }
    return QDesktopServices::openUrl(address);
}

bool QmlApp::canShowConnectionFeedbackPopup()
{
    Qarn::Settings* settings = settingsObject();
    if (m_maintenanceMode || !settings) {
        return false;
    }
    // The setting counts calls; its low 32 bits, signed.
    const qint32 count = qint32(quint32(settings->connectionFeedbackTimestamp()));
    // Shows the popup on every tenth call once the count runs: from 1, nine calls return false and
    // store 2 to 10, and the tenth finds 10, resets to 1 and returns true. Calls in maintenance
    // mode are not counted.
    if (count > 9) {
        settings->setConnectionFeedbackTimestamp(1);
        return true;
    }
    settings->setConnectionFeedbackTimestamp(qint64(count) + 1);
    return false;
}

void QmlApp::connectionFeedback(bool goodFeedback, QString message)
{
    m_networkApi->requestConnectionFeedback(m_userName, m_networkApi->userInfo().email(), goodFeedback,
                                            message);
}

void QmlApp::exitDialogResult(bool needExit)
{
    if (needExit) {
        emit acceptedExit();
    }
}

void QmlApp::updateDialogResult(bool needUpdate)
{
    if (needUpdate) {
        emit acceptedUpdate();
    }
}

// Without logs only the message is sent. With logs, the settings and the kill switch are both
// needed for the report, and a missing one ends in reportUnsentSupportMessage and no request.
void QmlApp::supportFeedback(QString email, QString message, bool attachLogs)
{
    QMap<QString, QString> fields;
    if (attachLogs) {
        Qarn::Settings* settings = settingsObject();
        if (!m_rootContext || !settings) {
            reportUnsentSupportMessage();
            return;
        }
        // Stays empty when no logs object is registered; the message is then sent all the same.
        QString archive;
        if (auto* logs = qobject_cast<Logs*>(peerObject("logs"))) {
            logs->collectNetifInfo();
            logs->collectLogs(archive);
        }
        Qarn::FireWallController* killSwitch = firewallObject();
        if (!killSwitch) {
            reportUnsentSupportMessage();
            return;
        }
        const UserInfo& account = m_networkApi->userInfo();
        const auto setting = [&fields](const char* name, const QString& value) {
            fields.insert(NetworkApi::subSectionArg(QStringLiteral("settings"), QLatin1String(name)), value);
        };
        // 0 is reported as disabled, 1 as on_connection and any other value as always_on.
        const int mode = settings->killSwitch();
        setting("connectOnStartup", Utils::BoolToString(settings->connectOnStartup()));
        setting("enableNotifications", Utils::BoolToString(settings->enableNotifications()));
        setting("killSwitch", mode == 0   ? QStringLiteral("disabled")
                              : mode == 1 ? QStringLiteral("on_connection")
                                          : QStringLiteral("always_on"));
        setting("launchOnStartup", Utils::BoolToString(settings->launchOnStartup()));
        setting("runClientInTray", Utils::BoolToString(settings->runClientInTray()));
        setting("tcp", Utils::BoolToString(settings->tcp()));
        setting("verboseConnectionMessage", Utils::BoolToString(settings->verboseConnectionMessage()));
        setting("encryptionDefault", Utils::BoolToString(settings->encryptionDefault()));
        setting("encryptionStrong", Utils::BoolToString(settings->encryption() == Qarn::Settings::Aes256Gcm));
        setting("protocol",
                settings->wireguardUse() ? QStringLiteral("WireGuard") : QStringLiteral("OpenVPN"));
        setting("mtu", settings->mtuDefault() ? QStringLiteral("default") : QString::number(settings->mtu()));
        setting("dns", dnsQarn()      ? QStringLiteral("QARN")
                       : dnsAdBlock() ? QStringLiteral("ad-block")
                                      : QStringLiteral("custom"));
        setting("ipv6", Utils::BoolToString(account.ipv6()));
        setting("compression", Utils::BoolToString(account.compression()));
        fields.insert(NetworkApi::subSectionArg(QStringLiteral("killswitch"), QStringLiteral("activated")),
                      Utils::BoolToString(killSwitch->killSwitchActivated()));
        fields.insert(NetworkApi::subSectionArg(QStringLiteral("killswitch"), QStringLiteral("timestamp")),
                      QString::number(qint64(killSwitch->timestamp())));
        fields.insert(QStringLiteral("archive"), archive);
    }
    // An empty sender falls back to the account's own address.
    const QString sender = email.isEmpty() ? m_networkApi->userInfo().email() : email;
    m_networkApi->requestSupportMessage(m_userName, sender, message, fields);
}

// A message that cannot be built still gets its answer, so the form does not wait for ever.
void QmlApp::reportUnsentSupportMessage()
{
    // Queued, so the answer arrives after supportFeedback has returned, just as an answer from the
    // network would.
    QMetaObject::invokeMethod(
        this, [this] { emit supportMessageSent(false, 0); }, Qt::QueuedConnection);
}

QString QmlApp::supportEmail() const
{
    return QStringLiteral(QARN_SUPPORT_EMAIL);
}

// Empty when the account has no real address, so the form does not offer a made-up one.
QString QmlApp::emailForSupportMessage()
{
    const UserInfo& account = m_networkApi->userInfo();
    return account.isEmailReal() ? account.email() : QString();
}

bool QmlApp::cleanLogs()
{
    qDebug().noquote() << ">>> CLEAN LOGS <<<";
    m_logsCleaner->clean();
    return true;
}

void QmlApp::onRequestConnectionFeedbackFinished(bool success, int networkErrorCode)
{
    emit connectionMessageSent(success, networkErrorCode);
}

void QmlApp::onRequestSupportMessageFinished(bool success, int networkErrorCode)
{
    emit supportMessageSent(success, networkErrorCode);
}

// ---- Connect, disconnect and auto-connect ----

bool QmlApp::daemonLinkUp() const
{
    // A missing proxy counts as a link that is down.
    return m_daemonProxy && m_daemonProxy->isConnected();
}

// A manual connect takes over from the automatic one: it stops the retry timer and turns on the
// elapsed-time hints. An attempt without a server, an engine or settings ends here without a
// signal.
void QmlApp::connectToVpn(bool manually)
{
    if (m_connectionStart->pending()) {
        qDebug().noquote() << "{QmlApp} Connect to VPN ignored: the last attempt is still setting DNS";
        return;
    }
    if (manually) {
        m_autoConnectTimer.stop();
    }
    m_abortAutomatically = manually;
    qDebug().noquote() << QStringLiteral(
                              "{QmlApp} Connect to VPN (abort connection attempt automatically: %1)")
                              .arg(Utils::BoolToString(m_abortAutomatically));
    // Has to come before the values are gathered: address, ports and keys below are read from the
    // servers it chooses.
    if (!prepareServers()) {
        return;
    }
    Qarn::QarnProcess* qarn = qarnObject();
    Qarn::Settings* settings = settingsObject();
    if (!qarn || !settings) {
        return;
    }

    const UserInfo& account = m_networkApi->userInfo();
    ConnectionStart::Values values;
    values.ipv4DNS = dnsServersIPv4();
    values.ipv6DNS = account.ipv6() ? dnsServersIPv6() : QStringList();
    values.killSwitchPersistent = settings->isKillSwitchPersistent();
    // Read and cleared in one go, so the flag covers a single connect. After a disconnect for
    // reconnection DNS is not saved again; the next ordinary connect saves it, unless the kill
    // switch is persistent.
    const bool afterReconnection = m_disconnectedForReconnection;
    m_disconnectedForReconnection = false;
    // Saved only before a fresh connect: with the tunnel's DNS in place the "original" would be it.
    values.saveDns = !values.killSwitchPersistent && !afterReconnection;

    // TCP is possible only without an add-on, and never for an admin on an admin-only server,
    // whose ports replace the usual ones.
    values.tcp = settings->addon() == UserInfo::NoAddon && settings->tcp();
    if (account.admin() && m_entryServer.adminOnly()) {
        values.tcp = false;
    }
    values.ip = selectedServerIp();
    values.ports = ports();
    values.username = m_userName;
    values.password = m_password;
    values.ipv6 = account.ipv6();
    values.maintenanceMode = m_maintenanceMode;
    values.useWireguard = settings->wireguardUse();
    values.wireguardKey = selectedServerWireguardKey();
    values.wireguardPorts = selectedServerWireguardPorts();
    // 0 stands for the default MTU.
    values.mtu = settings->mtuDefault() ? 0 : settings->mtu();
    values.dnsCustom = dnsCustom();
    values.pollerPort = kDnsPollerPort;
    values.eventsKey = m_eventsKey;
    m_connectionStart->begin(*qarn, values);
}

// The addresses belong to the previous tunnel, so they are emptied at once; the new ones follow
// when onConnectedToVpn has asked for them or the engine reports one.
void QmlApp::updateQmlProperties()
{
    emit addonNameChanged(addonName());
    emit countryFlagSourceChanged(countryFlagSource());
    emit protocolNameChanged(protocolName());
    emit serverNameChanged(serverName());
    emit entryServerNameChanged(entryServerName());
    m_ipv4.clear();
    m_ipv6.clear();
    emit ipv4Changed(m_ipv4);
    emit ipv6Changed(m_ipv6);
}

void QmlApp::disconnectFromVpn(bool forReconnection)
{
    Qarn::QarnProcess* qarn = qarnObject();
    Qarn::FireWallController* killSwitch = firewallObject();
    Qarn::Settings* settings = settingsObject();
    auto* trayIcon = qobject_cast<TrayIcon*>(trayIconObject());
    if (forReconnection) {
        // Set before the engine stops, because the Stopped state reads it to leave the DNS alone
        // and the next connect reads it to skip saving. It is set even when a peer is missing and
        // the function leaves below.
        m_disconnectedForReconnection = true;
    }
    // An attempt still setting DNS starts nothing; its DNS goes back as a Stopped would give it.
    m_connectionStart->cancel(!forReconnection && settings && daemonLinkUp());
    if (!qarn || !killSwitch || !settings || !trayIcon) {
        return;
    }
    if (forReconnection) {
        // A disabled kill switch leaves no protection between the two connections; in the other
        // modes it is kept up across the gap.
        if (settings->isKillSwitchDisabled()) {
            killSwitch->removeProtectionWhenReconnecting();
        } else {
            killSwitch->keepProtectionWhenReconnecting();
        }
        m_networkApi->clearCache();
        qarn->stop();
        if (Qarn::Statistic* statistic = statisticObject()) {
            statistic->stopSpeedPolling();
        }
        // Keeps the user from starting a connect in the middle of the change; the Started state
        // enables the action again.
        trayIcon->setConnectActionEnabled(false);
        return;
    }
    // Has to be stopped before the engine reports Stopped, which would otherwise take the active
    // timer as a wish to retry in three seconds.
    m_autoConnectTimer.stop();
    m_networkApi->clearCache();
    qarn->stop();
    if (Qarn::Statistic* statistic = statisticObject()) {
        statistic->stopSpeedPolling();
    }
}

// Disconnects first and lifts the protection afterwards. The connect action is enabled by hand,
// since a reconnection may have left it disabled and no Started state will follow.
void QmlApp::removeKillSwitch()
{
    if (!m_rootContext) {
        return;
    }
    disconnectFromVpn(false);
    Qarn::FireWallController* killSwitch = firewallObject();
    auto* trayIcon = qobject_cast<TrayIcon*>(trayIconObject());
    if (!killSwitch || !trayIcon) {
        return;
    }
    trayIcon->setConnectActionEnabled(true);
    killSwitch->removeProtectionWhenReconnecting();
    killSwitch->runTaskToRemoveKillSwitch();
}

// Acts only while the link is up and the last reported state is something other than Stopped, so
// an engine already at rest is left alone.
void QmlApp::forceDisconnectIfDaemonIsStopped()
{
    if (!daemonLinkUp() || m_connectionState == Qarn::QarnProcess::Stopped) {
        return;
    }
    if (Qarn::QarnProcess* qarn = qarnObject()) {
        qarn->onKillSwitchStopForced();
    }
}

void QmlApp::onNativeStateChanged(Qarnet::Qarn::QarnProcess::State state)
{
    m_connectionState = state;
    switch (state) {
    case Qarn::QarnProcess::Reconnecting:
        m_abortAutomatically = false;
        stopCounterTimer();
        break;
    case Qarn::QarnProcess::Stopped: {
        m_abortAutomatically = false;
        m_networkApi->setActiveConnection(false);
        // An active timer means an automatic connection is still wanted, so the next try is
        // brought forward from up to a minute to three seconds.
        if (m_autoConnectTimer.isActive()) {
            m_autoConnectTimer.start(kRetryAfterStopMs);
        }
        Qarn::Settings* settings = settingsObject();
        if (!settings) {
            break;
        }
        // With a persistent kill switch the mode is applied again and the DNS is left alone:
        // connectToVpn saved none in this mode, so there is nothing to restore.
        if (settings->isKillSwitchPersistent()) {
            if (Qarn::FireWallController* killSwitch = firewallObject()) {
                killSwitch->setMode(settings->killSwitch());
            }
            break;
        }
        // A stop for a reconnection leaves the tunnel's DNS for the next connect.
        if (!m_disconnectedForReconnection && daemonLinkUp()) {
            m_dnsController.restoreDns();
        }
        break;
    }
    // Also undoes the disabled connect action that a disconnect for reconnection left behind.
    case Qarn::QarnProcess::Started:
        if (auto* trayIcon = qobject_cast<TrayIcon*>(trayIconObject())) {
            trayIcon->setConnectActionEnabled(true);
        }
        m_networkApi->setActiveConnection(true);
        break;
    default:
        break;
    }
}

// Ends the automatic retries, announces the names again and asks for the new public address. The
// cache is cleared first, so that nothing fetched before the tunnel was up is taken for the new
// state.
void QmlApp::onConnectedToVpn()
{
    m_autoConnectTimer.stop();
    emit serverNameChanged(serverName());
    emit entryServerNameChanged(entryServerName());
    emit protocolNameChanged(protocolName());
    emit addonNameChanged(addonName());
    emit ipv4Changed(m_ipv4);
    emit allowedDevicesChanged(allowedDevices());
    m_networkApi->clearCache();
    if (!m_maintenanceMode) {
        m_networkApi->requestIpv4Address();
        Qarn::Settings* settings = settingsObject();
        // IPv6 is requested only for WireGuard with IPv6 enabled on the account; the engine's own
        // ipV6Changed can fill the address as well.
        if (settings && settings->wireguardUse() && m_networkApi->userInfo().ipv6()) {
            m_networkApi->requestIpv6Address();
        }
    }
    if (Qarn::Statistic* statistic = statisticObject()) {
        statistic->runSpeedPolling(kSpeedPollingSeconds);
    }
}

// A failed request empties the address, so an old one is not shown as current. The IPv6 slot below
// does the same.
void QmlApp::onRequestIpv4AddressFinished(bool success, QString ip, int)
{
    m_ipv4 = success ? ip : QString();
    emit ipv4Changed(m_ipv4);
}

void QmlApp::onRequestIpv6AddressFinished(bool success, QString ip, int)
{
    m_ipv6 = success ? ip : QString();
    emit ipv6Changed(m_ipv6);
}

void QmlApp::onIpV6Changed(QString ip)
{
    m_ipv6 = ip;
    emit ipv6Changed(m_ipv6);
}

void QmlApp::onServersModelInitialized()
{
    // Once per run.
    disconnect(m_serverModel, &DataCenterListModel::modelInitialized, nullptr, nullptr);
    Qarn::Settings* settings = settingsObject();
    if (!settings || !settings->connectOnStartup()) {
        return;
    }
    // With a measured centre the connect can start now. Without one the automatic choice has
    // nothing to rank, so the connect waits for onPingUpdated.
    if (!m_serverModel->dataCenterWithLowestPing().isEmpty()) {
        sendConnectSignal();
    } else {
        m_connectWhenPingsArrive = true;
    }
}

void QmlApp::onPingUpdated()
{
    disconnect(m_serverModel, &DataCenterListModel::pingUpdated, nullptr, nullptr);
    if (!m_connectWhenPingsArrive) {
        return;
    }
    m_connectWhenPingsArrive = false;
    // An active timer already has the next try scheduled. Otherwise the slot is called directly,
    // which tries at once and also starts the retries.
    if (!m_autoConnectTimer.isActive()) {
        onAutoConnectTimer();
    }
}

// Tries to connect and then re-arms itself, so the tries go on until the connection is up or a
// manual connect or disconnect stops the timer. The pause is 60 seconds with a working link, but 5
// without a tray icon or daemon, since sendConnectSignal could do nothing then.
void QmlApp::onAutoConnectTimer()
{
    qDebug().noquote() << "{QmlApp} Auto Connect timeout";
    sendConnectSignal();
    if (!trayIconObject()) {
        m_autoConnectTimer.start(kAutoConnectShortRetryMs);
    } else {
        m_autoConnectTimer.start(daemonLinkUp() ? kAutoConnectRetryMs : kAutoConnectShortRetryMs);
    }
}

// Hands the connect to the tray icon instead of calling connectToVpn. Without WireGuard keys it
// only notes the wish, and onKeyUpdated comes back here once a key is accepted.
void QmlApp::sendConnectSignal()
{
    auto* trayIcon = qobject_cast<TrayIcon*>(trayIconObject());
    Qarn::QarnProcess* qarn = qarnObject();
    if (!trayIcon || !qarn || !daemonLinkUp()) {
        return;
    }
    if (!qarn->readyConnect()) {
        qDebug().noquote() << "Cannot connect due to absent WireGuard keys";
        m_connectWhenKeysArrive = true;
        return;
    }
    trayIcon->sendConnectSignal(false);
}

void QmlApp::onSetKey(QString prevKey, QString newKey)
{
    // After a failed login the provider gets no stale credentials.
    const QString user = m_loggedIn ? m_userName : QString();
    const QString password = m_loggedIn ? m_password : QString();
    m_networkApi->requestWireguardKeySet(user, password, prevKey, newKey);
}

// Passes the provider's answer on and adds the account's device limit, which the request itself
// does not return.
void QmlApp::onSetKeyInfo(bool success, int networkErrorCode, QString key, QString ipv4, QString ipv6)
{
    emit setKeyInfo(success, networkErrorCode, key, ipv4, ipv6, allowedDevices());
}

// Reacts only when a connect is waiting for keys. The flag is cleared first, so one accepted key
// leads to one connect, started by the timer 100 ms later.
void QmlApp::onKeyUpdated(bool success)
{
    if (!success || !m_connectWhenKeysArrive) {
        return;
    }
    m_connectWhenKeysArrive = false;
    m_keysConnectTimer.start();
}

void QmlApp::vpnInfoRetry()
{
    emit prepareWireguard(QStringList());
}

void QmlApp::pingReady()
{
    m_pingsReady = true;
    emit delayedConnectionChanged(false);
}

// ---- Elapsed-time counter ----

QString QmlApp::counterText(qint64 seconds)
{
    // A QTime holds less than 24 hours, so whole days are split off first: 90061 seconds are 1 day
    // and 3661 seconds, shown as "1 day(s) 01:01:01". A negative count shows as zero.
    const qint64 s = qMax<qint64>(seconds, 0);
    const qint64 days = s / 86400;
    QString text;
    if (days != 0) {
        text = QString::number(days) + QLatin1Char(' ') + QCoreApplication::translate("QObject", "day(s)") +
               QLatin1Char(' ');
    }
    return text + QTime(0, 0).addSecs(int(s - 86400 * days)).toString(kHourMinSecFormat);
}

void QmlApp::startCounterTimer(bool minSecDisplayFormat)
{
    // 0 is stopped, 1 is running, 2 means the first hint was given and 3 means both were.
    m_counterPhase = 1;
    m_counterStart = m_clock();
    m_counterFormat = minSecDisplayFormat ? kMinSecFormat : kHourMinSecFormat;
    // Shows zero at once instead of leaving the old text until the first tick.
    emit counterTimerChanged(QTime(0, 0).toString(m_counterFormat));
    m_counterTicker->start();
}

void QmlApp::stopCounterTimer()
{
    m_counterPhase = 0;
    m_counterTicker->stop();
    emit counterTimerChanged(QString());
}

void QmlApp::onCounterTimerTimeout()
{
    emit counterTimerChanged(counterTimer());
}

// More than a getter: it also sends the hints when they are due, so reading it can emit a signal.
// During Reconnecting it returns an empty text.
QString QmlApp::counterTimer()
{
    if (m_connectionState == Qarn::QarnProcess::Reconnecting) {
        return QString();
    }
    const qint64 s = m_counterStart.isValid() ? m_counterStart.secsTo(m_clock()) : 0;
    // An automatic attempt gives no hints; once the first was given, the second follows.
    const bool heldBack = !m_abortAutomatically && m_counterPhase < 2;
    // From 31 seconds on, phase 1 becomes 2 and the first hint goes out; from 51 on, phase 2
    // becomes 3 with the second. If the first look comes at 60 seconds, both go out in the same
    // call. The phase keeps later ticks from repeating them.
    if (s >= kFirstHintSeconds && m_counterFormat == kMinSecFormat && !heldBack) {
        if (m_counterPhase == 1) {
            m_counterPhase = 2;
            emit counterTimerTakeLonger(false);
        }
        if (s >= kSecondHintSeconds && m_counterPhase == 2) {
            m_counterPhase = 3;
            emit counterTimerTakeLonger(true);
        }
    }
    return counterText(s);
}

} // namespace Qarnet
