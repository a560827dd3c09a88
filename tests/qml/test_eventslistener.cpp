// The DNS event listener and the DNS state on frames made by the DNS tool's own encoder and by
// openssl, and live through the tool's own sender.
#include "app/qmlregistrations.h"
#include "events/qarnevents.h"
#include "fakes/fakeqarn.h"
#include "fakes/fakeqmlapp.h"
#include "support/logcapture.h"
#include "utils/cipher.h"

#include <QJSEngine>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtTest>

#include <memory>
#include <thread>

using Qarnet::Dnsward::Cipher;
using Qarnet::Dnsward::QarnEvents;

namespace {

// Sixteen characters, the key length of AES-128. The tool's encoder, openssl and the listener,
// through qmlApp's eventsKey, all use this one key, so a frame fails to decrypt only where a test
// means it to.
const std::string kKey = "k3yOfSixteenChrs";
const qint64 kNow = 1767225600; // the listener's fixed clock, in seconds

QByteArray hex(const QByteArray& bytes)
{
    return bytes.toHex();
}

// A frame of the DNS tool: IV and ciphertext in hex.
QString toolFrame(const std::string& plaintext, const std::string& key = kKey)
{
    // A failed encryption gives an empty frame, which the listener refuses like any other bad one,
    // so a test that expects a change of state then fails.
    const Cipher::Result result = Cipher::Encrypt(key, plaintext);
    return result.ok ? QString::fromStdString(result.text) : QString();
}

// The defaults make an event that the listener accepts: its time equals the fixed clock and it
// carries no data.
QString eventFrame(const std::string& word, qint64 dateTime = kNow, const std::string& data = "")
{
    return toolFrame(QarnEvents::eventJson(dateTime, word, data, Cipher::Rand(16)));
}

// openssl enc on raw bytes: with nopad the caller's bytes are the whole plaintext, padding included.
QString opensslFrame(const QByteArray& plaintext, bool nopad)
{
    // The IV is fixed and takes one block of 16 bytes, so it fills the first 32 hex characters of
    // the frame, before the ciphertext.
    const QByteArray iv = "0123456789abcdef";
    QStringList args{"enc", "-aes-128-cbc",
                     "-K",  QString::fromLatin1(hex(QByteArray::fromStdString(kKey))),
                     "-iv", QString::fromLatin1(hex(iv))};
    // Without this option openssl adds the padding itself. With it the plaintext must already be a
    // multiple of 16 bytes, or openssl fails and the frame is empty.
    if (nopad)
        args << "-nopad";
    QProcess openssl;
    openssl.start("openssl", args);
    openssl.write(plaintext);
    // openssl reads its input to the end, so without closing the channel it would wait for more
    // until the time limit below.
    openssl.closeWriteChannel();
    if (!openssl.waitForFinished(10000) || openssl.exitCode() != 0)
        return QString();
    return QString::fromLatin1(hex(iv) + hex(openssl.readAllStandardOutput()));
}

} // namespace

class TestEventsListener : public QObject
{
    Q_OBJECT

private:
    // The engine owns the two fakes below as their parent, so those pointers are valid only from
    // init() to cleanup() of the same test.
    std::unique_ptr<QQmlEngine> m_engine;
    std::unique_ptr<QObject> m_root;
    Qarnet::Test::FakeQmlApp* m_app = nullptr;
    Qarnet::Test::FakeQarn* m_qarn = nullptr;

    QObject* listener() const { return m_root->property("listener").value<QObject*>(); }
    int state() const { return m_root->property("dns").value<QObject*>()->property("state").toInt(); }
    void send(const QString& message)
    {
        // The message goes straight to the QML function, past the socket, and is handled before
        // the call returns, so a test can read state() on the next line.
        QVERIFY(QMetaObject::invokeMethod(listener(), "handleMessage", Q_ARG(QVariant, message)));
    }
    void setClock(qint64 milliseconds)
    {
        // The listener's clock is a JavaScript function that returns milliseconds, whereas events
        // carry seconds. It is made by the same engine that runs the listener.
        QJSValue clock = m_engine->evaluate(QStringLiteral("(function() { return %1 })").arg(milliseconds));
        listener()->setProperty("now", QVariant::fromValue(clock));
    }

private slots:
    void initTestCase() { Qarnet::registerQarnQmlTypes(); }

