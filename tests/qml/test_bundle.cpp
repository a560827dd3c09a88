// The resources the program is built with: every path the C++ forms exists at its pixel size, the
// flags cover the server lists' countries, the fonts are the families the theme names, the icon map
// points at glyphs the icon font has, and every entry is stored as the resource compiler's zlib.
#include "api/datacenter.h"
#include "api/serverlistreader.h"
#include "app/qmlregistrations.h"
#include "app/trayicon.h"

#include <QDirIterator>
#include <QFile>
#include <QFontDatabase>
#include <QIcon>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRawFont>
#include <QResource>
#include <QSet>
#include <QSystemTrayIcon>
#include <QtTest>

using Qarnet::Qarn::QarnProcess;

namespace {

// A file that cannot be opened and an empty file both come back as an empty array, so callers
// check the content and get one failure for either case.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// The country codes of a document in the web API's server-list form, as the catalogue reads it.
QStringList countryCodes(const QByteArray& json)
{
    // The reader reports twice, by its result and by this flag, and both must be good. Any failure
    // gives an empty list, which the callers treat as a failed test.
    bool success = false;
    Qarnet::DataCenterList centres;
    if (Qarnet::ServerListReader::read(json, false, success, centres) !=
            Qarnet::ServerListReader::Result::Read ||
        !success)
        return {};
    // Several centres may share a country, so the set keeps one code for each. The order of the
    // result is not defined, and the callers depend only on its content.
    QSet<QString> codes;
    for (const Qarnet::DataCenter& centre : centres)
        codes.insert(centre.country());
    return codes.values();
}

// QImage and QFile open ":/a.png" but not the QML form "qrc:/a.png". Dropping three characters
// keeps the colon; a path without the scheme passes through unchanged.
QString resourcePath(const QString& url)
{
    return url.startsWith(QLatin1String("qrc:")) ? url.mid(3) : url;
}

} // namespace

