// The translation catalogues: the English catalogue shows the product's English texts where they
// differ from the source, the four hold the same messages, Swedish, German and Norwegian leave none
// unfinished and keep every placeholder, tag, link and mnemonic, and lupdate over the sources
// changes nothing in them.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJSEngine>
#include <QMap>
#include <QProcess>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

namespace {

// English is included because it is a real catalogue with texts of its own; the checks that loop
// over this list apply to it as well.
const QStringList kLanguages{QStringLiteral("en"), QStringLiteral("sv"), QStringLiteral("de"),
                             QStringLiteral("no")};

// One entry of a .ts file. A plain translation gives one text, a message with plural forms one
// text per form.
struct Message
{
    QString state; // "", "unfinished", "vanished" or "obsolete"
    QStringList texts;
};
using Key = QPair<QString, QString>; // context, source
using Catalogue = QMap<Key, Message>;

// Reads a .ts file in one forward pass. An unreadable or malformed file gives an empty catalogue,
// which sameMessagesEverywhere() turns into a failure.
Catalogue readTs(const QString& path)
{
    Catalogue out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return out;
    QXmlStreamReader xml(&file);
    QString context;
    QString source;
    Message message;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The name stands once at the head of each context and holds for all messages up to
            // the next one.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Cleared for each message, so the plural forms of the one before are not carried
            // over.
            source.clear();
            message = Message();
        } else if (xml.name() == QLatin1String("source")) {
            source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            // A finished translation has no type attribute, which gives the empty state.
            message.state = xml.attributes().value(QLatin1String("type")).toString();
            // Numerus forms are children; a plain translation is text.
            QString text;
            // Text may arrive in several pieces, so it is appended. Between plural forms it is
            // only the file's indentation, which is dropped because the forms fill the list.
            while (!xml.atEnd()) {
                xml.readNext();
                if (xml.isCharacters())
                    text += xml.text();
                else if (xml.isStartElement() && xml.name() == QLatin1String("numerusform"))
                    message.texts << xml.readElementText();
                else if (xml.isEndElement() && xml.name() == QLatin1String("translation"))
                    break;
            }
            // An empty plain translation is stored as one empty string, not as an empty list, so
            // nothingUnfinished() can find it.
            if (message.texts.isEmpty())
                message.texts << text;
            // Stored at the end of the translation, after the source has been read. A repeated
            // pair of context and source replaces the earlier entry.
            out.insert({context, source}, message);
        }
    }
    // A file that breaks off halfway would look like a catalogue with fewer messages, so the part
    // already read is thrown away.
    if (xml.hasError())
        out.clear();
    return out;
}

QString tsPath(const QString& dir, const QString& language)
{
    // With "/tmp/x" and "sv" this gives "/tmp/x/project_sv.ts".
    return QStringLiteral("%1/project_%2.ts").arg(dir, language);
}

// True while the sources still use the message. An unfinished translation counts as active.
bool active(const Message& message)
{
    return message.state != QLatin1String("vanished") && message.state != QLatin1String("obsolete");
}

// What a translation must keep of its source.
QStringList shape(const QString& text)
{
    // Matches %1 to two digits, %n and the localized %L1.
    static const QRegularExpression placeholder(QStringLiteral("%L?(\\d{1,2}|n)"));
    // Captures the slash and the name only, so <br> and <br/> count as the same tag. Attributes
    // are left to the link pattern.
    static const QRegularExpression tag(QStringLiteral("<\\s*(/?)\\s*([A-Za-z][A-Za-z0-9]*)[^>]*>"));
    // The back reference ends the link at the same kind of quote that opened it.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*([\"'])(.*?)\\1"));
    // An ampersand directly before a letter or digit, as in "&File". The look-arounds leave out
    // the escaped "&&" and entities such as "&amp;" or "&#39;"; a free-standing "&" has no word
    // character after it.
    static const QRegularExpression mnemonic(QStringLiteral("(?<!&)&(?![a-z]+;|#\\d+;)(?=\\w)"));
    QStringList parts;
    // For <a href="x">%1</a> the four loops and the sort yield "link x", "placeholder %1", "tag
    // /a", "tag a".
    for (auto it = placeholder.globalMatch(text); it.hasNext();)
        parts << QStringLiteral("placeholder ") + it.next().captured();
    for (auto it = tag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        parts << QStringLiteral("tag ") + m.captured(1) + m.captured(2).toLower();
    }
    for (auto it = href.globalMatch(text); it.hasNext();)
        parts << QStringLiteral("link ") + it.next().captured(2);
    // Only the number of mnemonics counts, since a translation may choose another letter. The loop
    // header therefore steps over each match without looking at it.
    for (auto it = mnemonic.globalMatch(text); it.hasNext(); it.next())
        parts << QStringLiteral("mnemonic");
    // Sorted, so a translation may change the word order. Duplicates stay in the list, so a
    // placeholder used twice must appear twice.
    parts.sort();
    return parts;
}

} // namespace

