// What the program reports about itself: the processor from cpuinfo, the library versions it runs
// with, the QML's application object and the start-up report's lines.
#include "app/extversion.h"
#include "app/scriptapp.h"
#include "app/versionreport.h"
#include "foundation/diagnostics/debug.h"
#include "qarn/buildconfig.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"

#include <QDesktopServices>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>
#include <QUrl>

using Qarnet::ScriptApp;
using Qarnet::VersionReport;
using Qarnet::Utils::ExtVersion;

// Compares what the program says about itself with independent sources: sample cpuinfo texts, the
// running Qt, the bundled openvpn binary and the build's constants. The processor rules are tried
// on plain strings first and then through a file. UrlRecorder takes the place of the desktop's
// handler for file addresses, so scriptApp() can see which folder would be opened without opening
// one.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class TestVersionInfo : public QObject
{
    Q_OBJECT

private slots:
    void processorFromCpuinfo_data();
    void processorFromCpuinfo();
    void processorInfoReadsTheFile();
    void librariesAreTheOnesInUse();
    void scriptApp();
    void reportLines();
};

void TestVersionInfo::processorFromCpuinfo_data()
{
    QTest::addColumn<QString>("cpuinfo");
    QTest::addColumn<QString>("processor");
    // The first model name wins over the second processor's, and the run of spaces before Gold
    // shrinks to one.
    QTest::newRow("x86, first processor")
        << "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
           "model name\t: Intel(R) Xeon(R)   Gold 6148 CPU @ 2.40GHz\n\nprocessor\t: 1\n"
           "model name\t: Other CPU\n"
        << "Intel(R) Xeon(R) Gold 6148 CPU @ 2.40GHz";
    // The carriage return at the line's end and the extra space after the colon must not reach the
    // result.
    QTest::newRow("carriage returns") << "model\t: 1\r\nmodel name\t:  AMD EPYC 7B13\r\n"
                                      << "AMD EPYC 7B13";
    // A line with a second colon is dropped whole instead of being cut at the first, and the
    // search goes on to the next model name.
    QTest::newRow("a value holding a colon is skipped") << "model name\t: Odd: CPU\nmodel name\t: Plain CPU\n"
                                                        << "Plain CPU";
    QTest::newRow("no model name (arm)") << "processor\t: 0\nBogoMIPS\t: 48.00\nCPU part\t: 0xd0c\n"
                                         << "";
    QTest::newRow("empty value") << "model name\t:\n"
                                 << "";
    // The key has to match in full, so model names isn't taken for model name.
    QTest::newRow("another key that begins alike") << "model names\t: X\n"
                                                   << "";
    QTest::newRow("empty file") << ""
                                << "";
}

void TestVersionInfo::processorFromCpuinfo()
{
    QFETCH(QString, cpuinfo);
    QFETCH(QString, processor);
    QCOMPARE(VersionReport::processorFromCpuinfo(cpuinfo), processor);
}

void TestVersionInfo::processorInfoReadsTheFile()
{
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write("processor\t: 0\nmodel name\t: Fixture CPU 9000\n");
    // Writes the buffered text to disk for the reader, which opens the file by name. The file
    // itself stays until the object is destroyed.
    file.close();
    QCOMPARE(VersionReport::processorInfo(file.fileName()), QStringLiteral("Fixture CPU 9000"));
    // A file that can't be opened gives an empty processor, not an error.
    QCOMPARE(VersionReport::processorInfo(file.fileName() + QStringLiteral(".absent")), QString());
}

