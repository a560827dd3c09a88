// Build-time asset tool: renders the interface's SVG artwork and the country flags to PNG at their
// fixed pixel sizes, copies fonts and scripts beside them, and writes the resource file listing all.
//
//   qarn-svgrender --out DIR --qrc FILE [--flags FLAG_ICONS_DIR]
//                  [--image SVG ALIAS SIZE]... [--blank ALIAS SIZE]... [--copy FILE ALIAS]...
//
// ALIAS is the resource path without the leading ":/"; SIZE is WIDTHxHEIGHT or one number. A blank
// is a fully transparent picture.
// A file that fails to render, or renders to nothing, fails the whole run.
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSize>
#include <QSvgRenderer>
#include <QXmlStreamWriter>

#include <cstdio>
#include <map>

namespace {

struct Failure
{
    QString text;
};

[[noreturn]] void fail(const QString& text)
{
    throw Failure{text};
}

QSize parseSize(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    bool okW = false;
    bool okH = true;
    const int w = parts.value(0).toInt(&okW);
    const int h = parts.size() == 1 ? w : parts.value(1).toInt(&okH);
    if (!okW || !okH || parts.size() > 2 || w <= 0 || h <= 0)
        fail(QStringLiteral("bad size '%1'").arg(text));
    return {w, h};
}

// Writes only when the content differs, so unchanged entries keep their time stamps.
void writeIfChanged(const QString& path, const QByteArray& data)
{
    QFile old(path);
    if (old.open(QIODevice::ReadOnly) && old.readAll() == data)
        return;
    old.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        fail(QStringLiteral("cannot make the folder of %1").arg(path));
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(data) != data.size() || !out.commit())
        fail(QStringLiteral("cannot write %1").arg(path));
}

QByteArray readAll(const QString& path)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    return in.readAll();
}

bool anythingDrawn(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) != 0)
                return true;
        }
    }
    return false;
}

// Qt Svg drops a radial gradient that leaves out its radius, and with it every gradient that
// inherits its stops; SVG's default is half the box.
QByteArray withGradientRadius(QByteArray document)
{
    static const QRegularExpression gradient(QStringLiteral("<radialGradient\\b[^>]*>"));
    static const QRegularExpression radius(QStringLiteral("\\sr\\s*="));
    QString text = QString::fromUtf8(document);
    QString out;
    qsizetype last = 0;
    for (auto it = gradient.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(last, m.capturedStart() - last);
        QString tag = m.captured();
        if (!radius.match(tag).hasMatch())
            tag.insert(int(QStringLiteral("<radialGradient").size()), QStringLiteral(" r=\"0.5\""));
        out += tag;
        last = m.capturedEnd();
    }
    out += QStringView(text).mid(last);
    return out.toUtf8();
}

// Warnings of the SVG parser while one file renders: a shape it skipped is a fault of the picture.
QStringList g_warnings;

void collectWarnings(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_warnings << text;
}

QByteArray encode(const QImage& image, const QString& png)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    if (!image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG"))
        fail(QStringLiteral("cannot encode %1").arg(png));
    return data;
}

void blank(const QString& png, QSize size)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    writeIfChanged(png, encode(image, png));
}

void render(const QString& svg, const QString& png, QSize size)
{
    g_warnings.clear();
    struct Collect
    {
        QtMessageHandler previous = qInstallMessageHandler(collectWarnings);
        ~Collect() { qInstallMessageHandler(previous); }
    } collect;
    QSvgRenderer renderer(withGradientRadius(readAll(svg)));
    if (!renderer.isValid())
        fail(QStringLiteral("%1 is not a valid SVG document").arg(svg));
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    if (!g_warnings.isEmpty())
        fail(QStringLiteral("%1: %2").arg(svg, g_warnings.join(QStringLiteral("; "))));
    if (!anythingDrawn(image))
        fail(QStringLiteral("%1 renders to an empty picture").arg(svg));
    writeIfChanged(png, encode(image, png));
}

