// The OpenVPN configuration writer: every variant it writes, checked on its text and by the
// daemon's own check of what root's openvpn may read; the refusals; the monitor words of real
// openvpn lines.
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/settings.h"
#include "qarn-daemon/commands/tunnelconfigcheck.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"
#include "vpn/openvpnprovider.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Qarnet::Debug;
using Qarnet::Qarn::OpenVpnProvider;
using Qarnet::Qarn::PortList;
using Qarnet::Qarn::Settings;

// Lets a QVariant hold this enum, which is how Qt Test stores the encryption column of
// writesVariants_data() and how QFETCH reads it back. The macro has to stay outside any namespace.
Q_DECLARE_METATYPE(Settings::Encryption)

namespace {

const QString kServer = QStringLiteral("172.30.0.1");

// Gives an empty string when the file cannot be opened. A missing configuration therefore shows up
// in writesVariants() at the check of the leading lines, not at the search for the password, which
// an empty text would pass.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Takes the text itself, not a path. The problem string is filled by the daemon's check and serves
// the caller as the failure message.
bool daemonAccepts(const QString& text, std::string& problem)
{
    return Qarnet::Daemon::TunnelConfigCheck::checkOpenVpnConfiguration(text.toStdString(), problem);
}

} // namespace

// Qt Test runs the slots in the order they are declared, on one object, so the temporary folder,
// the home and the settings are shared by all tests. Each test makes its own provider. The
// encryption that the last row of writesVariants() sets stays in the settings for the tests after
// it, which do not look at the cipher.
class TestOpenVpnProvider : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    // Created with the test object, so it exists before initTestCase() points TMPDIR at it, and it
    // is removed with its contents when the object goes.
    QTemporaryDir m_tmp;
    QByteArray m_savedTmp;

    // The writer's temporary files (createTempFile names them "qarn.XXXXXX").
    QStringList configurationsLeft() const
    {
        // Looks at the whole shared folder, not at one provider's file, so a configuration left by
        // an earlier test or row would show up here too.
        return QDir(m_tmp.path()).entryList({QStringLiteral("qarn.*")}, QDir::Files);
    }

