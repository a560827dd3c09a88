// The QML test runner: the interface's documents on the real settings, list models and statistics,
// with recording stand-ins for the controller, the engine, the kill switch, the tray and the script
// object.
#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"
#include "api/serverlistreader.h"
#include "api/userinfo.h"
#include "app/qmlregistrations.h"
#include "fakes/fakeqarn.h"
#include "fakes/fakeqmlapp.h"
#include "fixtures.h"
#include "foundation/settings/settings.h"
#include "foundation/utils.h"
#include "support/tempxdghome.h"
#include "vpn/statistic.h"

#include <QDir>
#include <QObject>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// --- Catalogue fixture ------------------------------------------------------------------------
// The runner's models start empty; a test fills them from a small catalogue of its own (the
// servers.json form), its add-ons and a WireGuard public key, through the models' C++ side.
namespace {

class CatalogueFixture : public QObject
{
    Q_OBJECT

public:
    CatalogueFixture(Qarnet::DataCenterListModel* locations, Qarnet::DataCenterListModel* servers,
                     Qarnet::AddonListModel* addons, Qarnet::Qarn::Settings* settings, QObject* parent)
        : QObject(parent), m_locations(locations), m_servers(servers), m_addons(addons), m_settings(settings)
    {
    }

    Q_INVOKABLE bool loadCatalogue(const QString& json)
    {
        bool success = false;
        Qarnet::DataCenterList centres;
        if (Qarnet::ServerListReader::read(json.toUtf8(), false, success, centres) !=
                Qarnet::ServerListReader::Result::Read ||
            !success) {
            return false;
        }
        m_locations->requestToUpdate(centres, false, QString());
        m_servers->requestToUpdate(centres, false, QString());
        return true;
    }

    Q_INVOKABLE void loadAddons(bool publicIpv4, bool multihop)
    {
        using Qarnet::UserInfo;
        m_addons->requestToUpdate(
            {{UserInfo::NoAddon, false}, {UserInfo::PublicIpv4, publicIpv4}, {UserInfo::Multihop, multihop}});
    }

    Q_INVOKABLE void setWireguardPublicKey(const QString& key)
    {
        m_settings->setWireguardKeyPair(QString(), key);
    }

private:
    Qarnet::DataCenterListModel* m_locations;
    Qarnet::DataCenterListModel* m_servers;
    Qarnet::AddonListModel* m_addons;
    Qarnet::Qarn::Settings* m_settings;
};

void installCatalogueFixture(QQmlContext* context, Qarnet::DataCenterListModel* locations,
                             Qarnet::DataCenterListModel* servers, Qarnet::AddonListModel* addons,
                             Qarnet::Qarn::Settings* settings, QObject* owner)
{
    context->setContextProperty(QStringLiteral("catalogueFixture"),
                                new CatalogueFixture(locations, servers, addons, settings, owner));
}

} // namespace
// ------------------------------------------------------------------------------------------------

class Setup : public QObject
{
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        m_home = std::make_unique<TempXdgHome>();
        // The statistics keep their history there, as in the program.
        QDir().mkpath(Qarnet::Utils::GetAppDataLocation());
        Qarnet::registerQarnQmlTypes();
    }

    void qmlEngineAvailable(QQmlEngine* engine)
    {
        // Each test file gets a fresh set, so one file's calls never show in another's.
        auto* owner = new QObject(engine);
        QQmlContext* context = engine->rootContext();
        context->setContextProperty(QStringLiteral("qmlApp"), new Qarnet::Test::FakeQmlApp(owner));
        context->setContextProperty(QStringLiteral("qarn"), new Qarnet::Test::FakeQarn(owner));
        auto* settings = new Qarnet::Qarn::Settings();
        settings->setParent(owner);
        context->setContextProperty(QStringLiteral("clientSettings"), settings);
        // `traffic` drives the statistics: their clock and the tunnel's byte counts.
        auto* traffic = new Qarnet::Test::TrafficDriver(owner);
        auto* statistic = new Qarnet::Qarn::Statistic(owner, traffic->clock());
        statistic->onQarnManager(traffic->manager());
        context->setContextProperty(QStringLiteral("traffic"), traffic);
        context->setContextProperty(QStringLiteral("statistic"), statistic);
        // `catalogue` feeds the list models again (`load(admin, slug)`, `ping(answers)`).
        auto* locations = new Qarnet::DataCenterListModel(false, owner);
        auto* servers = new Qarnet::DataCenterListModel(true, owner);
        auto* addons = new Qarnet::AddonListModel(owner);
        context->setContextProperty(QStringLiteral("dataCenterListModel"), locations);
        context->setContextProperty(QStringLiteral("serverListModel"), servers);
        context->setContextProperty(QStringLiteral("addonListModel"), addons);
        installCatalogueFixture(context, locations, servers, addons, settings, owner);
        context->setContextProperty(
            QStringLiteral("catalogue"),
            new Qarnet::Test::CatalogueFixture(QStringLiteral(QARN_QML_FIXTURES "/servers.json"), locations,
                                               servers, addons, owner));
        // Screenshots for review go below the build folder, one folder per area.
        context->setContextProperty(QStringLiteral("artifactsDir"), QStringLiteral(QARN_QML_ARTIFACTS));
        for (const auto& [name, file] :
             {std::pair{"trayIcon", "FakeTrayIcon.qml"}, std::pair{"killSwitch", "FakeKillSwitch.qml"},
              std::pair{"application", "FakeApplication.qml"}}) {
            QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/fakes/") + QLatin1String(file)));
            QObject* fake = component.create();
            if (!fake) {
                qFatal("%s", qPrintable(component.errorString()));
            }
            fake->setParent(owner);
            context->setContextProperty(QLatin1String(name), fake);
        }
    }

private:
    std::unique_ptr<TempXdgHome> m_home;
};

QUICK_TEST_MAIN_WITH_SETUP(qarn_qml, Setup)

#include "main.moc"
