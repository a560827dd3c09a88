// The WireGuard key pair and configuration: `wg` runs (a counting stand-in and the real one), the
// registration answers and their retries, the key's age limit, and the configuration texts with
// the values refused before they reach root's wg-quick. Settings live in a private XDG home, the
// private key in a real gnome-keyring.
#include "foundation/settings/settings.h"
#include "foundation/utils.h"
#include "support/filesizelimit.h"
#include "support/logcapture.h"
#include "support/tempxdghome.h"
#include "vpn/wireguardprovider.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Qarnet::Qarn::Settings;
using Qarnet::Qarn::WireGuardProvider;

namespace {

// Seconds since the epoch. A fixed time makes key ages exact to the second.
const qint64 kNow = 1800000000;

// Runs the system's wg directly, past the counting script, so these runs don't show up in
// wgCalls(). A run that fails or takes over five seconds gives an empty or incomplete text, which
// the callers' comparisons catch.
QString runWg(const QStringList& args, const QByteArray& input = QByteArray())
{
    QProcess wg;
    wg.start(QStringLiteral("/usr/bin/wg"), args);
    wg.write(input);
    // `wg pubkey` reads its input to the end; with the channel left open it would wait until the
    // time ran out.
    wg.closeWriteChannel();
    wg.waitForFinished(5000);
    return QString::fromUtf8(wg.readAllStandardOutput()).trimmed();
}

// One provider over fresh settings, with the clock at kNow unless a test moves it.
struct Rig
{
    // The spies are attached before any provider call, so a test sees each setKey and
    // needReconnection signal from the first on.
    explicit Rig(const QString& wgPath)
        : provider(settings, wgPath), setKey(&provider, &WireGuardProvider::setKey),
          reconnect(&provider, &WireGuardProvider::needReconnection)
    {
        // The keyring outlives each Settings object; start without a pair.
        settings.setWireguardKeyPair(QString(), QString());
        // The clock reads the member at each call, so a test moves time by assigning rig.now. The
        // lambda holds this, so a Rig must not be copied or moved.
        provider.setClock([this] { return now; });
    }

    // Must stay the first member: it is built before Settings, which then opens its files in the
    // private home, and it is destroyed after the others.
    TempXdgHome home;
    Settings settings;
    WireGuardProvider provider;
    // Declared after the provider, since members are built in this order and both spies need it to
    // exist.
    QSignalSpy setKey;
    QSignalSpy reconnect;
    qint64 now = kNow;
};

} // namespace

