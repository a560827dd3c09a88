// The diagnostics archive from a fixture of log folders, unpacked with unzip: the entries and
// their contents under the per-folder limits, the comment, the name and the private place.
#include "foundation/diagnostics/logs.h"
#include "foundation/diagnostics/ziparchive.h"
#include "support/logcapture.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using Qarnet::Logs;

namespace {

// A program that cannot start or does not end in 10 s gives a plain sentence instead, which then
// shows up in the caller's failed comparison.
QByteArray unzip(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("unzip"), arguments);
    if (!process.waitForFinished(10000))
        return "unzip did not end";
    return process.readAllStandardOutput();
}

} // namespace

class TestLogs : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void archiveHoldsWhatTheLimitsLetThrough();
    void archiveNameAndPlace();
    void missingInputsGiveNoArchive();
    void interfaceDump_data();
    void interfaceDump();
    void hungInterfaceToolIsEnded_data();
    void hungInterfaceToolIsEnded();

private:
    QString path(const QString& relative) const { return m_root->filePath(relative); }
    void write(const QString& relative, const QByteArray& content, int ageSeconds);
    void writeTool(const QString& relative, const QByteArray& script);
    // "fake": the test's script of that name; "real": the system's program; else a missing one.
    Logs::Places placesWithTools(const QString& ifconfig, const QString& ip) const;
    Logs::Places places() const;

    std::unique_ptr<QTemporaryDir> m_root;
};

// Runs before each test and data row; assigning the new folder deletes the one before it with its
// files.
void TestLogs::init()
{
    m_root = std::make_unique<QTemporaryDir>();
    QVERIFY(m_root->isValid());
    QVERIFY(QDir().mkpath(path("tmp")));
    // Qt takes its temporary path from TMPDIR on Unix, so the archives land in the test's own
    // tree, where the checks look for them.
    qputenv("TMPDIR", QFile::encodeName(path("tmp")));
}

void TestLogs::write(const QString& relative, const QByteArray& content, int ageSeconds)
{
    QVERIFY(QDir().mkpath(QFileInfo(path(relative)).path()));
    QFile file(path(relative));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(content), content.size());
    QVERIFY(file.flush()); // a later flush would stamp the file with the current time
    QVERIFY(file.setFileTime(QDateTime::currentDateTime().addSecs(-ageSeconds),
                             QFileDevice::FileModificationTime));
}

Logs::Places TestLogs::places() const
{
    // Filled by position, so the order of the fields in Logs::Places matters: 5000 is the tool
    // timeout in milliseconds. The paths are only named here; each test creates what it needs.
    return Logs::Places{path("client"),        path("daemon"), path("installer/InstallationLog.txt"),
                        path("fake-ifconfig"), 5000,           path("fake-ip")};
}