void TestVersionInfo::librariesAreTheOnesInUse()
{
    const QString info = ExtVersion::info();
    const QStringList parts = info.split(QStringLiteral(", "));
    // Qt, OpenSSL and openvpn in that order, separated by a comma and a space.
    QCOMPARE(parts.size(), 3);
    // qVersion() is the version of the Qt library loaded at run time, which can differ from the
    // one compiled against.
    QCOMPARE(parts.at(0), QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    // Allows a suffix directly after the number, but nothing after a space.
    QVERIFY2(
        QRegularExpression(QStringLiteral("^OpenSSL \\d+\\.\\d+\\.\\d+\\S*$")).match(parts.at(1)).hasMatch(),
        qPrintable(parts.at(1)));

    // The openvpn of the bundle says the same version.
    QProcess openvpn;
    openvpn.start(qEnvironmentVariable("QARN_BUNDLE_DIR") + QStringLiteral("/openvpn"), {"--version"});
    QVERIFY(openvpn.waitForFinished(10000));
    const QString firstLine =
        QString::fromUtf8(openvpn.readAllStandardOutput()).section(QLatin1Char('\n'), 0, 0);
    // The first two words of openvpn's own first line, its name and number, have to equal the
    // third part.
    QCOMPARE(parts.at(2), firstLine.section(QLatin1Char(' '), 0, 1));
    QCOMPARE(ExtVersion::versionInfo("Name", "1.2"), QStringLiteral("Name 1.2"));
}

void TestVersionInfo::scriptApp()
{
    ScriptApp application;
    // Read by property name, the way QML reaches it.
    QCOMPARE(application.property("version").toString(), QStringLiteral(QARN_RELEASE));
    const QVariantMap platform = application.property("platform").toMap();
    // The map returns its keys sorted, so the expected list is alphabetical.
    QCOMPARE(platform.keys(), QStringList({"architecture", "platform", "version"}));
    QCOMPARE(platform.value("architecture").toString(), QSysInfo::currentCpuArchitecture());

    QCoreApplication::setOrganizationName(QStringLiteral("QARN Tessvik AB"));
    QCoreApplication::setApplicationName(QStringLiteral("QARN Client"));
    TempXdgHome home;
    // Comes after the names and the temporary home are in place, and before the logs path is asked
    // for.
    QVERIFY(Qarnet::Debug::init());
    const QString logs = Qarnet::Debug::getPathToLogsDir();
    QVERIFY(!logs.isEmpty());
    UrlRecorder recorder;
    // The slot is given as text, so renaming open() would still compile and the handler would no
    // longer be found.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &recorder, "open");
    LogCapture log;
    // Also fails if the method can't be called by name. Within one thread the call is direct, so
    // the address is already recorded when it returns.
    QVERIFY(QMetaObject::invokeMethod(&application, "openLogsFolder"));
    // The handler refers to a local object, so it is removed while that object still exists.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    QCOMPARE(recorder.urls, QList<QUrl>{QUrl::fromLocalFile(logs)});
    QVERIFY(log.contains(QStringLiteral("ScriptApp: Open logs folder with path:")));
}

void TestVersionInfo::reportLines()
{
    const QVariantMap platform{{"platform", "debian"}, {"version", "12"}, {"architecture", "x86_64"}};
    // The quotes inside the processor name show that the report escapes them, as the last expected
    // line has it.
    const QStringList lines = VersionReport::lines(QStringLiteral(QARN_RELEASE),
                                                   "/home/u/.config/QARN/QARN.conf", platform, "A \"CPU\"");
    const QStringList expected{
        QStringLiteral("{Application} Version: \"%1\"").arg(QStringLiteral(QARN_RELEASE)),
        QStringLiteral("{Application} Branch: \"%1\"").arg(QStringLiteral(QARN_GIT_BRANCH)),
        QStringLiteral("{Application} Revision: \"%1\"").arg(QStringLiteral(QARN_GIT_REVISION)),
        QStringLiteral("{Application} Settings local storage: \"/home/u/.config/QARN/QARN.conf\""),
        QStringLiteral("{Application} Running on debian 12 (x86_64)"),
        QStringLiteral("{Application} Compiled with ") + ExtVersion::info(),
        QStringLiteral("{Application} Current locale: ") + QLocale::system().name(),
        QStringLiteral("{Application} Processor used is \"A \\\"CPU\\\"\""),
    };
    // Compares the full list, so a missing, added or moved line fails. Version, branch, revision,
    // path and processor are quoted; the other lines are plain.
    QCOMPARE(lines, expected);
}

// Creates a GUI application, which QDesktopServices needs.
QTEST_MAIN(TestVersionInfo)
#include "test_versioninfo.moc"
