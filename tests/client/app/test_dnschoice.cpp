// The controller on the real root document: the DNS lists it reads on connect come from the one
// DNS choice model the settings change, and a new engine finds the stored choice again.
#include "app/qmlapp.h"
#include "app/scriptapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"
#include "vpn/statistic.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using namespace Qarnet;

namespace {

// Skipping empty parts makes an empty text an empty list instead of a list with one empty string,
// and "a,,b" gives just a and b.
QStringList buildList(const char* joined)
{
    return QString::fromLatin1(joined).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// One controller with its view, as the program makes it.
struct Controller
{
    Controller()
        : transport(std::make_shared<Test::StandInTransport>()),
          proxy(transport, nullptr),
          objects{{"clientSettings", &settings}, {"trayIcon", &tray}, {"statistic", &statistic},
                  {"application", &script}},
          app(&proxy, objects, false), widget(app.quickWidget())
    {
    }

    QObject* model() const { return widget->rootObject()->property("dnsModel").value<QObject*>(); }
    QObject* custom() const { return model()->property("custom").value<QObject*>(); }

    // Members are built in this order and destroyed in reverse. The controller takes pointers to
    // the proxy and the objects, so it must stand below them, and the view below the controller so
    // that it goes first.
    std::shared_ptr<Test::StandInTransport> transport;
    Utils::DaemonProxyIPC proxy;
    Qarn::Settings settings;
    QObject tray; // of another type: the document must cope
    Qarn::Statistic statistic;
    ScriptApp script;
    QHash<QString, QObject*> objects;
    QmlApp app;
    std::unique_ptr<QQuickWidget> widget;
};

} // namespace

// Checks the controller's DNS getters against the model in the root document, first in the
// built-in modes and then with servers of the user's own. Both tests change the choice only
// through the model's functions, as the settings do, and read it back through QmlApp.
class TestDnsChoice : public QObject
{
    Q_OBJECT

private slots:
    void providerServersFromTheBuild()
    {
        TempXdgHome home;
        LogCapture log;
        Controller c;
        QCOMPARE(c.widget->status(), QQuickWidget::Ready);
        QVERIFY2(c.widget->errors().isEmpty(), qPrintable(log.texts().join('\n')));
        QVERIFY(c.app.dnsQarn());
        QVERIFY(!c.app.dnsCustom());
        QCOMPARE(c.app.dnsServersIPv4(), buildList(QARN_PROVIDER_DNS));
        QCOMPARE(c.app.dnsServersIPv6(), buildList(QARN_PROVIDER_DNS6));
        QCOMPARE(c.app.dataStoragePath(), home.configHome() + "/QARN");

        // Mode 1 selects the ad-blocking lists, and mode 2, used in the next test, the user's own.
        // Functions of a QML document take their arguments as QVariant, hence the wrapping.
        QVERIFY(QMetaObject::invokeMethod(c.model(), "saveMode", Q_ARG(QVariant, 1)));
        QVERIFY(c.app.dnsAdBlock());
        QCOMPARE(c.app.dnsServersIPv4(), buildList(QARN_ADBLOCK_DNS));
        QCOMPARE(c.app.dnsServersIPv6(), buildList(QARN_ADBLOCK_DNS6));
        // The capture began before the controller was made, so warnings from loading the document
        // are included.
        for (const QString& line : log.texts()) {
            QVERIFY2(!line.contains("DNSModel.qml"), qPrintable(line)); // no warning of the model
            QVERIFY2(!line.contains("Unknown Organization"), qPrintable(line));
        }
    }

    void customChoiceFollowsTheModelAndOutlivesTheEngine()
    {
        // Stands outside the inner block, so that both controllers share one home and the second
        // can find the first one's file.
        TempXdgHome home;
        {
            Controller c;
            QVERIFY(QMetaObject::invokeMethod(c.model(), "saveMode", Q_ARG(QVariant, 2)));
            for (const char* server : {"192.0.2.1", "2001:db8::53", "198.51.100.7"})
                QVERIFY(QMetaObject::invokeMethod(c.custom(), "addServer", Q_ARG(QVariant, QString(server))));
            QVERIFY(c.app.dnsCustom());
            QCOMPARE(c.app.dnsServersIPv4(), (QStringList{"192.0.2.1", "198.51.100.7"}));
            QCOMPARE(c.app.dnsServersIPv6(), QStringList{"2001:db8::53"});
        }
        QVERIFY(QFile::exists(home.configHome() + "/QARN/dns.conf"));
        // Made only after the first controller and its engine are gone, so the choice can come
        // only from what was stored.
        Controller again;
        QVERIFY(again.app.dnsCustom());
        QCOMPARE(again.app.dnsServersIPv4(), (QStringList{"192.0.2.1", "198.51.100.7"}));
        QCOMPARE(again.app.dnsServersIPv6(), QStringList{"2001:db8::53"});
    }
};

QTEST_MAIN(TestDnsChoice)
#include "test_dnschoice.moc"
