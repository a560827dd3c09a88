// The QML test runner: the interface's documents on the real settings and list models, with
// recording stand-ins for the controller, the engine, the kill switch, the tray and the script object.
#include "app/qmlregistrations.h"
#include "api/addonlistmodel.h"
#include "api/datacenterlistmodel.h"
#include "fakes/fakeqarn.h"
#include "fakes/fakeqmlapp.h"
#include "foundation/settings/settings.h"
#include "support/tempxdghome.h"
#include "vpn/statistic.h"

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
        context->setContextProperty(QStringLiteral("statistic"), new Qarnet::Qarn::Statistic(owner));
        context->setContextProperty(QStringLiteral("dataCenterListModel"),
                                    new Qarnet::DataCenterListModel(false, owner));
        context->setContextProperty(QStringLiteral("serverListModel"),
                                    new Qarnet::DataCenterListModel(true, owner));
        context->setContextProperty(QStringLiteral("addonListModel"), new Qarnet::AddonListModel(owner));
        for (const auto& [name, file] : {std::pair{"trayIcon", "FakeTrayIcon.qml"},
                                         std::pair{"killSwitch", "FakeKillSwitch.qml"},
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