void TestLogs::archiveHoldsWhatTheLimitsLetThrough()
{
    // Client logs: twelve, of which the interface dump and the nine newest fit the ten places;
    // a sub-folder brings its own, one of them named like a file above it.
    for (int i = 1; i <= 12; ++i)
        write(QStringLiteral("client/a%1.log").arg(i, 2, 10, QLatin1Char('0')),
              "client " + QByteArray::number(i), 1000 - i * 10);
    // Entries carry no folder, so this file and client/a12.log give two entries of the same name.
    write("client/sub/a12.log", "sub a12", 50);
    write("client/sub/s1.log", "sub s1", 60);
    // Newer than the logs, yet not among the expected names, and it takes none of the ten places.
    write("client/.hidden", "hidden", 1);
    // Daemon logs: a link ends the folder's scan, so only the file newer than it is taken.
    write("daemon/d_new.log", "daemon new", 100);
    // Its age places the link between d_new (100) and d_old (300), because the time is read
    // through the link; the link's own time would be the present.
    write("linktarget", "target", 200);
    QVERIFY(QFile::link(path("linktarget"), path("daemon/link.log")));
    write("daemon/d_old.log", "daemon old", 300);
    // A folder below is scanned on its own, unaffected by the link above. The largest size is
    // still taken; one byte more is skipped, and though over.log is the newer it does not end the
    // scan.
    write("daemon/sizes/exact.log", QByteArray(Logs::kLargestFile, 'x'), 10);
    write("daemon/sizes/over.log", QByteArray(Logs::kLargestFile + 1, 'y'), 5);
    write("installer/InstallationLog.txt", "installed", 500);
    write("fake-ifconfig", "#!/bin/sh\necho fake-interface-dump\n", 0);
    QFile::setPermissions(path("fake-ifconfig"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    Logs logs(places(), nullptr);
    // Must come before collectLogs: it writes netif.txt into the client folder, where it is the
    // newest file and takes one of the places.
    logs.collectNetifInfo();
    QString archive;
    QVERIFY(logs.collectLogs(archive));

    const QString copy = path("copy.zip");
    QFile file(copy);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The archive comes back as Base64 text. With this option a bad character yields an empty
    // result, so unzip fails instead of reading half-decoded bytes.
    file.write(QByteArray::fromBase64(archive.toLatin1(), QByteArray::AbortOnBase64DecodingErrors));
    file.close();

    // -Z1 lists bare names, one per line; sorting both lists keeps the order of entries out of the
    // comparison.
    QStringList names = QString::fromUtf8(unzip({"-Z1", copy})).split('\n', Qt::SkipEmptyParts);
    names.sort();
    QStringList expected{"netif.txt", "exact.log", "d_new.log", "InstallationLog.txt", "a12.log", "s1.log"};
    // a01 is 990 s old and a12 880 s. With netif.txt in one of the ten places nine remain, which
    // drops a01 to a03.
    for (int i = 4; i <= 12; ++i)
        expected << QStringLiteral("a%1.log").arg(i, 2, 10, QLatin1Char('0'));
    expected.sort();
    QCOMPARE(names, expected);

    const struct
    {
        const char* name;
        QByteArray content;
    } contents[] = {{"netif.txt", "fake-interface-dump\n"},
                    {"d_new.log", "daemon new"},
                    {"InstallationLog.txt", "installed"},
                    {"s1.log", "sub s1"},
                    {"a04.log", "client 4"}};
    // a12.log is left out, as -p would print both entries of that name one after the other.
    for (const auto& entry : contents)
        QCOMPARE(unzip({"-p", copy, entry.name}), entry.content);
    QCOMPARE(unzip({"-p", copy, "exact.log"}).size(), qsizetype(Logs::kLargestFile));
    QVERIFY(unzip({"-z", copy}).contains(Logs::kArchiveComment));

    // The archive stays in the private folder, readable by its owner only.
    const QString folder = path("tmp") + QStringLiteral("/qarn-logs-%1").arg(::getuid());
    const auto made = QDir(folder).entryInfoList({"qarnlogs-*.zip"}, QDir::Files);
    QCOMPARE(made.size(), 1);
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(made.first().filePath()).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0600));
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));
}