    void init()
    {
        m_engine = std::make_unique<QQmlEngine>();
        m_app = new Qarnet::Test::FakeQmlApp(m_engine.get());
        m_qarn = new Qarnet::Test::FakeQarn(m_engine.get());
        m_app->setProperty("eventsKey", QString::fromStdString(kKey));
        m_qarn->setState("connected");
        // Both context properties must be set before the component is created, since its documents
        // look these names up.
        m_engine->rootContext()->setContextProperty("qmlApp", m_app);
        m_engine->rootContext()->setContextProperty("qarn", m_qarn);
        QQmlComponent component(m_engine.get());
        component.setData("import QtQuick\nimport \"qrc:/qml\"\nimport \"qrc:/qml/features\"\n"
                          "Item { property alias listener: l; property alias dns: d\n"
                          "  QarnEventsListener { id: l }\n  DnsState { id: d; listener: l } }",
                          QUrl("qrc:/qml/test-root.qml"));
        m_root.reset(component.create());
        QVERIFY2(m_root, qPrintable(component.errorString()));
        // The extra 999 ms show that the listener drops the part of a second. An event 10 s behind
        // is 10.999 s old by this clock, yet must be accepted, while one 11 s ahead, 10.001 s
        // away, must not.
        setClock(kNow * 1000 + 999);
    }

    void cleanup()
    {
        // The QML objects must go before the engine that runs them.
        m_root.reset();
        m_engine.reset();
    }

    void listensOnTheLoopback()
    {
        QObject* server = listener()->property("server").value<QObject*>();
        QVERIFY(server->property("listen").toBool());
        QCOMPARE(server->property("host").toString(), QString("127.0.0.1"));
        QCOMPARE(server->property("port").toInt(), 63345);
        // An empty error text shows that the server really got the port, which liveSender()
        // connects to later.
        QCOMPARE(server->property("errorString").toString(), QString());
    }

