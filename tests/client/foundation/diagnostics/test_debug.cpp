// The client log: record format, file names, retention, the reopen after a failed write and
// warnings raised while the log lock is held.
#include "foundation/diagnostics/debug.h"
#include "foundation/utils.h"
#include "support/filesizelimit.h"
#include "support/tempxdghome.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

#include <utime.h>

using Qarnet::Debug;

namespace {

// Matches a stamp such as 2020-01-01--00-00-07, the part that the client and OpenVPN logs of one
// run share.
const QString kStamp = QStringLiteral(R"(\d{4}-\d\d-\d\d--\d\d-\d\d-\d\d)");
const QString kTime = QStringLiteral(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3}\])");

// A file that cannot be opened gives an empty list. Blank lines are dropped, and a record with a
// newline in it counts as two lines.
QStringList readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

QString logsDir()
{
    return Qarnet::Utils::GetAppDataLocation() + "/logs";
}

QStringList filesWithSuffix(const QString& suffix)
{
    QStringList names;
    // completeSuffix is everything after the first dot: 2020-01-01--00-00-07.client.log gives
    // client.log, while a further .bak gives client.log.bak and is left out. The comparison is
    // case-sensitive.
    for (const QFileInfo& info : QDir(logsDir()).entryInfoList(QDir::Files, QDir::Name))
        if (info.completeSuffix() == suffix)
            names << info.fileName();
    return names;
}

void touch(const QString& path, qint64 ageSeconds)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    const time_t when = time(nullptr) - ageSeconds;
    utimbuf times{when, when};
    QCOMPARE(utime(QFile::encodeName(path).constData(), &times), 0);
}

// Waits (bounded) until the wall clock enters a new second, so the next init takes a new stamp.
void waitForNextSecond()
{
    // Up to 150 sleeps of 10 ms are 1.5 s, more than the second that can be left.
    const qint64 second = QDateTime::currentSecsSinceEpoch();
    for (int i = 0; i < 150 && QDateTime::currentSecsSinceEpoch() == second; ++i)
        QThread::msleep(10);
}

QStringList g_captured;
// A message handler is a plain function without a context pointer, so the texts go to a global;
// tests clear it before use.
void captureHandler(QtMsgType, const QMessageLogContext&, const QString& text)
{
    g_captured << text;
}

} // namespace