void TestLogs::archiveNameAndPlace()
{
    Logs logs(places(), nullptr);
    const QString zipPath = logs.zipPath();
    const QRegularExpression shape(
        QStringLiteral("^%1/qarn-logs-%2/qarnlogs-\\d{4}-\\d\\d-\\d\\d--\\d\\d-\\d\\d-\\d\\d\\.zip$")
            .arg(QRegularExpression::escape(path("tmp")))
            .arg(::getuid()));
    QVERIFY2(shape.match(zipPath).hasMatch(), qPrintable(zipPath));

    // A folder of that name that others can enter is closed before use; a link is refused.
    const QString folder = QFileInfo(zipPath).path();
    // Succeeds because the first zipPath call has already made the folder; the next call has to
    // bring it back to 0700.
    QVERIFY(::chmod(QFile::encodeName(folder).constData(), 0777) == 0);
    QVERIFY(!logs.zipPath().isEmpty());
    struct stat status
    {
    };
    QCOMPARE(::stat(QFile::encodeName(folder).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, mode_t(0700));
    QVERIFY(QDir(folder).removeRecursively());
    QVERIFY(QDir().mkpath(path("client")));
    QVERIFY(QFile::link(path("client"), folder));
    const QString elsewhere = logs.zipPath();
    QVERIFY2(!elsewhere.isEmpty() && !elsewhere.startsWith(folder + QLatin1Char('/')), qPrintable(elsewhere));
    // lstat does not follow links, so a link here would fail the S_ISDIR check.
    QCOMPARE(::lstat(QFile::encodeName(QFileInfo(elsewhere).path()).constData(), &status), 0);
    QVERIFY(S_ISDIR(status.st_mode));
    QCOMPARE(status.st_mode & 0777, mode_t(0700));
}

void TestLogs::missingInputsGiveNoArchive()
{
    Logs logs(places(), nullptr);
    // A marker value: a failed collectLogs must leave its argument alone.
    QString archive = QStringLiteral("unchanged");
    QVERIFY(!logs.collectLogs(archive));
    QCOMPARE(archive, QStringLiteral("unchanged"));

    // The installer log alone, when it is all there is.
    write("installer/InstallationLog.txt", "installed", 5);
    // The same object finds the new file, so the folders are read at each call, not once at
    // construction.
    QVERIFY(logs.collectLogs(archive));
    QVERIFY(archive != QStringLiteral("unchanged"));
}

void TestLogs::writeTool(const QString& relative, const QByteArray& script)
{
    // The first line names the interpreter, so the file can be started directly once it has the
    // execute right.
    write(relative, "#!/bin/sh\n" + script + "\n", 0);
    QFile::setPermissions(path(relative), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

Logs::Places TestLogs::placesWithTools(const QString& ifconfig, const QString& ip) const
{
    Logs::Places result = places();
    // The missing folder is not created by any test, so that path names no program.
    const auto pick = [this](const QString& kind, const QString& fake, const QString& real) {
        return kind == QLatin1String("fake")   ? path(fake)
               : kind == QLatin1String("real") ? real
                                               : path("missing/" + fake);
    };
    result.interfaceTool = pick(ifconfig, "fake-ifconfig", Logs::defaultPlaces().interfaceTool);
    result.ipTool = pick(ip, "fake-ip", Logs::defaultPlaces().ipTool);
    return result;
}

// ifconfig where it exists; else ip's addresses, then its routes, in the same file.
void TestLogs::interfaceDump_data()
{
    QTest::addColumn<QString>("ifconfig");
    QTest::addColumn<QString>("ip");
    QTest::addColumn<QByteArray>("exact");    // the whole dump, when set
    QTest::addColumn<QByteArray>("contains"); // else a part of it; both empty: no dump

    // The fake prints its argument count, so 0 shows that ifconfig is run without arguments.
    QTest::newRow("ifconfig where it exists") << "fake"
                                              << "fake" << QByteArray("ifconfig 0\n") << QByteArray();
    // The fake ip prints its arguments: two lines show two runs, address show first, then route
    // show.
    QTest::newRow("ip where ifconfig is missing")
        << "missing"
        << "fake" << QByteArray("address show\nroute show\n") << QByteArray();
    QTest::newRow("neither") << "missing"
                             << "missing" << QByteArray() << QByteArray();
    // The output depends on the machine, so just the loopback address is looked for.
    QTest::newRow("the real ifconfig") << "real"
                                       << "missing" << QByteArray() << QByteArray("127.0.0.1");
    QTest::newRow("the real ip") << "missing"
                                 << "real" << QByteArray() << QByteArray("127.0.0.1");
}

void TestLogs::interfaceDump()
{
    QFETCH(QString, ifconfig);
    QFETCH(QString, ip);
    QFETCH(QByteArray, exact);
    QFETCH(QByteArray, contains);
    QVERIFY(QDir().mkpath(path("client")));
    writeTool("fake-ifconfig", "echo ifconfig $#");
    writeTool("fake-ip", "echo \"$*\"");
    LogCapture log;
    Logs(placesWithTools(ifconfig, ip), nullptr).collectNetifInfo();

    QFile dump(path("client/netif.txt"));
    // Both empty marks the row without a tool: no file may be left, and the failure is logged.
    if (exact.isEmpty() && contains.isEmpty()) {
        QVERIFY(!dump.exists());
        QVERIFY(log.contains("Cannot collect information about Network Interfaces"));
        return;
    }
    QVERIFY(dump.open(QIODevice::ReadOnly));
    const QByteArray content = dump.readAll();
    if (!exact.isEmpty())
        QCOMPARE(content, exact);
    else
        QVERIFY2(content.contains(contains), content.constData());
    QVERIFY(!log.contains("Cannot collect"));
}

void TestLogs::hungInterfaceToolIsEnded_data()
{
    QTest::addColumn<QString>("ifconfig");
    QTest::addColumn<QString>("ip");
    QTest::newRow("ifconfig") << "fake"
                              << "missing";
    QTest::newRow("ip") << "missing"
                        << "fake";
}

void TestLogs::hungInterfaceToolIsEnded()
{
    QFETCH(QString, ifconfig);
    QFETCH(QString, ip);
    QVERIFY(QDir().mkpath(path("client")));
    // exec puts sleep in the shell's place, so ending the tool ends sleep itself and no child is
    // left holding its output open.
    writeTool("fake-ifconfig", "exec sleep 60");
    writeTool("fake-ip", "exec sleep 60");
    Logs::Places hung = placesWithTools(ifconfig, ip);
    hung.interfaceToolTimeoutMs = 300;
    LogCapture log;
    QElapsedTimer clock;
    clock.start();
    Logs(hung, nullptr).collectNetifInfo();
    // Below the 60 s of the sleep, so this passes only if the tool was cut off, with ample room
    // above the 300 ms.
    QVERIFY2(clock.elapsed() < 10000, "the interface tool held the caller");
    QVERIFY(log.contains("Cannot collect information about Network Interfaces"));
}

QTEST_GUILESS_MAIN(TestLogs)
#include "test_logs.moc"