// The keys are made once and shared; everything that changes lives in a Rig, so rows don't see
// each other's settings.
class TestWireGuardProvider : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_fakeWg;
    // A real pair used as the registered key, and the public half of another pair, which serves
    // both as the server's key and as a key that isn't ours.
    QString m_storedPriv, m_storedPub, m_serverPub;

    // The script writes one line for each run. A missing file means no run, because init() removes
    // it before each row.
    int wgCalls() const
    {
        QFile calls(m_dir.filePath(QStringLiteral("calls")));
        return calls.open(QIODevice::ReadOnly) ? calls.readAll().count('\n') : 0;
    }
    // An empty mode matches no case in the script and so gives the real wg again.
    void setWgMode(const QByteArray& mode)
    {
        QFile file(m_dir.filePath(QStringLiteral("mode")));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(mode);
    }
    // The pair goes in first, then its addresses and registration time. That time is 60 seconds
    // before kNow; rotation() counts its ages from it.
    void storePair(Rig& rig)
    {
        rig.settings.setWireguardKeyPair(m_storedPriv, m_storedPub);
        rig.settings.setWireguardKeyPairInfo(m_storedPub, QStringLiteral("10.66.0.9/32"),
                                             QStringLiteral("fd00:66::9/128"), kNow - 60);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        QVERIFY(QFile::exists(QStringLiteral("/usr/bin/wg")));
        // Counts its calls, then behaves as the mode file says; by default it is the real wg.
        m_fakeWg = m_dir.filePath(QStringLiteral("wg"));
        QFile script(m_fakeWg);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The last line hands over to the real wg, so keys made through the script are real ones.
        // The sleep uses exec to replace the shell, so stopping the process stops the sleep too
        // and leaves no child behind.
        script.write("#!/bin/sh\n"
                     "dir=$(dirname \"$0\")\n"
                     "echo \"$1\" >> \"$dir/calls\"\n"
                     "case \"$(cat \"$dir/mode\" 2>/dev/null)\" in\n"
                     "  fail) exit 1 ;;\n"
                     "  sleep) exec sleep 5 ;;\n"
                     "  garbage) echo 'this is no key'; exit 0 ;;\n"
                     "  short) echo 'c2hvcnQ='; exit 0 ;;\n"
                     "esac\n"
                     "exec /usr/bin/wg \"$@\"\n");
        // Closed before it is run: this writes out the buffered text, and Linux refuses to execute
        // a file that is still open for writing.
        script.close();
        QVERIFY(
            script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));

        m_storedPriv = runWg({QStringLiteral("genkey")});
        m_storedPub = runWg({QStringLiteral("pubkey")}, m_storedPriv.toUtf8());
        // The private half is thrown away at once; no test needs it.
        m_serverPub = runWg({QStringLiteral("pubkey")}, runWg({QStringLiteral("genkey")}).toUtf8());
        // A WireGuard key has 32 bytes, which is 44 characters in base64. An empty answer from a
        // failed wg run also stops the class here.
        QCOMPARE(m_storedPub.size(), 44);
    }

    // Runs before each row, so the call count starts at 0 and the script is back to the real wg.
    void init()
    {
        QFile::remove(m_dir.filePath(QStringLiteral("calls")));
        QFile::remove(m_dir.filePath(QStringLiteral("mode")));
    }

    void processKeys_data()
    {
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("list"); // "stored", "other", "empty"
        QTest::addColumn<bool>("newPair");

        QTest::newRow("stored key registered") << true << "stored" << false;
        // An empty list doesn't mean "nothing to compare": the stored key is not in it, so it is
        // replaced.
        QTest::newRow("empty list renews a stored key") << true << "empty" << true;
        QTest::newRow("stored key not in the list") << true << "other" << true;
        QTest::newRow("no key stored") << false << "other" << true;
    }
    void processKeys()
    {
        QFETCH(bool, stored);
        QFETCH(QString, list);
        QFETCH(bool, newPair);
        Rig rig(m_fakeWg);
        if (stored)
            storePair(rig);
        // The stored key comes second, so a check of the first entry alone would not find it.
        QStringList keys;
        if (list == QLatin1String("stored"))
            keys << m_serverPub << m_storedPub;
        else if (list == QLatin1String("other"))
            keys << m_serverPub;

        rig.provider.processKeys(keys);

        // A new pair takes two runs, one for the private key and one to derive the public key; a
        // registered key takes none.
        QCOMPARE(wgCalls(), newPair ? 2 : 0);
        // A new pair is not usable until its registration is answered, so the provider is ready
        // only when the stored key was kept.
        QCOMPARE(rig.provider.isReady(), !newPair);
        QCOMPARE(rig.setKey.count(), newPair ? 1 : 0);
        // The stored pair stays until a registration accepts the new one.
        QCOMPARE(rig.settings.wireguardPub(), stored ? m_storedPub : QString());
        QCOMPARE(rig.settings.wireguardPriv(), stored ? m_storedPriv : QString());
        if (newPair) {
            // The signal carries the key to replace first, empty if none was stored, and the new
            // key second.
            const QString pending = rig.setKey.at(0).at(1).toString();
            QCOMPARE(rig.setKey.at(0).at(0).toString(), stored ? m_storedPub : QString());
            QCOMPARE(pending, rig.provider.pendingPublicKeyForTest());
            QCOMPARE(pending.size(), 44);
            QVERIFY(pending != m_storedPub);
        }
    }

    // A `wg` that does not give a key registers nothing; a later check tries again.
    void wgFailures_data()
    {
        QTest::addColumn<QByteArray>("mode");
        QTest::addColumn<bool>("missing");
        QTest::newRow("exits 1") << QByteArray("fail") << false;
        // The script sleeps 5 seconds against a wait of 300 ms set in wgFailures().
        QTest::newRow("sleeps past the wait") << QByteArray("sleep") << false;
        QTest::newRow("prints garbage") << QByteArray("garbage") << false;
        // The output looks like base64 but isn't 44 characters long, so a check of the alphabet
        // alone would let it through.
        QTest::newRow("prints base64 of another length") << QByteArray("short") << false;
        QTest::newRow("cannot run") << QByteArray() << true;
    }
    void wgFailures()
    {
        QFETCH(QByteArray, mode);
        QFETCH(bool, missing);
        setWgMode(mode);
        Rig rig(missing ? m_dir.filePath(QStringLiteral("no-such-wg")) : m_fakeWg);
        // Short enough to keep the sleeping row quick; the other modes must answer within it.
        rig.provider.setWgWait(300);
        LogCapture log;

        rig.provider.processKeys(QStringList());

        QCOMPARE(rig.setKey.count(), 0);
        QVERIFY(!rig.provider.isReady());
        QVERIFY(rig.provider.pendingPublicKeyForTest().isEmpty());
        QVERIFY(!log.textsOfType(QtWarningMsg).isEmpty());
        // What wg prints could be a private key, so its output must not reach the log even when it
        // is refused.
        QVERIFY(!log.contains(QStringLiteral("this is no key")));
        // Called by name because the test has no direct access to the slot; the name must follow
        // if the slot is renamed. With no key waiting, the retry logs the problem and sends
        // nothing.
        QMetaObject::invokeMethod(&rig.provider, "onRetryTimer");
        QVERIFY(
            log.contains(QStringLiteral("Error: Re-try of key registration operates with an empty key !")));
        QCOMPARE(rig.setKey.count(), 0);

        // The missing program stays missing, so only the script rows can recover.
        if (!missing) {
            setWgMode(QByteArray());
            // With the real wg back, the periodic check makes a pair by itself, without another
            // processKeys() call.
            QMetaObject::invokeMethod(&rig.provider, "onPeriodicalCheck");
            QCOMPARE(rig.setKey.count(), 1);
            QCOMPARE(rig.setKey.at(0).at(1).toString().size(), 44);
        }
    }

    void setKeyInfo_data()
    {
        QTest::addColumn<bool>("success");
        QTest::addColumn<int>("code");
        // Which key the answer names. Only the waiting one may be accepted, whatever the success
        // flag says.
        QTest::addColumn<QString>("names"); // "pending", "stored", "other", ""
        QTest::addColumn<bool>("stored");
        // How the provider reaches its state before the answer: "renewal" goes through
        // processKeys() with an empty list, "rotation" through the periodic check, and "ready" has
        // the stored key confirmed and no key waiting.
        QTest::addColumn<QString>("before"); // "renewal", "rotation" (periodic check), "ready"
        // Milliseconds until the next try; -1 means no retry is planned.
        QTest::addColumn<int>("delay");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<int>("reconnects");

        QTest::newRow("first key accepted")
            << true << 0 << "pending" << false << "renewal" << -1 << true << true << 0;
        QTest::newRow("renewal accepted")
            << true << 0 << "pending" << true << "renewal" << -1 << true << true << 0;
        // Differs from the row above only in how the pair came about: a key replaced by the
        // periodic check asks for a reconnection, one replaced through processKeys() doesn't.
        QTest::newRow("rotation accepted")
            << true << 0 << "pending" << true << "rotation" << -1 << true << true << 1;
        // 1800000 ms is half an hour, the longest delay here; most other refusals wait 300000 ms,
        // five minutes.
        QTest::newRow("423") << false << 423 << "" << true << "renewal" << 1800000 << false << false << 0;
        QTest::newRow("10004 without key")
            << false << 10004 << "" << false << "renewal" << 300000 << false << false << 0;
        QTest::newRow("other code, key stored")
            << false << 2 << "" << true << "renewal" << 300000 << false << false << 0;
        // With no key stored and no answer from the server the next try comes after 10 seconds.
        QTest::newRow("no answer, no key")
            << false << 1 << "" << false << "renewal" << 10000 << false << false << 0;
        QTest::newRow("10000 while waiting")
            << false << 10000 << "" << true << "rotation" << 300000 << false << false << 0;
        // The same code as above, but nothing is waiting and the stored key is confirmed, so the
        // provider stays ready and plans no retry.
        QTest::newRow("10000 while ready")
            << false << 10000 << "" << true << "ready" << -1 << false << true << 0;
        // The server still holds the stored key, so the provider is ready with it, but the new key
        // remains waiting and is tried again in five minutes.
        QTest::newRow("success names the stored key")
            << true << 0 << "stored" << true << "rotation" << 300000 << false << true << 0;
        QTest::newRow("success names another key")
            << true << 0 << "other" << true << "rotation" << 300000 << false << false << 0;
        // A success for a key that is neither waiting nor stored takes away the ready state the
        // provider had.
        QTest::newRow("success without a pending key")
            << true << 0 << "other" << true << "ready" << 300000 << false << false << 0;
    }
    void setKeyInfo()
    {
        QFETCH(bool, success);
        QFETCH(int, code);
        QFETCH(QString, names);
        QFETCH(bool, stored);
        QFETCH(QString, before);
        QFETCH(int, delay);
        QFETCH(bool, accepted);
        QFETCH(bool, ready);
        QFETCH(int, reconnects);

        Rig rig(m_fakeWg);
        if (stored)
            storePair(rig);
        if (before == QLatin1String("ready")) {
            rig.provider.processKeys({m_storedPub});
        } else if (before == QLatin1String("rotation")) {
            // One day past the 14-day period, so the periodic check makes a new pair. The clock
            // stays there, and the accepted key's update time is later compared with it.
            rig.now = kNow + 15 * 86400;
            QMetaObject::invokeMethod(&rig.provider, "onPeriodicalCheck");
        } else {
            rig.provider.processKeys(QStringList());
        }
        const QString pending = rig.provider.pendingPublicKeyForTest();
        // Guards the setup: only the "ready" start may leave no key waiting, or the row would test
        // something else.
        QCOMPARE(pending.isEmpty(), before == QLatin1String("ready"));
        const QString named = names == QLatin1String("pending")  ? pending
                              : names == QLatin1String("stored") ? m_storedPub
                              : names == QLatin1String("other")  ? m_serverPub
                                                                 : QString();
        const QString ipv4 = success ? QStringLiteral("10.66.0.12/32") : QString();
        LogCapture log;

        rig.provider.setKeyInfo(success, code, named, ipv4, QString());

        QCOMPARE(rig.provider.retryDelay(), delay);
        QCOMPARE(rig.provider.isReady(), ready);
        QCOMPARE(rig.reconnect.count(), reconnects);
        // This line stands for a failed answer only; a success that names the wrong key is turned
        // down without it.
        QCOMPARE(log.contains(QStringLiteral("Wireguard key registration error !")), !success);
        if (accepted) {
            QCOMPARE(rig.settings.wireguardPub(), pending);
            // Derives the public key again from the saved private key, so a pair saved with halves
            // of two different keys would show.
            QCOMPARE(runWg({QStringLiteral("pubkey")}, rig.settings.wireguardPriv().toUtf8()), pending);
            QCOMPARE(rig.settings.wireguardIPv4(), ipv4);
            QCOMPARE(rig.settings.wireguardUpdateTime().toSecsSinceEpoch(), rig.now);
            QVERIFY(rig.provider.pendingPublicKeyForTest().isEmpty());
        } else {
            // A refused answer must leave the stored pair as it was and the new key waiting, or
            // the retry would have nothing to send.
            QCOMPARE(rig.settings.wireguardPub(), stored ? m_storedPub : QString());
            QCOMPARE(rig.settings.wireguardPriv(), stored ? m_storedPriv : QString());
            QCOMPARE(rig.provider.pendingPublicKeyForTest(), pending);
        }
        // A retry sends the waiting key again, in place of the key stored now.
        if (delay > 0 && !pending.isEmpty()) {
            // Making the pair has already sent setKey once; cleared, the count shows only the
            // retry.
            rig.setKey.clear();
            QMetaObject::invokeMethod(&rig.provider, "onRetryTimer");
            QCOMPARE(rig.setKey.count(), 1);
            QCOMPARE(rig.setKey.at(0).at(0).toString(), stored ? m_storedPub : QString());
            QCOMPARE(rig.setKey.at(0).at(1).toString(), pending);
        }
    }

    // The ages stand on both sides of the limit: at exactly 14 days, 1209600 seconds, the key is
    // kept, and one second later it is renewed.
    void rotation_data()
    {
        QTest::addColumn<bool>("use");
        QTest::addColumn<bool>("marker");
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("renewed");

        QTest::newRow("14 days and 1 s") << true << false << qint64(14 * 86400 + 1) << true;
        QTest::newRow("14 days") << true << false << qint64(14 * 86400) << false;
        // The marker file turns the period's days into minutes: 14 minutes are 840 seconds, so 841
        // renews and 840 doesn't.
        QTest::newRow("marker, 14 min and 1 s") << true << true << qint64(14 * 60 + 1) << true;
        QTest::newRow("marker, 14 min") << true << true << qint64(14 * 60) << false;
        // More than twice the period, yet a user who hasn't chosen WireGuard gets no new key.
        QTest::newRow("WireGuard not chosen") << false << false << qint64(30 * 86400) << false;
    }
    void rotation()
    {
        QFETCH(bool, use);
        QFETCH(bool, marker);
        QFETCH(qint64, age);
        QFETCH(bool, renewed);
        Rig rig(m_fakeWg);
        storePair(rig);
        rig.settings.setWireguardUse(use);
        // Asked for only after the Rig exists, so the path lies in the private home.
        const QString markerPath = Qarnet::Utils::GetAppDataLocation() + QStringLiteral("/regen-test");
        if (marker) {
            QVERIFY(QDir().mkpath(Qarnet::Utils::GetAppDataLocation()));
            QFile file(markerPath);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // Pins the default period that the ages in the rows are built on.
        QCOMPARE(rig.settings.wireguardUpdatePeriod(), 14u);
        rig.provider.processKeys({m_storedPub});
        QVERIFY(rig.provider.isReady());
        // The key was registered at kNow - 60, so this makes it exactly age seconds old.
        rig.now = kNow - 60 + age;

        // Through the timer itself, shortened.
        rig.provider.setPeriodicInterval(20);
        // At 20 ms the timer can fire several times in this wait, which is why the check below
        // asks for more than 0 signals and not for exactly 1.
        QTest::qWait(150);
        // Back to the normal interval, so no further tick replaces the waiting key during the
        // checks below.
        rig.provider.setPeriodicInterval(WireGuardProvider::kPeriodicIntervalMs);

        QCOMPARE(rig.setKey.count() > 0, renewed);
        QCOMPARE(rig.provider.isReady(), !renewed);
        if (renewed) {
            // The newest signal counts, as a later tick may have put another key in place of the
            // first.
            const QString pending = rig.setKey.last().at(1).toString();
            rig.provider.setKeyInfo(true, 0, pending, QStringLiteral("10.66.0.13/32"), QString());
            QCOMPARE(rig.reconnect.count(), 1);
            QVERIFY(rig.provider.isReady());
            QCOMPARE(rig.settings.wireguardPub(), pending);
        }
        QFile::remove(markerPath);
    }

    void configuration_data()
    {
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<QString>("serverIp");
        QTest::addColumn<QString>("serverKey"); // "good" or the literal text
        QTest::addColumn<QList<int>>("ports");
        QTest::addColumn<QString>("tunnel4");
        QTest::addColumn<QString>("tunnel6");
        QTest::addColumn<QStringList>("dns4");
        QTest::addColumn<QStringList>("dns6");
        QTest::addColumn<int>("mtu");
        // Also the switch for the whole row: empty, configuration() expects a refusal and ignores
        // the three columns after it.
        QTest::addColumn<QString>("address"); // the expected lines; empty: refused
        QTest::addColumn<QString>("dns");
        QTest::addColumn<QString>("mtuLine");
        QTest::addColumn<QString>("endpoint");

        const QStringList dns4{QStringLiteral("10.66.0.1"), QStringLiteral("198.18.0.53")};
        const QStringList dns6{QStringLiteral("fd00:66::1")};
        const QString v4 = QStringLiteral("10.66.0.12/32");
        const QString v6 = QStringLiteral("fd00:66::12/128");
        // An empty port list falls back to 9929. With IPv6 off, the IPv6 tunnel address and DNS
        // server are given but must not appear.
        QTest::newRow("IPv4, default port, MTU 0")
            << false << "172.30.0.1"
            << "good" << QList<int>{} << v4 << v6 << dns4 << dns6 << 0 << "10.66.0.12/32"
            << "10.66.0.1, 198.18.0.53"
            << ""
            << "172.30.0.1:9929";
        // The first port of the list is taken, 51820, and 443 is ignored. An MTU above 0 gets its
        // own line.
        QTest::newRow("server port, MTU 1380")
            << false << "172.30.0.1"
            << "good" << QList<int>{51820, 443} << v4 << v6 << dns4 << dns6 << 1380 << "10.66.0.12/32"
            << "10.66.0.1, 198.18.0.53"
            << "MTU = 1380"
            << "172.30.0.1:51820";
        QTest::newRow("IPv6") << true << "172.30.0.1"
                              << "good" << QList<int>{} << v4 << v6 << dns4 << dns6 << 0
                              << "10.66.0.12/32, fd00:66::12/128"
                              << "10.66.0.1, 198.18.0.53, fd00:66::1"
                              << ""
                              << "172.30.0.1:9929";
        QTest::newRow("IPv6 without a tunnel address")
            << true << "172.30.0.1"
            << "good" << QList<int>{} << v4 << "" << dns4 << dns6 << 0 << "10.66.0.12/32, "
            << "10.66.0.1, 198.18.0.53, fd00:66::1"
            << ""
            << "172.30.0.1:9929";
        QTest::newRow("IPv6 DNS only") << true << "172.30.0.1"
                                       << "good" << QList<int>{} << v4 << v6 << QStringList{} << dns6 << 0
                                       << "10.66.0.12/32, fd00:66::12/128"
                                       << ", fd00:66::1"
                                       << ""
                                       << "172.30.0.1:9929";
        // The IPv6 tunnel address and DNS entry are junk on purpose: with IPv6 off they are
        // neither written nor a reason to refuse.
        QTest::newRow("no DNS, IPv6 server")
            << false << "fd00:30::1"
            << "good" << QList<int>{} << v4 << "junk\n"
            << QStringList{} << QStringList{QStringLiteral("junk")} << 0 << "10.66.0.12/32"
            << ""
            << ""
            << "fd00:30::1:9929";

        // Switches IPv6 on so that the IPv6 values are checked too. Each call below changes one
        // value of a good set, so the refusal can only come from that value.
        const auto refused = [&](const char* name, const QString& serverIp, const QString& key,
                                 QList<int> ports, const QString& tunnel4, const QString& tunnel6,
                                 const QStringList& d4, const QStringList& d6) {
            QTest::newRow(name) << true << serverIp << key << ports << tunnel4 << tunnel6 << d4 << d6 << 0
                                << ""
                                << ""
                                << ""
                                << "";
        };
        refused("server name", "vpn.qarn.test", "good", {}, v4, v6, dns4, dns6);
        // Written as it stands, the part after the line break would become a setting of its own,
        // and wg-quick runs PostUp as a command.
        refused("server line break", "172.30.0.1\nPostUp = touch /x", "good", {}, v4, v6, dns4, dns6);
        // Three parts instead of four: some address parsers fill in the missing one, so the full
        // form has to be asked for.
        refused("server short IPv4", "172.30.1", "good", {}, v4, v6, dns4, dns6);
        refused("server scoped IPv6", "fe80::1%eth0", "good", {}, v4, v6, dns4, dns6);
        refused("server key junk", "172.30.0.1", "not a key", {}, v4, v6, dns4, dns6);
        // configuration() turns this into the real server key with a line break behind it, so a
        // check that trims first would miss it.
        refused("server key line break", "172.30.0.1", "good\n", {}, v4, v6, dns4, dns6);
        refused("port 0", "172.30.0.1", "good", {0}, v4, v6, dns4, dns6);
        // With the row above, the two values just outside the valid range of 1 to 65535.
        refused("port 65536", "172.30.0.1", "good", {65536}, v4, v6, dns4, dns6);
        refused("no tunnel IPv4", "172.30.0.1", "good", {}, "", v6, dns4, dns6);
        refused("tunnel prefix 33", "172.30.0.1", "good", {}, "10.66.0.12/33", v6, dns4, dns6);
        refused("tunnel IPv4 line break", "172.30.0.1", "good", {}, "10.66.0.12/32\nPostUp = x", v6, dns4,
                dns6);
        // A comma would add a second network to the Address line.
        refused("tunnel IPv6 junk", "172.30.0.1", "good", {}, v4, "fd00::12/128, 0.0.0.0/0", dns4, dns6);
        refused("DNS name", "172.30.0.1", "good", {}, v4, v6, {QStringLiteral("dns.qarn.test")}, dns6);
        // An empty entry is refused, while an empty list is accepted, as the IPv6 DNS only row
        // shows.
        refused("DNS empty entry", "172.30.0.1", "good", {}, v4, v6, {QString()}, dns6);
        refused("IPv6 DNS line break", "172.30.0.1", "good", {}, v4, v6, dns4,
                {QStringLiteral("fd00::1\nx")});
    }
    void configuration()
    {
        QFETCH(bool, ipv6);
        QFETCH(QString, serverIp);
        QFETCH(QString, serverKey);
        QFETCH(QList<int>, ports);
        QFETCH(QString, tunnel4);
        QFETCH(QString, tunnel6);
        QFETCH(QStringList, dns4);
        QFETCH(QStringList, dns6);
        QFETCH(int, mtu);
        QFETCH(QString, address);
        QFETCH(QString, dns);
        QFETCH(QString, mtuLine);
        QFETCH(QString, endpoint);
        const QString key = serverKey == QLatin1String("good")     ? m_serverPub
                            : serverKey == QLatin1String("good\n") ? m_serverPub + QLatin1Char('\n')
                                                                   : serverKey;
        Rig rig(m_fakeWg);
        rig.settings.setWireguardKeyPair(m_storedPriv, m_storedPub);
        // The tunnel addresses reach the configuration through the settings, not as arguments, so
        // bad ones have to be refused when the file is made, not only when the server's answer
        // comes in.
        rig.settings.setWireguardKeyPairInfo(m_storedPub, tunnel4, tunnel6, kNow);
        LogCapture log;

        // The port 1194, the user name and the password appear nowhere in the expected text; the
        // endpoint's port comes from the WireGuard port list.
        const QString path =
            rig.provider.createConfigurationFile(ipv6, serverIp, {1194}, true, QStringLiteral("user"),
                                                 QStringLiteral("pass"), false, key, ports, dns4, dns6, mtu);

        // Checked before the rows part, so it holds for a refused configuration too.
        QCOMPARE(rig.provider.logPath, QStringLiteral("no-need"));
        if (address.isEmpty()) {
            QVERIFY(path.isEmpty());
            QVERIFY(!log.contains(m_storedPriv));
            return;
        }
        QVERIFY(!path.isEmpty());
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        // The file holds the private key, so group and others must have none of these rights.
        QCOMPARE(file.permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        // The line for the MTU is always there: without a value it stays empty, so two empty lines
        // stand before [Peer].
        const QString expected =
            QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = %2\nDNS = %3\n%4\n\n[Peer]\n"
                           "PublicKey = %5\nAllowedIPs = 0.0.0.0/0, ::/0\nEndpoint = %6\n");
        // One arg() call with all the values fills the places in a single pass, so a percent sign
        // inside a value can't be taken for a place.
        QCOMPARE(QString::fromUtf8(file.readAll()),
                 expected.arg(m_storedPriv, address, dns, mtuLine, m_serverPub, endpoint));

        // The log shows the configuration with the placeholder, and never the key itself.
        QVERIFY(!log.contains(m_storedPriv));
        QVERIFY(log.contains(QStringLiteral("Wireguard configuration : ")));
        QVERIFY(log.contains(QStringLiteral("PrivateKey = %client_priv_key%")));
        QVERIFY(log.contains(QStringLiteral("App public key : ") + m_storedPub));

        // The next configuration replaces the file; removing it leaves nothing on disk.
        const QString next = rig.provider.createConfigurationFile(ipv6, serverIp, {}, false, {}, {}, false,
                                                                  key, ports, dns4, dns6, mtu);
        QVERIFY(!next.isEmpty());
        // Creating the next file must itself remove the previous one, since nothing here has
        // called removeConfigurationFile() yet.
        QVERIFY(!QFile::exists(path));
        rig.provider.removeConfigurationFile();
        QVERIFY(!QFile::exists(next));
    }

    void configurationWithoutPrivateKey()
    {
        Rig rig(m_fakeWg);
        // The tunnel address is valid and so are the arguments below; only the private key,
        // cleared by the Rig, is absent.
        rig.settings.setWireguardKeyPairInfo(QString(), QStringLiteral("10.66.0.12/32"), QString(), kNow);
        QVERIFY(rig.provider
                    .createConfigurationFile(false, QStringLiteral("172.30.0.1"), {}, false, {}, {}, false,
                                             m_serverPub, {}, {}, {}, 0)
                    .isEmpty());
    }

    // A configuration that cannot be written whole gives no path and leaves no file behind.
    void configurationWriteFails()
    {
        Rig rig(m_fakeWg);
        rig.settings.setWireguardKeyPair(m_storedPriv, m_storedPub);
        rig.settings.setWireguardKeyPairInfo(m_storedPub, QStringLiteral("10.66.0.12/32"), QString(), kNow);
        QFile templateFile(QString::fromLatin1(WireGuardProvider::kTemplate));
        QVERIFY(templateFile.open(QIODevice::ReadOnly));
        const qint64 templateSize = templateFile.size();
        QVERIFY(templateSize > 0);

        // Files may grow to the template's size, not to the filled configuration's.
        QTemporaryDir tempDir;
        QVERIFY(tempDir.isValid());
        // Kept to put the variable back; a null value means it was not set at all, which differs
        // from set but empty.
        const QByteArray savedTmp = qgetenv("TMPDIR");
        // Qt takes its temporary directory from TMPDIR, so the configuration lands in an empty
        // directory where any leftover can be seen.
        qputenv("TMPDIR", QFile::encodeName(tempDir.path()));
        QString path;
        {
            // The placeholder %client_priv_key% has 17 characters and the key 44, so this value
            // alone adds 27 bytes, more than the 8 allowed. The block ends the limit before the
            // test writes anything else.
            FileSizeLimit limit(rlim_t(templateSize + 8));
            path = rig.provider.createConfigurationFile(false, QStringLiteral("172.30.0.1"), {}, false, {},
                                                        {}, false, m_serverPub, {}, {}, {}, 1380);
            // If the limit could not be set, an empty path below would prove nothing.
            QVERIFY(limit.isSet());
        }
        if (savedTmp.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", savedTmp);

        QVERIFY(path.isEmpty());
        // A file cut off halfway may already hold the private key, so it has to be removed, not
        // just left unreported.
        QCOMPARE(QDir(tempDir.path()).entryList(QDir::Files), QStringList());
    }

    // The real `wg`: the stored pair is a pair, and it survives in the keyring.
    void realWg()
    {
        const QString bundleWg = qEnvironmentVariable("QARN_BUNDLE_DIR") + QStringLiteral("/wg");
        QVERIFY2(QFile::exists(bundleWg), qPrintable(bundleWg));
        // Uses the bundle's wg directly in place of the counting script, so the pair comes from
        // the program that is shipped.
        Rig rig(bundleWg);
        rig.provider.processKeys(QStringList());
        QCOMPARE(rig.setKey.count(), 1);
        const QString pub = rig.setKey.at(0).at(1).toString();
        rig.provider.setKeyInfo(true, 0, pub, QStringLiteral("10.66.0.14/32"), QString());
        QVERIFY(rig.provider.isReady());

        // A second Settings object over the same home and keyring, made while the Rig still lives:
        // its private home is gone once the Rig is destroyed.
        Settings reloaded;
        QCOMPARE(reloaded.wireguardPub(), pub);
        // The public key and the private key are kept in different places; deriving one from the
        // other shows that they still belong together.
        QCOMPARE(runWg({QStringLiteral("pubkey")}, reloaded.wireguardPriv().toUtf8()), pub);
    }
};

QTEST_GUILESS_MAIN(TestWireGuardProvider)
#include "test_wireguardprovider.moc"