// Checks two forms of the catalogues: the .ts files in the source directory, read by readTs(), and
// the compiled .qm files in the program's resources, loaded by QTranslator.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void cataloguesLoad()
    {
        for (const QString& language : kLanguages) {
            QTranslator translator;
            QVERIFY2(translator.load(QStringLiteral(":/translations/project_%1.qm").arg(language)),
                     qPrintable(language));
            // A catalogue without any message can load successfully, so this is checked as well.
            QVERIFY(!translator.isEmpty());
        }
    }

    // English users see the product's English where it differs from the source text.
    void englishTexts_data()
    {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("english");
        // Each row is context, source text and expected English. The source must match the one in
        // the code to the letter, trailing blank included, because it is the lookup key.
        const char* rows[][3] = {
            {"AccountSettingsView", "Acknowledgements", "Acknowledgments"},
            {"AccountSettingsView", "Privacy policy", "Privacy Policy"},
            {"AccountSettingsView", "Terms of service", "Terms of Service"},
            {"AccountSettingsView", "Username: %1 ", "Username: %1"},
            {"ConnectionParametersSettingsMainView", "Add DNS server", "Add a DNS server"},
            {"ConnectionParametersSettingsMainView", "MTU default", "Default MTU"},
            {"DNSPopup", "Add custom DNS server", "Add a custom DNS server"},
            {"DNSPopup", "DNS server IPv4 or IPv6", "Enter an IPv4 or IPv6 DNS server"},
            {"QarnComboBox", "Choose the best server automatically", "Best server automatically"},
            {"QarnComboBox", "Choose the best server in %1", "Best server in %1"},
            {"QarnComboBox", "Choose the best entry server automatically", "Best entry server automatically"},
            {"QarnComboBox", "Choose the best exit server automatically", "Best exit server automatically"},
            {"QarnComboBox", "Choose the best entry server in %1", "Best entry server in %1"},
            {"QarnComboBox", "Choose the best exit server in %1", "Best exit server in %1"},
            {"ServerSelector", "Enter country name or city name...", "Search for country or region..."},
            {"ServerSelector", "Enter country name...", "Search for country..."},
            {"SettingsBody", "Activate killswitch on system boot", "Always-on killswitch"},
            {"SettingsBody", "Enable killswitch while app is running", "Activate killswitch while connected"},
            {"VpnPage", "from", "via"},
            {"main", "Retry", "Check again"},
            {"main", "VPN Info", "Remove keys"},
            {"Qarnet::Application",
             "Enjoy your privacy! You are now browsing the internet completely anonymously.",
             "Enjoy your privacy! You are now browsing the internet securely."},
            {"Qarnet::Application", "Reconnected to QARN after keys regeneration!",
             "Reconnected to QARN after WireGuard key regeneration."},
            {"Qarnet::Qarn::QarnProcess",
             "Too many key generations. Key regeneration will be available in 20 minutes.",
             "Too many key regenerations. Please wait 20 minutes until you try again."},
            {"Qarnet::QmlApp", "/en/faq/client/explanation-enable-beta-updates",
             "/en/faq/client/explanation-receive-beta-updates"},
            {"Qarnet::QmlApp", "/en/faq/client/explanation-use-recommended-encryption",
             "/en/faq/client/explanation-use-recommended-encryption-suite"},
            {"Qarnet::QmlApp", "/en/faq/client/mtu", "/en/faq/client/explanation-mtu"},
        };
        // Context and source form the row's name, so a single text can be run or found in the
        // output by it.
        for (const auto& row : rows)
            QTest::addRow("%s: %s", row[0], row[1]) << row[0] << row[1] << row[2];
    }
    // Follows one text through three stages: the .ts file, the C++ lookup and the QML lookup.
    void englishTexts()
    {
        QFETCH(QString, context);
        QFETCH(QString, source);
        QFETCH(QString, english);
        const Catalogue en = readTs(tsPath(QStringLiteral(QARN_TS_DIR), QStringLiteral("en")));
        const auto message = en.constFind({context, source});
        QVERIFY2(message != en.cend(), "the English table's row is in the catalogue");
        // value(0) gives an empty string when there is no text, so the comparison fails without
        // reading out of range.
        QCOMPARE(message->texts.value(0), english);
        // A document that has not landed yet keeps its row as a vanished entry, out of the .qm.
        if (!active(*message))
            QSKIP("the message is not in the sources yet");

        QTranslator translator;
        QVERIFY(translator.load(QStringLiteral(":/translations/project_en.qm")));
        // Installing does not pass ownership. If a comparison below returns early, the destructor
        // of the translator takes it out of the application.
        QCoreApplication::installTranslator(&translator);
        const QByteArray c = context.toUtf8();
        const QByteArray s = source.toUtf8();
        // translate() returns the source text when it finds no entry. The expected English differs
        // from the source in every row, so a missing entry cannot pass.
        QCOMPARE(QCoreApplication::translate(c.constData(), s.constData()), english);
        // qsTranslate() comes with the QML engine. Context and source are handed over as global
        // variables, so quotes or slashes in them need no escaping in the script.
        QQmlEngine engine;
        engine.globalObject().setProperty(QStringLiteral("ctx"), context);
        engine.globalObject().setProperty(QStringLiteral("src"), source);
        QCOMPARE(engine.evaluate(QStringLiteral("qsTranslate(ctx, src)")).toString(), english);
        QCoreApplication::removeTranslator(&translator);
    }

    // The key-limit message asks to remove unused keys and check again, keeping its link's place.
    void englishKeyLimitText()
    {
        // The lookup goes through value(), so a missing message gives an empty text and fails the
        // first check.
        const Catalogue en = readTs(tsPath(QStringLiteral(QARN_TS_DIR), QStringLiteral("en")));
        const QString text =
            en.value({QStringLiteral("Qarnet::Qarn::QarnProcess"),
                      QStringLiteral("You cannot have more than %1 public keys. <br>Check ")})
                .texts.value(0);
        QVERIFY2(text.contains(QLatin1String("Remove")) && text.contains(QLatin1String("check again")),
                 qPrintable(text));
        // The source ends in "Check " with a blank, and the link is put after it. Without the
        // blank, link and text would run together.
        QVERIFY(text.endsWith(QLatin1Char(' ')));
    }

    // The keys come out of the map sorted, so the order of messages in the files does not matter.
    // A message must also be active or retired in all languages alike; whether it is finished is
    // left to nothingUnfinished().
    void sameMessagesEverywhere()
    {
        const Catalogue en = readTs(tsPath(QStringLiteral(QARN_TS_DIR), QStringLiteral("en")));
        QVERIFY(!en.isEmpty());
        for (const QString& language : kLanguages) {
            const Catalogue other = readTs(tsPath(QStringLiteral(QARN_TS_DIR), language));
            QCOMPARE(other.keys(), en.keys());
            for (auto it = en.cbegin(); it != en.cend(); ++it)
                QCOMPARE(active(other.value(it.key())), active(it.value()));
        }
    }

    void nothingUnfinished()
    {
        for (const QString& language : kLanguages) {
            const Catalogue catalogue = readTs(tsPath(QStringLiteral(QARN_TS_DIR), language));
            for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
                const QString where =
                    QStringLiteral("%1 %2 | %3").arg(language, it.key().first, it.key().second);
                // Vanished entries are not skipped: their texts must be filled too, so they are
                // ready if the message returns.
                QVERIFY2(it->state != QLatin1String("unfinished"), qPrintable(where));
                // Goes through every plural form, so one empty form among filled ones is enough to
                // fail.
                for (const QString& text : it->texts)
                    QVERIFY2(!text.isEmpty(), qPrintable(where));
            }
        }
    }

    // The source text is the second half of the key, so it needs no separate lookup. Each plural
    // form is compared on its own, which means that %n must stand in all of them.
    void placeholdersTagsAndLinksKept()
    {
        for (const QString& language : kLanguages) {
            const Catalogue catalogue = readTs(tsPath(QStringLiteral(QARN_TS_DIR), language));
            for (auto it = catalogue.cbegin(); it != catalogue.cend(); ++it) {
                for (const QString& text : it->texts) {
                    const QString where =
                        QStringLiteral("%1 %2 | %3: %4").arg(language, it.key().first, it.key().second, text);
                    QVERIFY2(shape(text) == shape(it.key().second), qPrintable(where));
                }
            }
        }
    }

    // The committed catalogues are what lupdate makes of the sources: nothing added, nothing dropped.
    void lupdateChangesNothing()
    {
        // lupdate rewrites its target files in place, so it works on copies and the source
        // directory stays untouched. The copies keep their names, as tsPath() serves both
        // directories.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        for (const QString& language : kLanguages)
            QVERIFY(QFile::copy(tsPath(QStringLiteral(QARN_TS_DIR), language), tsPath(dir.path(), language)));
        const QString project = dir.filePath(QStringLiteral("project.json"));
        QProcess generate;
        // Runs a CMake script that writes the project description for lupdate. The -D definitions
        // stand before -P, because CMake defines only those for the script.
        generate.start(QStringLiteral(QARN_CMAKE),
                       {QStringLiteral("-DIN_FILE=" QARN_LUPDATE_PROJECT),
                        QStringLiteral("-DOUT_FILE=") + project, QStringLiteral("-P"),
                        QStringLiteral(QARN_LUPDATE_GENERATOR)});
        // False both when the program could not be started and when it exceeds the minute, so the
        // exit code is read only after a finished run.
        QVERIFY(generate.waitForFinished(60000));
        QCOMPARE(generate.exitCode(), 0);

        QStringList arguments{QStringLiteral("-project"), project};
        // The build passes the options as one string. It is split at blanks, so a single option
        // cannot contain one.
        arguments << QStringLiteral(QARN_LUPDATE_OPTIONS).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // What follows -ts is taken as target files, so this comes last.
        arguments << QStringLiteral("-ts");
        for (const QString& language : kLanguages)
            arguments << tsPath(dir.path(), language);
        QProcess lupdate;
        // With both channels merged, the failure message below holds the error output too.
        lupdate.setProcessChannelMode(QProcess::MergedChannels);
        lupdate.start(QStringLiteral(QARN_LUPDATE), arguments);
        QVERIFY(lupdate.waitForFinished(120000));
        QVERIFY2(lupdate.exitCode() == 0, lupdate.readAll().constData());

        for (const QString& language : kLanguages) {
            // Compares keys and states, not the texts. A message removed from the sources keeps
            // its key but turns from finished to vanished, and is listed as "now vanished: ...";
            // an entirely new one is listed as added.
            const Catalogue before = readTs(tsPath(QStringLiteral(QARN_TS_DIR), language));
            const Catalogue after = readTs(tsPath(dir.path(), language));
            QStringList changes;
            for (auto it = after.cbegin(); it != after.cend(); ++it) {
                if (!before.contains(it.key()))
                    changes << QStringLiteral("added %1 | %2").arg(it.key().first, it.key().second);
                else if (before.value(it.key()).state != it->state)
                    changes
                        << QStringLiteral("now %1: %2 | %3").arg(it->state, it.key().first, it.key().second);
            }
            // The first loop sees only keys that lupdate left in the copy, so those it removed
            // need a pass from the other side.
            for (auto it = before.cbegin(); it != before.cend(); ++it) {
                if (!after.contains(it.key()))
                    changes << QStringLiteral("dropped %1 | %2").arg(it.key().first, it.key().second);
            }
            QVERIFY2(
                changes.isEmpty(),
                qPrintable(language + QStringLiteral(": ") + changes.join(QStringLiteral("; ")) +
                           QStringLiteral(" (run the update_translations target and fill the catalogues)")));
        }
    }
};

// A core application is enough: the translators and the QML engine's script evaluation need no
// window system.
QTEST_GUILESS_MAIN(TestTranslations)
#include "test_translations.moc"