// The flag package's own catalogue says which codes are ISO 3166-1 alpha-2; Kosovo ("xk") is
// user-assigned there but a country of the server list.
QStringList flagCodes(const QString& flagDir)
{
    const QJsonDocument doc = QJsonDocument::fromJson(readAll(flagDir + QStringLiteral("/country.json")));
    if (!doc.isArray())
        fail(QStringLiteral("%1/country.json is not a list").arg(flagDir));
    QStringList codes;
    for (const QJsonValue& entry : doc.array()) {
        const QJsonObject country = entry.toObject();
        const QString code = country.value(QStringLiteral("code")).toString();
        if (code.size() == 2 &&
            (country.value(QStringLiteral("iso")).toBool() || code == QLatin1String("xk")))
            codes << code;
    }
    if (!codes.contains(QLatin1String("se")) || !codes.contains(QLatin1String("xk")))
        fail(QStringLiteral("%1/country.json lacks known countries").arg(flagDir));
    codes.sort();
    return codes;
}

int run(const QStringList& args)
{
    QString outDir;
    QString qrcPath;
    QString flagDir;
    struct Image
    {
        QString svg;
        QSize size;
    };
    std::map<QString, Image> images;
    std::map<QString, QSize> blanks;
    std::map<QString, QString> copies;
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        auto next = [&]() -> QString {
            if (++i >= args.size())
                fail(QStringLiteral("%1 needs more arguments").arg(a));
            return args[i];
        };
        if (a == QLatin1String("--out")) {
            outDir = next();
        } else if (a == QLatin1String("--qrc")) {
            qrcPath = next();
        } else if (a == QLatin1String("--flags")) {
            flagDir = next();
        } else if (a == QLatin1String("--image")) {
            const QString svg = next();
            const QString alias = next();
            images[alias] = Image{svg, parseSize(next())};
        } else if (a == QLatin1String("--blank")) {
            const QString alias = next();
            blanks[alias] = parseSize(next());
        } else if (a == QLatin1String("--copy")) {
            const QString file = next();
            copies[next()] = file;
        } else {
            fail(QStringLiteral("unknown argument '%1'").arg(a));
        }
    }
    if (outDir.isEmpty() || qrcPath.isEmpty())
        fail(QStringLiteral("--out and --qrc are required"));

    if (!flagDir.isEmpty()) {
        for (const QString& code : flagCodes(flagDir))
            images[QStringLiteral("resources/flags/%1.png").arg(code)] =
                Image{QStringLiteral("%1/flags/1x1/%2.svg").arg(flagDir, code), QSize(64, 64)};
    }

    const QDir out(outDir);
    QByteArray qrc;
    QXmlStreamWriter xml(&qrc);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(QStringLiteral("RCC"));
    xml.writeStartElement(QStringLiteral("qresource"));
    xml.writeAttribute(QStringLiteral("prefix"), QStringLiteral("/"));
    auto list = [&](const QString& alias) {
        xml.writeStartElement(QStringLiteral("file"));
        xml.writeAttribute(QStringLiteral("alias"), alias);
        xml.writeCharacters(out.absoluteFilePath(alias));
        xml.writeEndElement();
    };
    for (const auto& [alias, image] : images) {
        render(image.svg, out.absoluteFilePath(alias), image.size);
        list(alias);
    }
    for (const auto& [alias, size] : blanks) {
        blank(out.absoluteFilePath(alias), size);
        list(alias);
    }
    for (const auto& [alias, file] : copies) {
        writeIfChanged(out.absoluteFilePath(alias), readAll(file));
        list(alias);
    }
    xml.writeEndDocument();
    writeIfChanged(qrcPath, qrc);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    // No display at build time; the offscreen platform is enough for painting into images.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    try {
        return run(app.arguments());
    } catch (const Failure& failure) {
        std::fprintf(stderr, "qarn-svgrender: %s\n", qPrintable(failure.text));
        return 1;
    }
}
