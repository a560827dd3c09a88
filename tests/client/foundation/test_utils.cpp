// Boolean wording, address tests and expansion, the application-data folder and temporary copies.
#include "foundation/desktop/linux/loginitemslinux.h"
#include "foundation/diagnostics/linux/machineid.h"
#include "foundation/utils.h"
#include "support/tempxdghome.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QtTest>

#include <memory>

using namespace Qarnet::Utils;

// Checks the small helpers in Qarnet::Utils, and with them the Linux autostart quoting and the
// machine id, by calling each with fixed input and comparing the exact result. A slot whose name
// ends in _data fills a table, and Qt Test then runs the slot of the same name once per row, where
// QFETCH reads the columns by name and type. The class has no fields, so the slots do not depend
// on each other's order. Most input is literal, but the temporary copies use the real temp folder
// and the last slot reads the host's machine id.
class TestUtils : public QObject
{
    Q_OBJECT

private slots:
    void boolWording_data()
    {
        // A column type must be known to Qt's meta-type system, so the wording travels as an int
        // and is cast back to B2SWORDING before the call.
        QTest::addColumn<int>("wording");
        QTest::addColumn<QString>("whenFalse");
        QTest::addColumn<QString>("whenTrue");
        QTest::newRow("FALSE_TRUE") << int(FALSE_TRUE) << "false"
                                    << "true";
        QTest::newRow("DISABLED_ENABLED") << int(DISABLED_ENABLED) << "disabled"
                                          << "enabled";
        QTest::newRow("INACTIVATED_ACTIVATED") << int(INACTIVATED_ACTIVATED) << "inactivated"
                                               << "activated";
        QTest::newRow("FAILED_SUCCESSFUL") << int(FAILED_SUCCESSFUL) << "failed"
                                           << "successful";
        QTest::newRow("CLOSED_OPEN") << int(CLOSED_OPEN) << "closed"
                                     << "open";
        QTest::newRow("OFFLINE_ONLINE") << int(OFFLINE_ONLINE) << "offline"
                                        << "online";
    }
    void boolWording()
    {
        QFETCH(int, wording);
        QFETCH(QString, whenFalse);
        QFETCH(QString, whenTrue);
        QCOMPARE(BoolToString(false, B2SWORDING(wording)), whenFalse);
        QCOMPARE(BoolToString(true, B2SWORDING(wording)), whenTrue);
        // A call without a wording must give the FALSE_TRUE words.
        QCOMPARE(BoolToString(true), QStringLiteral("true"));
    }

