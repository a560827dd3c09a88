// The stand-in root document: it loads cleanly and its DNS model gives the build's provider servers.
#include "app/qmlapp.h"
#include "foundation/ipc/daemonproxyipc.h"
#include "foundation/settings/settings.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/standintransport.h"
#include "support/tempxdghome.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QtTest>

#include <memory>

using namespace Qarnet;

class TestPlaceholder : public QObject
{
    Q_OBJECT

private slots:
    void loadsWithTheProviderDns()
    {
        TempXdgHome home;
        auto transport = std::make_shared<Test::StandInTransport>();
        Utils::DaemonProxyIPC proxy(transport, nullptr);
        Qarn::Settings settings;
        QObject tray; // of another type: the document must cope
        QHash<QString, QObject*> objects{{"clientSettings", &settings}, {"trayIcon", &tray}};
        // Capturing starts before QmlApp is built, so messages from loading the document are
        // caught.
        LogCapture log;
        QmlApp app(&proxy, objects, false);
        // The test takes ownership of the widget; declared after app, it is deleted first.
        std::unique_ptr<QQuickWidget> widget(app.quickWidget());

        QCOMPARE(widget->status(), QQuickWidget::Ready);
        QVERIFY2(widget->errors().isEmpty(), qPrintable(log.texts().join('\n')));
        QVERIFY(app.dnsQarn());
        QVERIFY(!app.dnsCustom());
        QVERIFY(!app.dnsAdBlock());
        // The build's text is split at commas, so a single address gives a list of one.
        QCOMPARE(app.dnsServersIPv4(), QString::fromLatin1(QARN_PROVIDER_DNS).split(','));
        QCOMPARE(app.dnsServersIPv6(), QStringList());
        for (const QString& line : log.texts()) {
            QVERIFY2(!line.contains("qrc:/qml/"), qPrintable(line)); // no QML warning
        }
    }
};

QTEST_MAIN(TestPlaceholder)
#include "test_placeholder.moc"