class TestDebug : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QCoreApplication::setOrganizationName("QARN Tessvik AB");
        QCoreApplication::setApplicationName("QARN Client");
    }

    // Qt Test calls this after each test and data row, failed ones too, so neither the log's
    // handler nor captureHandler outlives its test.
    void cleanup()
    {
        // Each test sets logging up afresh in its own folder; hand messages back to stderr.
        qInstallMessageHandler(nullptr);
    }

    void recordsAndFileNames()
    {
        TempXdgHome home;
        QVERIFY(Debug::init());

        const QString clientLog = Debug::getPathToClientLog();
        const QString qarnLog = Debug::getPathToQarnLog();
        QVERIFY(QRegularExpression("^" + QRegularExpression::escape(logsDir()) + "/" + kStamp +
                                   "\\.client\\.log$")
                    .match(clientLog)
                    .hasMatch());
        // Both files of one run share the stamp; the OpenVPN log exists before the daemon needs it.
        QCOMPARE(QFileInfo(qarnLog).fileName().section('.', 0, 0),
                 QFileInfo(clientLog).fileName().section('.', 0, 0));
        QVERIFY(qarnLog.endsWith(".qarn.log"));
        QVERIFY(QFileInfo(qarnLog).isFile());
        QCOMPARE(Debug::getPathToLogsDir(), logsDir());

        qDebug() << "{OpenVpnManager} Listening server started";
        // One record over two lines: the second line carries no time, which is why its pattern
        // below starts with ^. The umlauts check the encoding.
        qWarning("Grüße über zwei\nZeilen");
        // This text and the next are dropped by the log and have no pattern below. The third has
        // the same phrase, but not at its start, and is kept.
        qDebug("Tried to flush backingstore failed");
        qDebug("QObject::startTimer: Timers cannot have negative intervals");
        qDebug("Something: Tried to flush backingstore later in the text");
        // Gives seven records: three rules of 64 dashes, the text, three rules again.
        Debug::richLogMessage("CONNECTION PROCESS COMPLETED");

        const QStringList lines = readLines(clientLog);
        const QString rule = QString(64, '-');
        QStringList expected = {
            R"( \[debug\] - \[\{OpenVpnManager\} Listening server started\]$)",
            R"( \[warning\] - \[Grüße über zwei$)",
            R"(^Zeilen\]$)",
            R"( \[debug\] - \[Something: Tried to flush backingstore later in the text\]$)",
        };
        for (int i = 0; i < 3; ++i)
            expected << " \\[debug\\] - \\[" + rule + "\\]$";
        expected << R"( \[debug\] - \[CONNECTION PROCESS COMPLETED\]$)";
        for (int i = 0; i < 3; ++i)
            expected << " \\[debug\\] - \\[" + rule + "\\]$";
        // 4 lines from the plain messages and 7 from the rich one make 11. Compared first, as the
        // loop indexes expected by the lines read.
        QCOMPARE(lines.size(), expected.size());
        for (int i = 0; i < lines.size(); ++i) {
            const QString pattern = expected[i].startsWith('^') ? expected[i] : "^" + kTime + expected[i];
            QVERIFY2(QRegularExpression(pattern).match(lines[i]).hasMatch(), qPrintable(lines[i]));
        }
    }

    void retentionKeepsThirtyNewestOfEachKind()
    {
        TempXdgHome home;
        QVERIFY(QDir().mkpath(logsDir()));
        // Oldest first: client log number 0 is the one to go.
        for (int i = 0; i < 31; ++i)
            touch(QString("%1/2020-01-01--00-00-%2.client.log").arg(logsDir()).arg(i, 2, 10, QChar('0')),
                  1000 - i);
        // 29 older ones plus this run's own make 30, so no OpenVPN log may go.
        for (int i = 0; i < 29; ++i)
            touch(QString("%1/2020-01-01--00-00-%2.qarn.log").arg(logsDir()).arg(i, 2, 10, QChar('0')),
                  2000 - i);
        // These three differ by name, by an extra suffix and by a capital letter. They are older
        // than the logs, so a pruning by age alone would take them first.
        touch(logsDir() + "/netif.txt", 5000);
        touch(logsDir() + "/2019-01-01--00-00-00.client.log.bak", 6000);
        touch(logsDir() + "/2019-01-01--00-00-00.Client.log", 6000);

        QVERIFY(Debug::init());

        const QStringList clientLogs = filesWithSuffix("client.log");
        QCOMPARE(clientLogs.size(), 31); // 30 kept and the new one of this run
        QVERIFY(!clientLogs.contains("2020-01-01--00-00-00.client.log"));
        QVERIFY(clientLogs.contains("2020-01-01--00-00-01.client.log"));
        QCOMPARE(filesWithSuffix("qarn.log").size(), 30);
        for (const char* other :
             {"netif.txt", "2019-01-01--00-00-00.client.log.bak", "2019-01-01--00-00-00.Client.log"})
            QVERIFY2(QFileInfo::exists(logsDir() + "/" + other), other);
    }

    void initTwiceInOneSecondAppends()
    {
        // Both calls must share the stamp; a busy machine may let a second pass between them,
        // so a few tries are allowed, each starting early in a second.
        for (int attempt = 0; attempt < 5; ++attempt) {
            // A fresh home for each try, so lines of an earlier one are not counted.
            TempXdgHome home;
            // Starts within the first 300 ms of a second, which leaves about 700 ms for both
            // calls.
            for (int i = 0; i < 150 && QDateTime::currentDateTime().time().msec() > 300; ++i)
                QThread::msleep(10);
            QVERIFY(Debug::init());
            qDebug("first");
            const QString first = Debug::getPathToClientLog();
            QVERIFY(Debug::init());
            qDebug("second");
            if (Debug::getPathToClientLog() != first)
                continue;
            const QStringList lines = readLines(first);
            // Two lines show that the second set-up appended; had it emptied the file, only the
            // second would be there.
            QCOMPARE(lines.size(), 2);
            QVERIFY(lines[0].endsWith("[first]"));
            QVERIFY(lines[1].endsWith("[second]"));
            return;
        }
        QFAIL("no two set-ups within one second");
    }

    void failedWriteStartsNewFile()
    {
        TempXdgHome home;
        QVERIFY(Debug::init());
        qDebug("before the failure");
        const QString firstLog = Debug::getPathToClientLog();
        const QString firstQarnLog = Debug::getPathToQarnLog();
        // File names count in whole seconds; within the same second the new log would get the
        // first one's name and the comparison below would fail.
        waitForNextSecond();

        // A file-size limit makes the long write fail; the new file starts below it.
        {
            FileSizeLimit limit(4096);
            QVERIFY(limit.isSet());
            // Twice the limit, so this record cannot fit in any file; the short ones after it fit
            // in the new file.
            qDebug().noquote() << QString(8192, 'x');
            qDebug("after the failure");
            qDebug("and once more");
        }

        const QString secondLog = Debug::getPathToClientLog();
        QVERIFY(secondLog != firstLog);
        QVERIFY(Debug::getPathToQarnLog() != firstQarnLog);
        QVERIFY(QFileInfo(Debug::getPathToQarnLog()).isFile());
        const QStringList lines = readLines(secondLog);
        // The reload notice and the two short messages; the long one is not repeated in the new
        // file.
        QCOMPARE(lines.size(), 3);
        QVERIFY2(QRegularExpression("^" + kTime + R"( \[warning\] - \[--- Reloading log file ---\]$)")
                     .match(lines[0])
                     .hasMatch(),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith("[after the failure]"));
        QVERIFY(lines[2].endsWith("[and once more]"));
        // Just the first line is checked, since the failed write may have left part of its text
        // behind it.
        QVERIFY(readLines(firstLog).first().endsWith("[before the failure]"));
    }

    // init runs with its lock held and the handler already installed: its own warnings must
    // still reach the log, in order, and not block.
    void warningsOfInitWithHandlerInstalled()
    {
        TempXdgHome home;
        // This first set-up installs the handler and succeeds; the second one below is the one
        // that warns.
        QVERIFY(Debug::init());
        // Folders in place of this and the next seconds' OpenVPN logs make their creation fail.
        const QDateTime now = QDateTime::currentDateTime();
        // Covers the four seconds after now. The second set-up normally falls in the first of
        // them, and the rest allow for delay.
        for (int s = 1; s < 5; ++s)
            QVERIFY(QDir().mkpath(logsDir() + "/" + now.addSecs(s).toString(Debug::dateTimeFormatString()) +
                                  ".qarn.log"));
        waitForNextSecond();
        QVERIFY(Debug::init());

        const QStringList lines = readLines(Debug::getPathToClientLog());
        QCOMPARE(lines.size(), 2);
        QVERIFY2(lines[0].contains("[warning] - [Debug: openvpn log file was not opened \"" +
                                   Debug::getPathToQarnLog() + "\" , error"),
                 qPrintable(lines[0]));
        QVERIFY(lines[1].endsWith("[warning] - [Debug: permissions for qarn.log were not fixed]"));
    }

    // A "logs" that is no folder: a plain file cannot be entered, a dangling link not made.
    void missingFolders_data()
    {
        QTest::addColumn<bool>("danglingLink");
        QTest::addColumn<QString>("warning");
        QTest::newRow("plain file") << false << "Debug: init: cd command error:";
        QTest::newRow("dangling link")
            << true << "Debug: init: log directory doesn't exist or mkdir command error:";
    }
    void missingFolders()
    {
        QFETCH(bool, danglingLink);
        QFETCH(QString, warning);
        TempXdgHome home;
        const QString appData = Qarnet::Utils::GetAppDataLocation();
        QVERIFY(QDir().mkpath(appData));
        if (danglingLink) {
            // The name is taken but leads nowhere, so the folder seems absent and making it fails;
            // the plain file exists and fails on entering.
            QVERIFY(QFile::link(home.path() + "/nowhere", logsDir()));
        } else {
            QFile plain(logsDir());
            QVERIFY(plain.open(QIODevice::WriteOnly));
            plain.close();
        }

        g_captured.clear();
        qInstallMessageHandler(captureHandler);
        QVERIFY(!Debug::init());
        // QDebug puts strings in quotes with a space between items, hence the quoted folder and
        // name.
        QCOMPARE(g_captured, QStringList{warning + " \"" + appData + "\" \"logs\""});

        g_captured.clear();
        QCOMPARE(Debug::getPathToLogsDir(), QString());
        QCOMPARE(Debug::getPathToQarnLog(), QString());
        // One warning for each getter, in the order of the calls; the texts differ by the colon
        // after error.
        QCOMPARE(g_captured,
                 (QStringList{
                     "Debug: log directory doesn't exist or cd command error \"" + appData + "\"",
                     "Debug: log directory doesn't exist or cd command error: \"" + appData + "\"",
                 }));
        QVERIFY(!QFileInfo(logsDir()).isDir());
    }
};

QTEST_GUILESS_MAIN(TestDebug)
#include "test_debug.moc"