    void addressFamily_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("v4");
        QTest::addColumn<bool>("v6");
        QTest::newRow("ipv4") << "10.0.0.1" << true << false;
        QTest::newRow("ipv6") << "2001:db8::1" << false << true;
        // The notation decides the family: this text counts as IPv6 only, although its last 32
        // bits hold 10.0.0.1.
        QTest::newRow("mapped ipv6 text") << "::ffff:10.0.0.1" << false << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("host name") << "qarn.test" << false << false;
        QTest::newRow("out of range") << "10.0.0.256" << false << false;
    }
    void addressFamily()
    {
        QFETCH(QString, text);
        QFETCH(bool, v4);
        QFETCH(bool, v6);
        QCOMPARE(isIPv4(text), v4);
        QCOMPARE(isIPv6(text), v6);
        // The QHostAddress overloads must agree with the text ones. Text that does not parse gives
        // a null QHostAddress, which belongs to neither family.
        QCOMPARE(isIPv4(QHostAddress(text)), v4);
        QCOMPARE(isIPv6(QHostAddress(text)), v6);
    }

    void expandIPv6_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expanded");
        QTest::newRow("doc") << "2001:db8::1"
                             << "2001:0db8:0000:0000:0000:0000:0000:0001";
        QTest::newRow("loopback") << "::1"
                                  << "0000:0000:0000:0000:0000:0000:0000:0001";
        // Three groups are written, so "::" stands for five zero groups, and each group is padded
        // to four digits.
        QTest::newRow("link-local") << "fe80::1:2"
                                    << "fe80:0000:0000:0000:0000:0000:0001:0002";
        QTest::newRow("upper case in") << "FE80::ABCD"
                                       << "fe80:0000:0000:0000:0000:0000:0000:abcd";
        // An IPv4 address comes out in its mapped form: the bytes 10, 0, 0, 1 are 0a 00 00 01 in
        // hex, which makes the groups 0a00 and 0001 after ffff.
        QTest::newRow("ipv4 mapped") << "10.0.0.1"
                                     << "0000:0000:0000:0000:0000:ffff:0a00:0001";
        // Bad input gives the all-zero address, not an empty string, so a caller cannot detect it
        // by testing for empty.
        QTest::newRow("junk") << "not an address"
                              << "0000:0000:0000:0000:0000:0000:0000:0000";
    }
    void expandIPv6()
    {
        QFETCH(QString, address);
        QFETCH(QString, expanded);
        QCOMPARE(ExpandIPv6Address(address), expanded);
    }

    void appDataLocationIsPrivateAndNotCreated()
    {
        TempXdgHome home;
        const QString location = GetAppDataLocation();
        // The added slash demands a place below the data home; a sibling folder that merely shares
        // the prefix would not pass.
        QVERIFY2(location.startsWith(home.dataHome() + "/"), qPrintable(location));
        // Asking for the location must have no side effect on the disk.
        QVERIFY(!QFileInfo::exists(location));
    }

    void tempFileCopiesResource()
    {
        QFile resource(":/cfg/template.conf");
        QVERIFY(resource.open(QIODevice::ReadOnly));
        const QByteArray expected = resource.readAll();

        // Declared outside the block because the name is still needed once the copy is gone.
        QString path;
        {
            // The caller owns the returned object. Deleting it also removes the file, which the
            // check after the block relies on.
            std::unique_ptr<QTemporaryFile> copy(createTempFile(":/cfg/template.conf"));
            QVERIFY(copy);
            path = copy->fileName();
            QVERIFY(copy->isOpen());
            // readAll starts at the current position, so a copy left at its end after writing
            // would read as empty.
            QCOMPARE(copy->pos(), 0);
            QCOMPARE(copy->readAll(), expected);
            QVERIFY(path.startsWith(QDir::tempPath() + "/"));
            // Qt keeps one hex digit each for owner, user, group and other. The mask 0x0777 drops
            // the owner digit, and the rest must be 0x0600: read and write for the user, nothing
            // for group or other.
            QCOMPARE(QFileInfo(path).permissions() & 0x0777, QFileDevice::ReadUser | QFileDevice::WriteUser);
            // Names are unique: a second copy never shares the first one's file.
            std::unique_ptr<QTemporaryFile> second(createTempFile(":/cfg/template.conf"));
            QVERIFY(second);
            QVERIFY(second->fileName() != path);
        }
        QVERIFY(!QFileInfo::exists(path));
    }

    void tempFileFailures()
    {
        // The expected warning has to be announced before the call that logs it, and the test
        // fails if it never comes.
        QTest::ignoreMessage(QtWarningMsg, "Utils: Can't read temporary file: \":/cfg/missing.conf\"");
        QVERIFY(!createTempFile(":/cfg/missing.conf"));

        // An ordinary file on disk, which exists and is open, is refused as a source too, with a
        // different warning.
        QTemporaryFile plain;
        QVERIFY(plain.open());
        const QByteArray path = plain.fileName().toUtf8();
        QTest::ignoreMessage(QtWarningMsg, qPrintable("Utils: Temporary file wasn't created. Source: \"" +
                                                      plain.fileName() + "\""));
        QVERIFY(!createTempFile(path.constData()));
    }

    // The autostart entry's Exec value must start exactly this program, whatever its path holds.
    void autostartExecQuoting_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << "/opt/QARN/Qarn"
                               << "\"/opt/QARN/Qarn\"";
        // The quotes keep a path with a blank together as one argument; the plain row shows that
        // they are added in any case.
        QTest::newRow("blank") << "/home/a b/Qarn"
                               << "\"/home/a b/Qarn\"";
        // Without the C++ escapes, each of the quote, the dollar and the backtick gets two
        // backslashes in front: one escapes it inside the quotes, and the desktop file's string
        // escaping doubles that one.
        QTest::newRow("quote and dollar") << "/x/\"$HOME`/Qarn"
                                          << "\"/x/\\\\\"\\\\$HOME\\\\`/Qarn\"";
        // Both layers double a backslash, so one in the path becomes two and then four in the
        // value.
        QTest::newRow("backslash") << "/x\\y/Qarn"
                                   << "\"/x\\\\\\\\y/Qarn\"";
        // A single percent sign starts a field code in an Exec value, so a literal one is written
        // twice.
        QTest::newRow("percent") << "/x/100%/Qarn"
                                 << "\"/x/100%%/Qarn\"";
    }
    void autostartExecQuoting()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        QCOMPARE(Qarnet::Utils::LoginItemsLinux::execValue(program), exec);
    }

    void machineIdIsAnApplicationSpecificHash()
    {
        const QByteArray raw = "0123456789abcdef0123456789abcdef\n";
        const QString id = Qarnet::Utils::MachineId::fromMachineIdText(raw);
        // The shape is that of a version 4 UUID in upper case: the third group starts with 4 and
        // the fourth with 8, 9, A or B.
        QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(id)
                    .hasMatch());
        // The raw id must not show through: its first 16 digits may not appear even with the
        // hyphens taken out. The copy is needed because remove changes the string it is called on.
        QVERIFY(!QString(id).remove('-').contains("0123456789ABCDEF", Qt::CaseInsensitive));
        QCOMPARE(Qarnet::Utils::MachineId::fromMachineIdText(raw),
                 Qarnet::Utils::MachineId::fromMachineIdText(raw.trimmed()));
        QVERIFY(Qarnet::Utils::MachineId::fromMachineIdText("1123456789abcdef0123456789abcdef") !=
                Qarnet::Utils::MachineId::fromMachineIdText(raw));
        // Text that is no machine id gives an empty string instead of a hash of the bad text.
        QCOMPARE(Qarnet::Utils::MachineId::fromMachineIdText("not-a-machine-id"), QString());
        QCOMPARE(Qarnet::Utils::MachineId::fromMachineIdText(""), QString());

        // This part depends on the host and is passed over where the file cannot be opened.
        QFile file("/etc/machine-id");
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray machine = file.readAll().trimmed();
            const QString real = Qarnet::Utils::MachineId::applicationSpecificId();
            QCOMPARE(real, Qarnet::Utils::MachineId::fromMachineIdText(machine));
            QVERIFY(!QString(real).remove('-').contains(QString::fromLatin1(machine), Qt::CaseInsensitive));
        }
    }
};

QTEST_GUILESS_MAIN(TestUtils)
#include "test_utils.moc"