    void eventWords_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<int>("expected");
        QTest::newRow("ok") << "DNS_OK" << 3;
        QTest::newRow("unknown") << "DNS_UNKNOWN" << 2;
        QTest::newRow("list") << "DNS_ERR_LIST" << 2;
        QTest::newRow("leak") << "DNS_ERR_LEAK" << 4;
        QTest::newRow("disabled") << "DNS_DISABLED" << 0;
        // A word that the interface does not know ends in the same state as DNS_UNKNOWN.
        QTest::newRow("other word") << "DNS_SOMETHING" << 2;
    }

    void eventWords()
    {
        QFETCH(QString, word);
        QFETCH(int, expected);
        // Every row starts from state 2, so a result of 0, 3 or 4 can only come from the second
        // event.
        send(eventFrame("DNS_UNKNOWN"));
        QCOMPARE(state(), 2);
        send(eventFrame(word.toStdString()));
        QCOMPARE(state(), expected);
    }

    void opensslFrameIsRead()
    {
        // openssl pads the text itself here, which checks the listener against an independent
        // AES-128-CBC and not only against the tool's own encoder.
        const QString frame = opensslFrame(
            QByteArray::fromStdString(QarnEvents::eventJson(kNow, "DNS_ERR_LEAK", "", "salt")), false);
        QVERIFY(!frame.isEmpty());
        send(frame);
        QCOMPARE(state(), 4);
    }

    // Each bad frame changes nothing, and the next good frame still works.
    void badFrames_data()
    {
        QTest::addColumn<QString>("frame");
        QTest::addColumn<QString>("logged");
        const QString good = eventFrame("DNS_ERR_LEAK");
        QString nonHex = good;
        // Characters 40 and 41 lie behind the 32 of the IV and are the two digits of one
        // ciphertext byte. The length stays right, so only the digits are at fault.
        nonHex[40] = 'z';
        nonHex[41] = 'z';
        const std::string json = QarnEvents::eventJson(kNow, "DNS_ERR_LEAK", "", "s");
        // Whole blocks of JSON and blanks, then a last block ending in 0, or 16 bytes of 17.
        QByteArray blocks = QByteArray::fromStdString(json);
        // Rounds up to whole blocks: 70 bytes would become (70 + 15) / 16 * 16 = 80. Blanks after
        // a JSON object are allowed, so the text stays readable and only the last block is wrong.
        blocks = blocks.leftJustified((blocks.size() + 15) / 16 * 16, ' ');
        const QByteArray zeroPad = blocks + QByteArray(15, ' ') + QByteArray(1, '\0');
        // PKCS padding bytes run from 1 to 16, so 17 claims more than a block, just as the 0 above
        // claims nothing.
        const QByteArray pad17 = blocks + QByteArray(16, 17);
        // 62 characters are 31 bytes, one short of the IV and a single block.
        QTest::newRow("62 hex characters") << good.left(62) << "invalid ciphertext len";
        QTest::newRow("empty") << QString() << "invalid ciphertext len";
        QTest::newRow("odd length") << good + "a"
                                    << "cbc ciphertext must be a positive multiple of the block size";
        // 80 characters are 40 bytes: 16 of IV, one whole block and 8 bytes of the next.
        QTest::newRow("IV only and a half block") << good.left(80) << "multiple of the block size";
        QTest::newRow("not a whole block") << good + "0123456789abcdef"
                                           << "multiple of the block size";
        QTest::newRow("non-hex") << nonHex << "";
        // A wrong key yields arbitrary bytes, which may fail at the padding or only as JSON, so no
        // particular log text is expected.
        QTest::newRow("wrong key") << toolFrame(json, "another16bytekey") << "";
        QTest::newRow("padding byte 0") << opensslFrame(zeroPad, true) << "pkcs#5 padding corrupt";
        QTest::newRow("padding byte 17") << opensslFrame(pad17, true) << "pkcs#5 padding corrupt";
        QTest::newRow("not JSON") << toolFrame("DNS_ERR_LEAK, trust me") << "";
        QTest::newRow("JSON but no object") << toolFrame("\"DNS_ERR_LEAK\"") << "";
        // The limit applies to the frame as sent: 2100 bytes of data are over 4200 hex characters,
        // although the plaintext itself is below 4 KiB.
        QTest::newRow("over 4 KiB") << toolFrame(QarnEvents::eventJson(kNow, "DNS_ERR_LEAK",
                                                                       std::string(2100, 'x'), "s"))
                                    << "dropped a message";
    }

    void badFrames()
    {
        QFETCH(QString, frame);
        QFETCH(QString, logged);
        send(eventFrame("DNS_UNKNOWN"));
        QCOMPARE(state(), 2);
        // The capture starts after the first good frame, so it holds only what the bad one logs.
        LogCapture log;
        send(frame);
        QCOMPARE(state(), 2);
        if (!logged.isEmpty())
            QVERIFY2(log.texts().join('\n').contains(logged), qPrintable(log.texts().join('\n')));
        // The "{Event}" line belongs to events that were accepted, so a refused frame must not
        // leave one.
        QVERIFY(!log.texts().join('\n').contains("{Event}"));
        send(eventFrame("DNS_OK"));
        QCOMPARE(state(), 3);
    }

    void clockRule_data()
    {
        QTest::addColumn<QString>("plaintext");
        QTest::addColumn<bool>("accepted");
        const auto at = [](qint64 t) {
            return QString::fromStdString(QarnEvents::eventJson(t, "DNS_ERR_LEAK", "", "s"));
        };
        QTest::newRow("now") << at(kNow) << true;
        QTest::newRow("10 s ahead") << at(kNow + 10) << true;
        QTest::newRow("10 s behind") << at(kNow - 10) << true;
        QTest::newRow("11 s ahead") << at(kNow + 11) << false;
        QTest::newRow("11 s behind") << at(kNow - 11) << false;
        QTest::newRow("no date_time") << R"({"event":"DNS_ERR_LEAK","salt":"s"})" << false;
        // The last two times are within the window by value but are a text and a fraction; only a
        // whole number counts.
        QTest::newRow("date_time a text")
            << QString(R"({"date_time":"%1","event":"DNS_ERR_LEAK"})").arg(kNow) << false;
        QTest::newRow("date_time a fraction")
            << QString(R"({"date_time":%1.5,"event":"DNS_ERR_LEAK"})").arg(kNow) << false;
    }

    void clockRule()
    {
        QFETCH(QString, plaintext);
        QFETCH(bool, accepted);
        // Starts from state 3, so an accepted leak event shows as 4 and a refused one leaves 3.
        send(eventFrame("DNS_OK"));
        LogCapture log;
        send(toolFrame(plaintext.toStdString()));
        QCOMPARE(state(), accepted ? 4 : 3);
        // The list must hold this exact line, and the same one serves for a time that is too far
        // off, missing or of the wrong type.
        QCOMPARE(log.texts().contains("ERROR: Skip event with incorrect time"), !accepted);
    }

    void connectionWords()
    {
        m_qarn->setState("stopped");
        QCOMPARE(state(), 0);
        // While the connection is stopped, even valid events leave the state at 0. From "prepare"
        // on they count again.
        for (const char* word : {"DNS_OK", "DNS_ERR_LEAK", "DNS_UNKNOWN"}) {
            send(eventFrame(word));
            QCOMPARE(state(), 0);
        }
        m_qarn->setState("prepare");
        QCOMPARE(state(), 2);
        send(eventFrame("DNS_ERR_LEAK"));
        QCOMPARE(state(), 4);
        send(eventFrame("DNS_OK"));
        QCOMPARE(state(), 3);
        m_qarn->setState("connected"); // other words leave it
        QCOMPARE(state(), 3);
        m_qarn->setState("reconnecting");
        QCOMPARE(state(), 2);
    }

    void logLines()
    {
        LogCapture log;
        send(eventFrame("DNS_OK"));
        for (const QString& line : log.texts())
            QVERIFY2(!line.contains("DNS_OK"), qPrintable(line));
        // Two bytes of UTF-8 become two characters, one per byte.
        const std::string leak = QarnEvents::eventJson(kNow, "DNS_ERR_LEAK", "caf\xc3\xa9", "s");
        send(toolFrame(leak));
        const QString expected =
            QStringLiteral("{Event} ") + QString::fromLatin1(leak.data(), int(leak.size()));
        // Guards the expected text itself: had the encoder escaped the two bytes, the comparison
        // below would not test how they are turned into characters.
        QVERIFY(expected.contains(QChar(0xc3)) && expected.contains(QChar(0xa9)));
        QVERIFY2(log.texts().contains(expected), qPrintable(log.texts().join('\n')));
        QCOMPARE(state(), 4);
    }

    void framesBeforeTheKeyAreDroppedQuietly()
    {
        m_app->setProperty("eventsKey", QString());
        LogCapture log;
        send(eventFrame("DNS_ERR_LEAK"));
        send(eventFrame("DNS_ERR_LEAK"));
        QCOMPARE(state(), 0);
        // Two frames are dropped but only the first is logged, and not as a warning.
        QCOMPARE(log.texts().filter("no key").size(), 1);
        QVERIFY(log.textsOfType(QtWarningMsg).isEmpty());
        m_app->setProperty("eventsKey", QString::fromStdString(kKey));
        // Raised so that the listener is told of the new key before the next frame arrives.
        emit m_app->eventsKeyChanged(QString::fromStdString(kKey));
        send(eventFrame("DNS_ERR_LEAK"));
        QCOMPARE(state(), 4);
    }

    // The DNS tool's own sender over a real connection, on the real clock.
    void liveSender()
    {
        // The sender gets no time from the test, so the clock fixed in init() would make the
        // listener refuse its event.
        listener()->setProperty(
            "now", QVariant::fromValue(m_engine->evaluate("(function() { return Date.now() })")));
        bool sent = false;
        std::string error;
        // The sender runs in its own thread because the listener needs this thread's event loop to
        // answer it; the waiting check below keeps that loop running.
        std::thread sender([&] {
            auto events = QarnEvents::NewQarnEvents(63345, kKey);
            if (events && events->active())
                sent = events->Emit(QarnEvents::kDnsOk, "", &error);
        });
        QTRY_VERIFY_WITH_TIMEOUT(state() == 3, 10000);
        // The other thread writes `sent` and `error`, so they may be read only after the join.
        sender.join();
        QVERIFY2(sent, error.c_str());
    }
};

QTEST_MAIN(TestEventsListener)
#include "test_eventslistener.moc"
