// The QML test runner: the interface's documents on the real settings, list models and statistics,
// with recording stand-ins for the controller, the engine, the kill switch, the tray and the script
// object.
#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"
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
        // `catalogueFixture` feeds the list models (`load(admin, slug)`, `loadCatalogue(json)`,
        // `ping(answers)`, `loadAddons(…)`, `setWireguardPublicKey(key)`).
        auto* locations = new Qarnet::DataCenterListModel(false, owner);
        auto* servers = new Qarnet::DataCenterListModel(true, owner);
        auto* addons = new Qarnet::AddonListModel(owner);
        context->setContextProperty(QStringLiteral("dataCenterListModel"), locations);
        context->setContextProperty(QStringLiteral("serverListModel"), servers);
        context->setContextProperty(QStringLiteral("addonListModel"), addons);
        context->setContextProperty(
            QStringLiteral("catalogueFixture"),
            new Qarnet::Test::CatalogueFixture(QStringLiteral(QARN_QML_FIXTURES "/servers.json"), locations,
                                               servers, addons, settings, owner));
        // The runner's own helpers, which the program has no counterpart of.
        context->setContextProperty(QStringLiteral("testSupport"), new Qarnet::Test::TestSupport(owner));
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
