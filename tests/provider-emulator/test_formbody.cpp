// Strict form-body decoding of the provider emulator: what a correct encoder writes decodes to the original,
// what it never writes is refused.
#include "formbody.h"

#include <QTest>
#include <QUrl>

using Qarnet::Emulator::FormBody;

// Runs FormBody::decode over two tables. Qt calls each test once for every row that the slot of
// the same name ending in _data adds. Accepted bodies are compared field by field, refused ones
// must leave an error text and no fields.
class TestFormBody : public QObject
{
    Q_OBJECT

private slots:
    void decodesEncodedText_data();
    void decodesEncodedText();
    void refusesFaultyEncoding_data();
    void refusesFaultyEncoding();
};

void TestFormBody::decodesEncodedText_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected"); // key, value, key, value, ...

    QString every;
    // Runs through printable ASCII, 0x20 to 0x7e. The characters added after the loop take two,
    // three and four bytes in UTF-8, and tab and newline are control characters.
    for (int c = 0x20; c < 0x7f; ++c)
        every += QChar(c);
    every += QStringLiteral("\u00f6\u20ac\U0001F600\t\n");
    QTest::newRow("every character, fully encoded")
        << QByteArray("message=" + QUrl::toPercentEncoding(every)) << QStringList{"message", every};
    QTest::newRow("plus is a blank, %2B a plus") << QByteArray("p=a+b%2Bc") << QStringList{"p", "a b+c"};
    QTest::newRow("lower-case hex") << QByteArray("p=%c3%b6") << QStringList{"p", QStringLiteral("\u00f6")};
    QTest::newRow("bracketed key, order kept")
        << QByteArray("username=u&data%5Bipv6_enabled%5D=1&a=")
        << QStringList{"username", "u", "data[ipv6_enabled]", "1", "a", ""};
    QTest::newRow("characters a query holds raw")
        << QByteArray("k=!$'()*,;:@/?[]-._~") << QStringList{"k", "!$'()*,;:@/?[]-._~"};
    QTest::newRow("key without a value") << QByteArray("flag") << QStringList{"flag", ""};
    QTest::newRow("empty body") << QByteArray() << QStringList{};
}

void TestFormBody::decodesEncodedText()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    const FormBody form = FormBody::decode(body);
    QVERIFY2(form.ok(), qPrintable(form.error()));
    // Flattening the pairs lets one comparison check names, values, their number and their order.
    QStringList got;
    for (const auto& field : form.fields())
        got << field.first << field.second;
    QCOMPARE(got, expected);
}

void TestFormBody::refusesFaultyEncoding_data()
{
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("raw blank") << QByteArray("p=a b");
    QTest::newRow("raw non-ASCII") << QByteArray("p=\xc3\xb6");
    QTest::newRow("percent sign unescaped") << QByteArray("p=100%");
    QTest::newRow("short escape") << QByteArray("p=%4");
    QTest::newRow("non-hex escape") << QByteArray("p=%zz");
    QTest::newRow("equals sign in a value") << QByteArray("p=a=b");
    // The second "&" follows the first at once, so an empty field lies between them.
    QTest::newRow("ampersand splits a value into an empty field") << QByteArray("p=a&&b=c");
    QTest::newRow("trailing ampersand") << QByteArray("p=a&");
    QTest::newRow("empty key") << QByteArray("=v");
    // C3 opens a two-byte UTF-8 sequence whose second byte never comes, although the escape itself
    // is well formed.
    QTest::newRow("escaped bytes not UTF-8") << QByteArray("p=%C3");
    QTest::newRow("key twice") << QByteArray("p=a&p=b");
    QTest::newRow("raw quote") << QByteArray("p=\"x\"");
}

void TestFormBody::refusesFaultyEncoding()
{
    QFETCH(QByteArray, body);
    const FormBody form = FormBody::decode(body);
    QVERIFY(!form.ok());
    QVERIFY(!form.error().isEmpty());
    // One fault discards the whole body: in "p=a&p=b" the first pair is good, yet it must not be
    // handed out.
    QVERIFY(form.fields().isEmpty());
}

// The decoder needs no event loop, so no application object is created.
QTEST_APPLESS_MAIN(TestFormBody)
#include "test_formbody.moc"