class TestBundle : public QObject
{
    Q_OBJECT

private slots:
    void picturesAtTheirSizes_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QSize>("size");
        QTest::newRow("logo") << ":/resources/img/logo.png" << QSize(500, 500);
        for (const char* name : {"settings", "general", "connection", "connection-settings", "account"})
            QTest::newRow(name) << QStringLiteral(":/resources/img/%1.png").arg(QLatin1String(name))
                                << QSize(100, 100);
        QTest::newRow("remove") << ":/resources/img/remove.png" << QSize(128, 128);
        // The path comes from the function the program itself uses, so a change in how it forms
        // flag paths is tested here without editing this row.
        QTest::newRow("the connected country's default flag")
            << resourcePath(Qarnet::DataCenter::countryFlagSource(QStringLiteral("se"))) << QSize(64, 64);
    }
    void picturesAtTheirSizes()
    {
        QFETCH(QString, path);
        QFETCH(QSize, size);
        const QImage image(path);
        // Checked before the size so that a missing picture is reported by its path and not just
        // as a size that differs.
        QVERIFY2(!image.isNull(), qPrintable(path));
        QCOMPARE(image.size(), size);
    }

    // The tray icon forms its picture's path from the state; every state's picture is found.
    void trayPictureOfEveryState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("picture");
        QTest::newRow("connecting") << int(QarnProcess::Started) << "tray-connecting";
        QTest::newRow("connected") << int(QarnProcess::Connected) << "tray-connected";
        QTest::newRow("disconnecting") << int(QarnProcess::Disconnecting) << "tray-disconnecting";
        QTest::newRow("killswitch") << int(QarnProcess::Error) << "tray-killswitch";
        QTest::newRow("disconnected") << int(QarnProcess::Stopped) << "tray-disconnected";
    }
    void trayPictureOfEveryState()
    {
        QFETCH(int, state);
        QFETCH(QString, picture);
        Qarnet::TrayIcon tray;
        // Going through Connected first means that the picture of another state must come from the
        // second call, not from what a new object starts with. In the "connected" row the second
        // call repeats the state.
        tray.onQarnStateChanged(QarnProcess::Connected);
        tray.onQarnStateChanged(static_cast<QarnProcess::State>(state));
        QCOMPARE(tray.iconName(), picture);
        // The picture is checked twice: through the icon the tray holds, which must offer exactly
        // one size, and by opening the file under its full name with the "@2x" suffix.
        const QIcon icon = tray.systemTrayIcon()->icon();
        QCOMPARE(icon.availableSizes(), QList<QSize>{QSize(88, 88)});
        QCOMPARE(QImage(QStringLiteral(":/icons/osx/%1@2x.png").arg(picture)).size(), QSize(88, 88));
    }

    void templatesAndServerList()
    {
        for (const char* path : {":/cfg/osx.qarn", ":/cfg/osx-tcp.qarn", ":/cfg/wg.conf"})
            QVERIFY2(!readFile(QLatin1String(path)).isEmpty(), path);
        // Being present is not enough for the server list: it must also read as a catalogue and
        // give at least one country.
        QVERIFY(!countryCodes(readFile(QStringLiteral(":/cfg/servers.json"))).isEmpty());
        QVERIFY(readFile(QStringLiteral(":/qml/sjcl.js")).contains("var sjcl"));
    }

    // The catalogue forms every row's flag from its country code.
    void flagsOfTheServerLists_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("built-in") << ":/cfg/servers.json";
        // This list is a file in the source tree, not a resource, so QARN_SOURCE_DIR must be set
        // when the test runs. Without it the path starts at "/tools", nothing is read and the
        // check for codes fails.
        QTest::newRow("emulator") << qEnvironmentVariable("QARN_SOURCE_DIR") +
                                         "/tools/provider-emulator/data/catalogue.json";
    }
    void flagsOfTheServerLists()
    {
        QFETCH(QString, list);
        const QStringList codes = countryCodes(readFile(list));
        // An unreadable list gives no codes, and the loop below would then pass without having
        // checked a flag.
        QVERIFY2(!codes.isEmpty(), qPrintable(list));
        for (const QString& code : codes) {
            const QString flag = resourcePath(Qarnet::DataCenter::countryFlagSource(code));
            // A flag that is missing loads as a null image of size 0 x 0, so this comparison also
            // proves that the file exists.
            QCOMPARE(QImage(flag).size(), QSize(64, 64));
        }
    }

    // Flags of every ISO country plus Kosovo; the unknown "xx" is there, but empty.
    void flagSet()
    {
        QSet<QString> codes;
        for (QDirIterator it(QStringLiteral(":/resources/flags")); it.hasNext();) {
            it.next();
            // Two characters and ".png" make six, as in "se.png"; only then is the left(2) below
            // the country code.
            QVERIFY2(it.fileName().size() == 6 && it.fileName().endsWith(QLatin1String(".png")),
                     qPrintable(it.fileName()));
            codes.insert(it.fileName().left(2));
        }
        // Only these eight codes are looked up by name; the other files get just the check of
        // their names above.
        for (const char* code : {"se", "us", "de", "no", "gb", "xk", "aq", "zw"})
            QVERIFY2(codes.contains(QLatin1String(code)), code);
        for (const char* notACountry : {"eu", "un"})
            QVERIFY2(!codes.contains(QLatin1String(notACountry)), notACountry);
        const QImage unknown(QStringLiteral(":/resources/flags/xx.png"));
        // The size must be checked before the loops: a missing image has no rows, so they would
        // find nothing to object to.
        QCOMPARE(unknown.size(), QSize(64, 64));
        for (int y = 0; y < unknown.height(); ++y) {
            for (int x = 0; x < unknown.width(); ++x)
                QCOMPARE(qAlpha(unknown.pixel(x, y)), 0);
        }
    }

    void fontsByContent_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("style");
        QTest::newRow("regular") << ":/resources/fonts/Roboto-Regular.ttf"
                                 << "Roboto"
                                 << "Regular";
        QTest::newRow("medium") << ":/resources/fonts/Roboto-Medium.ttf"
                                << "Roboto"
                                << "Medium";
        QTest::newRow("icons") << ":/resources/fonts/Awesome-Solid.otf"
                               << "Font Awesome 5 Free"
                               << "Solid";
    }
    void fontsByContent()
    {
        QFETCH(QString, path);
        QFETCH(QString, family);
        QFETCH(QString, style);
        // The font is built from the file's bytes, not looked up by family, so a font installed on
        // the machine cannot answer in its place. The pixel size does not affect the names
        // compared here.
        const QRawFont font(readFile(path), 16);
        QVERIFY2(font.isValid(), qPrintable(path));
        QCOMPARE(font.familyName(), family);
        QCOMPARE(font.styleName(), style);
    }

    // The icon font has no ligatures, so the map must name code points the font draws.
    void iconMapPointsAtGlyphs()
    {
        // The types must be registered before the component below is created, or its import of
        // QARN 1.0 fails.
        Qarnet::registerQarnQmlTypes();
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // FontFactory is reached through QML, so a small object wraps the call in a function that
        // C++ can invoke. Its untyped parameter and result are why both are passed as QVariant.
        component.setData(
            "import QtQml\nimport QARN 1.0\nQtObject { function icon(n) { return FontFactory.icon(n) } }",
            QUrl(QStringLiteral("qrc:/probe/Icons.qml")));
        std::unique_ptr<QObject> probe(component.create());
        QVERIFY2(probe, qPrintable(component.errorString()));
        const QRawFont font(readFile(QStringLiteral(":/resources/fonts/Awesome-Solid.otf")), 16);
        const QRawFont text(readFile(QStringLiteral(":/resources/fonts/Roboto-Regular.ttf")), 16);
        for (const char* name :
             {"arrow-down", "arrow-up", "thumbs-up", "thumbs-down", "check", "times", "info"}) {
            QVariant glyph;
            QMetaObject::invokeMethod(probe.get(), "icon", Q_RETURN_ARG(QVariant, glyph),
                                      Q_ARG(QVariant, QString::fromLatin1(name)));
            const QString icon = glyph.toString();
            // One UTF-16 unit means that at(0) is the whole icon. A name handed back unchanged
            // would fail here: "check" has five characters.
            QCOMPARE(icon.size(), 1);
            QVERIFY2(font.supportsCharacter(icon.at(0)), name);
            // The text font must lack the character, so that an ordinary letter, which a text font
            // draws as well, does not pass for an icon.
            QVERIFY2(!text.supportsCharacter(icon.at(0)), name);
        }
    }

    // rcc's default would be zstd; the program's own entries are zlib or stored as they are.
    void entriesAreZlib()
    {
        // Counts the entries over all the roots, so that the test cannot pass on a program built
        // without its resources.
        int seen = 0;
        for (const char* top :
             {":/qml", ":/resources", ":/icons", ":/translations", ":/cfg", ":/qtquickcontrols2.conf"}) {
            QDirIterator it(QLatin1String(top), QDir::Files, QDirIterator::Subdirectories);
            QStringList paths;
            // The last root is a single file, for which the directory iterator yields nothing, so
            // it is added by itself.
            if (QFileInfo(QLatin1String(top)).isFile())
                paths << QLatin1String(top);
            while (it.hasNext())
                paths << it.next();
            for (const QString& path : paths) {
                const QResource entry(path);
                QVERIFY2(entry.compressionAlgorithm() != QResource::ZstdCompression, qPrintable(path));
                ++seen;
            }
        }
        QVERIFY(seen > 0);
    }
};

QTEST_MAIN(TestBundle)
#include "test_bundle.moc"