private slots:
    void initTestCase()
    {
        // Every file the writer makes lands here, so a test can see what is left behind.
        QVERIFY(m_tmp.isValid());
        m_savedTmp = qgetenv("TMPDIR");
        // Has to come before the first configuration is written, because the tests for leftovers
        // only look in this folder.
        qputenv("TMPDIR", QFile::encodeName(m_tmp.path()));
        // The home comes first, then the log folder, then the settings, so that neither the log
        // nor the settings touch the home of the user who runs the test. Without Debug::init() the
        // writer has no log path and refuses to write, as emptyLogPathGivesNoPath() shows.
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
        m_settings = std::make_unique<Settings>();
    }

    void cleanupTestCase()
    {
        // Takes down in the reverse order of initTestCase(), so the settings never outlive the
        // home they were made in.
        m_settings.reset();
        m_home.reset();
        qputenv("TMPDIR", m_savedTmp);
    }

    // Each row feeds one run of writesVariants(). Values must be streamed in the order in which
    // the columns are added here, and the names and types must match the QFETCH lines there.
    void writesVariants_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<PortList>("ports");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<int>("mtu");
        QTest::addColumn<bool>("encryptionDefault");
        QTest::addColumn<Settings::Encryption>("encryption");
        QTest::addColumn<QString>("cryptAddress");
        // Expected: the remote lines, the cipher and whether the key block is tls-crypt.
        QTest::addColumn<QStringList>("remotes");
        QTest::addColumn<QString>("cipher");
        QTest::addColumn<bool>("crypt");

        const auto chacha = QStringLiteral("CHACHA20-POLY1305");
        const auto remote = [](const QString& ip, int port) {
            return QStringLiteral("remote %1 %2").arg(ip).arg(port);
        };
        const QStringList two = {remote(kServer, 443), remote(kServer, 1194)};

        QTest::newRow("udp, two ports") << kServer << PortList{443, 1194} << false << false << 0 << true
                                        << Settings::Aes256Gcm << QString() << two << chacha << false;
        QTest::newRow("tcp, two ports") << kServer << PortList{443, 1194} << true << false << 0 << true
                                        << Settings::Aes256Gcm << QString() << two << chacha << false;
        // An empty port list is not refused: the file is written without a remote line. It also
        // must not count as a list holding only port 20077, so the key block stays tls-auth.
        QTest::newRow("no ports") << kServer << PortList{} << false << false << 0 << true
                                  << Settings::Aes256Gcm << QString() << QStringList() << chacha << false;
        QTest::newRow("mtu 1300") << kServer << PortList{443} << false << false << 1300 << true
                                  << Settings::Aes256Gcm << QString() << QStringList{remote(kServer, 443)}
                                  << chacha << false;
        // While the default is on, the stored choice is ignored and ChaCha20 is written. The next
        // row has the same choice with the default off and gets AES-128-GCM.
        QTest::newRow("default overrides aes-128")
            << kServer << PortList{443} << false << false << 0 << true << Settings::Aes128Gcm << QString()
            << QStringList{remote(kServer, 443)} << chacha << false;
        QTest::newRow("aes-128") << kServer << PortList{443} << false << false << 0 << false
                                 << Settings::Aes128Gcm << QString() << QStringList{remote(kServer, 443)}
                                 << QStringLiteral("AES-128-GCM") << false;
        QTest::newRow("aes-256") << kServer << PortList{443} << false << false << 0 << false
                                 << Settings::Aes256Gcm << QString() << QStringList{remote(kServer, 443)}
                                 << QStringLiteral("AES-256-GCM") << false;
        QTest::newRow("chacha chosen")
            << kServer << PortList{443} << false << false << 0 << false << Settings::Chacha20Poly1305
            << QString() << QStringList{remote(kServer, 443)} << chacha << false;
        QTest::newRow("maintenance, udp")
            << kServer << PortList{1194} << false << true << 0 << true << Settings::Aes256Gcm << QString()
            << QStringList{remote(kServer, 1194)} << chacha << false;
        QTest::newRow("maintenance, tcp, mtu")
            << kServer << PortList{443} << true << true << 1300 << true << Settings::Aes256Gcm << QString()
            << QStringList{remote(kServer, 443)} << chacha << false;
        // Port 20077 as the only port switches the key block to tls-crypt, over UDP here and over
        // TCP in the next row. As soon as 443 stands beside it, as in the row after that, tls-auth
        // is expected again.
        QTest::newRow("port 20077, udp")
            << kServer << PortList{20077} << false << false << 0 << true << Settings::Aes256Gcm << QString()
            << QStringList{remote(kServer, 20077)} << chacha << true;
        QTest::newRow("port 20077, tcp, maintenance")
            << kServer << PortList{20077} << true << true << 1300 << true << Settings::Aes256Gcm << QString()
            << QStringList{remote(kServer, 20077)} << chacha << true;
        QTest::newRow("port 20077 and 443")
            << kServer << PortList{20077, 443} << false << false << 0 << true << Settings::Aes256Gcm
            << QString() << QStringList{remote(kServer, 20077), remote(kServer, 443)} << chacha << false;
        // The server address equals the tls-crypt address, which is enough for tls-crypt whatever
        // the ports are. The next row sets a different address and stays with tls-auth.
        QTest::newRow("tls-crypt address") << kServer << PortList{443, 1194} << false << false << 0 << true
                                           << Settings::Aes256Gcm << kServer << two << chacha << true;
        QTest::newRow("another tls-crypt address")
            << kServer << PortList{443} << false << false << 0 << true << Settings::Aes256Gcm
            << QStringLiteral("172.30.0.9") << QStringList{remote(kServer, 443)} << chacha << false;
        // An IPv6 address goes into the remote line bare, without brackets: "remote fd00:30::1
        // 443".
        QTest::newRow("ipv6 server") << QStringLiteral("fd00:30::1") << PortList{443} << false << false << 0
                                     << true << Settings::Aes256Gcm << QString()
                                     << QStringList{remote(QStringLiteral("fd00:30::1"), 443)} << chacha
                                     << false;
        // The lowest and highest valid ports are accepted; refusesServer_data() holds values
        // beyond both ends, 0 and 70000.
        QTest::newRow("ports at both ends")
            << kServer << PortList{1, 65535} << false << false << 0 << true << Settings::Aes256Gcm
            << QString() << QStringList{remote(kServer, 1), remote(kServer, 65535)} << chacha << false;
    }

    void writesVariants()
    {
        QFETCH(QString, ip);
        QFETCH(PortList, ports);
        QFETCH(bool, tcp);
        QFETCH(bool, maintenance);
        QFETCH(int, mtu);
        QFETCH(bool, encryptionDefault);
        QFETCH(Settings::Encryption, encryption);
        QFETCH(QString, cryptAddress);
        QFETCH(QStringList, remotes);
        QFETCH(QString, cipher);
        QFETCH(bool, crypt);

        // Both values are set on each row because the settings object is shared; a row that set
        // only one would depend on the row before it.
        m_settings->setEncryptionDefault(encryptionDefault);
        m_settings->setEncryption(encryption);
        OpenVpnProvider provider(*m_settings);
        provider.setTlsCryptServerAddress(cryptAddress);
        // The password is passed only so that the text can be searched for it below: credentials
        // must not end up in the configuration.
        const QString path = provider.createConfigurationFile(
            ip, ports, tcp, QStringLiteral("user"), QStringLiteral("secret"), maintenance, {}, {}, mtu);
        QVERIFY(QDir::isAbsolutePath(path));
        QCOMPARE(provider.logPath, Debug::getPathToQarnLog());
        const QString text = readAll(path);
        QVERIFY(!text.contains(QLatin1String("secret")));

        // Each placeholder is filled where it stands; an empty fill leaves its line empty.
        QString head = QStringLiteral("client\ndev tun\nproto %1\n").arg(tcp ? "tcp" : "udp");
        for (const QString& line : remotes)
            head += line + QLatin1Char('\n');
        // The last remote line brings its own line feed and the template line adds another, so an
        // empty line follows the list. With no ports, this empty line comes straight after the
        // proto line.
        head += QLatin1Char('\n');
        if (!tcp)
            head += QLatin1String("remote-random\n");
        head += QStringLiteral("remote-cert-tls server\ndata-ciphers %1\n\n").arg(cipher);
        // With mtu 0 the line stays but is empty, so two empty lines stand between data-ciphers
        // and pull. With 1300 the second of them reads "tun-mtu  1300", with two spaces.
        head += (mtu ? QStringLiteral("tun-mtu  %1").arg(mtu) : QString()) + QLatin1String("\npull\n");
        // Comparing the whole beginning fixes the order and the empty lines as well as the words,
        // so a change to the top of either template has to be repeated here.
        QVERIFY2(text.startsWith(head), qPrintable(text));

        const QString extra =
            maintenance
                ? QStringLiteral("pull-filter ignore \"ifconfig-ipv6\"\npull-filter ignore \"route-ipv6\"\n")
                : QString();
        // The maintenance filters sit between persist-tun and the CA block. Without maintenance
        // their place is empty, which leaves two empty lines before the ca tag.
        QVERIFY2(text.contains(QLatin1String("persist-tun\n") + extra + QLatin1String("\n\n<ca>\n")),
                 qPrintable(text));
        // Counting over the whole text also catches a filter written a second time or in another
        // place.
        QCOMPARE(text.count(QLatin1String("pull-filter")), maintenance ? 2 : 0);
        QCOMPARE(text.contains(QLatin1String("fast-io\n")), !tcp);
        QCOMPARE(text.contains(QLatin1String("replay-window 256\n")), !tcp);

        // The file carries exactly one kind of key block. The key direction belongs to tls-auth
        // alone, so it has to vanish together with that block when tls-crypt is chosen.
        QCOMPARE(text.contains(QLatin1String("\n<tls-crypt>\n-----BEGIN OpenVPN Static key V1-----\n")),
                 crypt);
        QCOMPARE(text.contains(QLatin1String("-----END OpenVPN Static key V1-----\n</tls-crypt>\n")), crypt);
        QCOMPARE(text.contains(QLatin1String("\n<tls-auth>\n")), !crypt);
        QCOMPARE(text.contains(QLatin1String("key-direction 1\n")), !crypt);
        QVERIFY(text.contains(QLatin1String("\n<ca>\n-----BEGIN CERTIFICATE-----\n")));

        std::string problem;
        // Text that matches the expectations above is still useless if the daemon turns it down,
        // so each variant also passes through the daemon's own check.
        QVERIFY2(daemonAccepts(text, problem), problem.c_str());
    }

    // Text that lands in the file root's openvpn reads: anything but an address literal and real
    // ports is refused before a file is made.
    void refusesServer_data()
    {
        QTest::addColumn<QString>("ip");
        QTest::addColumn<PortList>("ports");

        // Written as it is, this value would end the remote line and make "up /bin/sh" a directive
        // of its own.
        QTest::newRow("line feed") << QStringLiteral("172.30.0.1\nup /bin/sh") << PortList{443};
        // A regular expression that ends in $ also matches just before a final line feed, so this
        // row tells an exact match from a loose one.
        QTest::newRow("trailing line feed") << QStringLiteral("172.30.0.1\n") << PortList{443};
        QTest::newRow("blank") << QStringLiteral("172.30.0.1 1194") << PortList{443};
        QTest::newRow("host name") << QStringLiteral("vpn.qarn.test") << PortList{443};
        QTest::newRow("short ipv4 form") << QStringLiteral("172.30.1") << PortList{443};
        QTest::newRow("scoped ipv6") << QStringLiteral("fe80::1%eth0") << PortList{443};
        QTest::newRow("empty") << QString() << PortList{443};
        // The valid port comes first, so checking only the first entry of the list would not be
        // enough.
        QTest::newRow("port 0") << kServer << PortList{443, 0};
        // Cut down to 16 bits, 70000 would become the valid-looking port 4464.
        QTest::newRow("port 70000") << kServer << PortList{70000};
    }

    void refusesServer()
    {
        QFETCH(QString, ip);
        QFETCH(PortList, ports);
        OpenVpnProvider provider(*m_settings);
        // A valid call first, so that the refused call below has an earlier file to remove.
        // Without it, the check that nothing is left would prove less.
        const QString earlier =
            provider.createConfigurationFile(kServer, {443}, false, {}, {}, false, {}, {}, 0);
        QVERIFY(QFile::exists(earlier));

        QCOMPARE(provider.createConfigurationFile(ip, ports, false, {}, {}, false, {}, {}, 0), QString());
        // At most one configuration of the writer exists, and a refused start leaves none.
        QVERIFY(!QFile::exists(earlier));
        QCOMPARE(configurationsLeft(), QStringList());
    }

    // Lines as openvpn 2.6 sends them over the management connection, one session each; the
    // words expected line by line.
    void processLog_data()
    {
        // Both lists of a row have the same length: word n is the answer to line n, and an empty
        // string means the line gives no word.
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("words");

        // A state change arrives twice, as a log line and as a STATE line, and only the log line
        // gives a word. The fatal error line appears once inside the status reply, where it is
        // passed over, and once after END, where it gives fatal_error.
        QTest::newRow("connection and status")
            << QStringList{QStringLiteral("1798332288,D,MANAGEMENT: CMD 'log on all'"),
                           QStringLiteral("END"),
                           QStringLiteral(">LOG:1798332288,,MANAGEMENT: >STATE:1798332288,AUTH,,,,,,"),
                           QStringLiteral(">STATE:1798332288,AUTH,,,,,,"),
                           QStringLiteral(">LOG:1798332288,,MANAGEMENT: >STATE:1798332288,GET_CONFIG,,,,,,"),
                           QStringLiteral(
                               ">LOG:1798332288,,MANAGEMENT: >STATE:1798332288,ASSIGN_IP,,10.8.0.2,,,,"),
                           QStringLiteral(">LOG:1798332288,I,Initialization Sequence Completed"),
                           QStringLiteral(">LOG:1798332288,D,MANAGEMENT: CMD 'status'"),
                           QStringLiteral("OpenVPN STATISTICS"),
                           QStringLiteral("Updated,2026-12-27 00:44:48"),
                           QStringLiteral("TCP/UDP read bytes,3224"),
                           QStringLiteral("Auth read bytes,0"),
                           QStringLiteral(">LOG:1798332289,I,Exiting due to fatal error"),
                           QStringLiteral("END"),
                           QStringLiteral(">LOG:1798332289,I,Exiting due to fatal error")}
            << QStringList{QString(),
                           QString(),
                           QStringLiteral("management_auth"),
                           QString(),
                           QStringLiteral("management_get_config"),
                           QStringLiteral("management_assign_ip"),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QString(),
                           QStringLiteral("fatal_error")};
        // In the last line the AUTH state wins over the AUTH_FAILED text behind it, so the word is
        // management_auth and not auth_error.
        QTest::newRow("failed login")
            << QStringList{QStringLiteral(">LOG:1798332290,,MANAGEMENT: >STATE:1798332290,AUTH,,,,,,"),
                           QStringLiteral(">LOG:1798332290,,AUTH: Received control message: AUTH_FAILED"),
                           QStringLiteral(">PASSWORD:Verification Failed: 'Auth'"),
                           QStringLiteral(
                               ">LOG:1798332290,,MANAGEMENT: >STATE:1798332290,EXITING,auth-failure,,,,,"),
                           QStringLiteral("MANAGEMENT: >STATE:1798332290,AUTH,AUTH_FAILED,,,,,")}
            << QStringList{QStringLiteral("management_auth"), QStringLiteral("auth_error"), QString(),
                           QString(), QStringLiteral("management_auth")};
        // openvpn writes these phrases with capitals.
        QTest::newRow("errors")
            << QStringList{QStringLiteral(">LOG:1798332291,I,Initialization Sequence Completed With Errors"),
                           QStringLiteral(
                               ">LOG:1798332291,I,write UDPv4: No buffer space available (fd=6,code=105)"),
                           QStringLiteral("2026-12-27 00:44:50 Exiting due to fatal error"),
                           QStringLiteral("initialization sequence completed with errors"),
                           QStringLiteral(">LOG:1798332291,W,ERROR: Linux route add command failed")}
            << QStringList{QStringLiteral("init_error"), QStringLiteral("buffer_error"),
                           QStringLiteral("fatal_error"), QStringLiteral("init_error"), QString()};
    }

    void processLog()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, words);
        OpenVpnProvider provider(*m_settings);
        // The engine calls it through the provider base.
        Qarnet::Qarn::VpnProviderBase& base = provider;
        // Lives outside the loop because the provider keeps its place in a status reply here from
        // one line to the next. Each row starts outside such a reply.
        bool inStatistics = false;
        QStringList got;
        for (const QString& line : lines)
            got << base.processLog(line, inStatistics);
        QCOMPARE(got, words);
        // The END line must have cleared the flag; if it stayed set, the lines after a status
        // reply would be passed over.
        QVERIFY(!inStatistics);
    }

    void emptyLogPathGivesNoPath()
    {
        OpenVpnProvider provider(*m_settings);
        // A fresh home in which Debug::init() has not run, so there is no log path to write into
        // the configuration.
        TempXdgHome withoutLogs;
        // Has to exist before the call, since the refusal is visible only as an empty path and
        // this critical message.
        LogCapture capture;
        QCOMPARE(provider.createConfigurationFile(kServer, {443}, false, {}, {}, false, {}, {}, 0),
                 QString());
        QVERIFY(capture.textsOfType(QtCriticalMsg)
                    .contains(QStringLiteral("{QarnProcess} OpenVPN log path is empty")));
    }

    void failedWriteGivesNoPath()
    {
        OpenVpnProvider provider(*m_settings);
        // The copy of the template fits below the file-size limit, the filled text does not.
        const qint64 templateSize = QFile(QString::fromLatin1(OpenVpnProvider::kUdpTemplate)).size();
        PortList ports;
        for (int port = 1000; port < 1020; ++port)
            ports << port;

        LogCapture capture;
        QString path;
        {
            // The limit holds for the whole process, so it is kept to this block: the checks and
            // their output run after it is lifted.
            FileSizeLimit limit(rlim_t(templateSize + 64));
            // If the limit were not in force, the write would succeed and the test would say
            // nothing about failures.
            QVERIFY(limit.isSet());
            path = provider.createConfigurationFile(kServer, ports, false, {}, {}, false, {}, {}, 0);
        }

        QCOMPARE(path, QString());
        // The template copy was already on disk when the write failed, so an empty result alone is
        // not enough: the partial file must be gone too.
        QCOMPARE(configurationsLeft(), QStringList());
        QVERIFY(capture.contains(QStringLiteral("{QarnProcess} Cannot write configuration:")));
    }
};

// Runs on a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestOpenVpnProvider)
#include "test_openvpnprovider.moc"
