// The written OpenVPN configurations against the real servers of a test bed of this test's own
// (openvpn changes the client namespace's routes): Debian's openvpn runs in the client namespace
// with each variant the writer produces and must complete its initialisation.
#include "foundation/diagnostics/debug.h"
#include "foundation/settings/settings.h"
#include "support/netnstestbed.h"
#include "support/tempxdghome.h"
#include "vpn/openvpnprovider.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <memory>

using Qarnet::Debug;
using Qarnet::Qarn::OpenVpnProvider;
using Qarnet::Qarn::PortList;
using Qarnet::Qarn::Settings;
using QarnTest::NetnsTestbed;

namespace {

// A file that cannot be opened reads as empty text, so a log that openvpn has not created yet just
// looks like one without the awaited words.
QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool waitForText(const QString& path, const QString& text, int seconds)
{
    // 20 rounds of 50 ms make a second, so 30 seconds give 600 rounds. The whole file is read anew
    // in each.
    for (int i = 0; i < seconds * 20; ++i) {
        if (readAll(path).contains(text))
            return true;
        QThread::msleep(50);
    }
    return false;
}

// Output of a command run in a namespace.
QString inNamespace(const QString& ns, const QStringList& command)
{
    QProcess process;
    process.start(QStringLiteral("ip"),
                  QStringList{QStringLiteral("netns"), QStringLiteral("exec"), ns} + command);
    // At most 10 s. Standard error is not part of the result, so a command that fails may come
    // back as empty text.
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

class TestOpenVpnConfigE2e : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<NetnsTestbed> m_testbed;
    std::unique_ptr<TempXdgHome> m_home;
    std::unique_ptr<Settings> m_settings;
    QTemporaryDir m_logs;

    QString value(const char* key) const { return QString::fromStdString(m_testbed->value(key)); }

private slots:
    void initTestCase()
    {
        m_testbed = std::make_unique<NetnsTestbed>("ovpn-config");
        QVERIFY(m_testbed->up());
        QVERIFY(m_logs.isValid());
        // The temporary home comes before Debug::init and Settings, so both are set up with it in
        // place.
        m_home = std::make_unique<TempXdgHome>();
        QVERIFY(Debug::init());
        m_settings = std::make_unique<Settings>();
        m_settings->setEncryptionDefault(true);
    }

    void cleanupTestCase()
    {
        // Released in the reverse order of creation: the settings go while their home still
        // exists.
        m_settings.reset();
        m_home.reset();
        m_testbed.reset();
    }

    void variantConnects_data()
    {
        // portKey is the name of a test bed value, not a port; variantConnects looks the number
        // up.
        QTest::addColumn<QString>("portKey");
        QTest::addColumn<bool>("tcp");
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<int>("mtu");

        QTest::newRow("udp") << "OVPN_UDP_PORT" << false << false << 0;
        // The servers push their own tun-mtu: this row shows only that openvpn takes the line.
        QTest::newRow("tcp, mtu 1300") << "OVPN_TCP_PORT" << true << false << 1300;
        QTest::newRow("tls-crypt over udp") << "OVPN_CRYPT_PORT" << false << false << 0;
        // The same key as the row above: the test bed has one number for tls-crypt over both
        // transports.
        QTest::newRow("tls-crypt over tcp") << "OVPN_CRYPT_PORT" << true << false << 0;
        QTest::newRow("maintenance mode") << "OVPN_UDP_PORT" << false << true << 0;
    }

    void variantConnects()
    {
        QFETCH(QString, portKey);
        QFETCH(bool, tcp);
        QFETCH(bool, maintenance);
        QFETCH(int, mtu);

        OpenVpnProvider provider(*m_settings);
        const PortList ports{value(portKey.toLatin1().constData()).toInt()};
        const QString config = provider.createConfigurationFile(value("SERVER_ADDR"), ports, tcp, {}, {},
                                                                maintenance, {}, {}, mtu);
        QVERIFY(!config.isEmpty());

        const QString ns = value("CLIENT_NS");
        // Named after the row, such as tcp, mtu 1300.log. The arguments go to the process as a
        // list without a shell, so spaces and commas need no quoting.
        const QString log = m_logs.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".log");
        QProcess openvpn;
        openvpn.setProcessChannelMode(QProcess::ForwardedChannels);
        // The credentials come from the test bed's file; the GUI gives them over the management
        // interface instead.
        openvpn.start(QStringLiteral("ip"), {QStringLiteral("netns"), QStringLiteral("exec"), ns,
                                             QStringLiteral("/usr/sbin/openvpn"), QStringLiteral("--config"),
                                             config, QStringLiteral("--auth-user-pass"),
                                             value("OVPN_CREDENTIALS_FILE"), QStringLiteral("--log"), log});
        QVERIFY(openvpn.waitForStarted(5000));
        // Runs on every way out after this point, failed checks included, and before the QProcess
        // is destroyed. SIGTERM lets openvpn undo its routes and device; kill follows after 10 s,
        // and the last wait collects the process.
        const auto stop = qScopeGuard([&openvpn] {
            openvpn.terminate();
            if (!openvpn.waitForFinished(10000))
                openvpn.kill();
            openvpn.waitForFinished(5000);
        });

        QVERIFY2(waitForText(log, QStringLiteral("Initialization Sequence Completed"), 30),
                 qPrintable(readAll(log)));
        // openvpn's line for a faulty start, Initialization Sequence Completed With Errors,
        // contains the text awaited above, so it has to be ruled out separately.
        QVERIFY2(!readAll(log).contains(QLatin1String("With Errors")), qPrintable(readAll(log)));

        // The device name is known only at run time; from TUN/TAP device tun0 opened the pattern
        // takes tun0.
        const auto device =
            QRegularExpression(QStringLiteral("TUN/TAP device (\\S+) opened")).match(readAll(log));
        QVERIFY(device.hasMatch());
        const QString dev = device.captured(1);
        // The servers push an IPv6 address; in maintenance mode the tunnel must stay without one.
        const QString ipv6 =
            inNamespace(ns, {QStringLiteral("ip"), QStringLiteral("-6"), QStringLiteral("-o"),
                             QStringLiteral("addr"), QStringLiteral("show"), QStringLiteral("dev"), dev,
                             QStringLiteral("scope"), QStringLiteral("global")});
        // Scope global leaves out link-local addresses, so what counts is the pushed fd00:8:
        // prefix: expected in the four normal rows, absent in maintenance mode.
        QCOMPARE(ipv6.contains(QLatin1String("fd00:8:")), !maintenance);
    }
};

QTEST_GUILESS_MAIN(TestOpenVpnConfigE2e)
#include "test_openvpn_config_e2e.moc"
