// Draws the application icon with the upload and download rate badges over it.
#include "foundation/desktop/linux/badgeview.h"

#include "foundation/desktop/speedtext.h"

#include <QFile>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// Takes the first resource that exists and decodes; a file that is present but unreadable as an
// image falls through to the next path, and finally to a drawn pill.
QImage namedBadge(const char* name, const QColor& colour)
{
    for (const char* pattern : {":/icons/%1.png", ":/resources/%1.png"}) {
        const QString path = QString::fromLatin1(pattern).arg(QLatin1String(name));
        if (QFile::exists(path)) {
            QImage image(path);
            if (!image.isNull())
                return image;
        }
    }
    QImage image(BadgeView::kCanvasSize, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath pill;
    // The pill is inset by 1 on each side, so it is 38 high, and the radius of 19 makes its ends
    // full half circles.
    pill.addRoundedRect(QRectF(1, 1, image.width() - 2, image.height() - 2), 19, 19);
    painter.fillPath(pill, colour);
    return image;
}

} // namespace

bool BadgeView::setRatesWithDownload(double download, double upload)
{
    // Exact comparison is enough to detect a repeated value. Both rates start at 0, so a first
    // call with 0 and 0 also answers false and Badger skips the redraw.
    if (download == m_downloadRate && upload == m_uploadRate)
        return false;
    m_downloadRate = download;
    m_uploadRate = upload;
    return true;
}

QImage BadgeView::uploadBadge()
{
    // Looked up or drawn at first use and kept for the rest of the run; the copies returned share
    // its pixels.
    static const QImage image = namedBadge("UploadBadge", QColor(0x2e, 0x9e, 0x4f));
    return image;
}

QImage BadgeView::downloadBadge()
{
    static const QImage image = namedBadge("DownloadBadge", QColor(0x1f, 0x6f, 0xd1));
    return image;
}

QImage BadgeView::draw(const QImage& icon) const
{
    QImage canvas(kCanvasSize, kCanvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    if (!icon.isNull())
        painter.drawImage(QRectF(canvas.rect()), icon, QRectF(icon.rect()));

    // The same limit of 0.1 as in Badger::redraw(), which puts back the bare icon when both rates
    // are below it.
    const bool upload = m_uploadRate >= 0.1;
    const bool download = m_downloadRate >= 0.1;
    // Upload takes the bottom and download sits 2 above it; alone, download takes the bottom
    // itself. With pills 40 high, download is drawn at height 42.
    if (upload) {
        const QImage uploadImage = uploadBadge();
        badge(painter, uploadImage, SpeedText::stringForSpeedAbbrev(m_uploadRate), 0, false);
        if (download)
            badge(painter, downloadBadge(), SpeedText::stringForSpeedAbbrev(m_downloadRate),
                  uploadImage.height() + 2.0, false);
    } else if (download) {
        badge(painter, downloadBadge(), SpeedText::stringForSpeedAbbrev(m_downloadRate), 0, false);
    }
    return canvas;
}

// Heights count from the bottom of the canvas, as the dock tile does.
void BadgeView::badge(QPainter& painter, const QImage& image, const QString& text, double height,
                      bool adjustForQuit) const
{
    const double canvasHeight = painter.device()->height();
    // Converts to the painter's downward axis: on the 128 canvas, a 40 high badge at height 0
    // starts at 88, and one at height 42 starts at 46, ending at 86.
    const double imageTop = canvasHeight - height - image.height();
    painter.drawImage(QPointF(0, imageTop), image);

    QFont font = QGuiApplication::font();
    font.setBold(true);
    int pixels = kStartFontPixels;
    font.setPixelSize(pixels);
    QSizeF textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    // Shrinks the font one pixel at a time from 26 until the text fits, stopping at 6. A text
    // still too wide then gets a negative x and overhangs both sides equally.
    while (textSize.width() > image.width() && pixels > kSmallestFontPixels) {
        font.setPixelSize(--pixels);
        textSize = QFontMetricsF(font).size(Qt::TextSingleLine, text);
    }

    const double x = (image.width() - textSize.width()) / 2;
    // Centres the text and lifts it by 1, or by 2 with adjustForQuit, which draw() leaves false. A
    // text 30 high in a 40 high badge at height 0 gives 6 from the bottom, so its top is at 92.
    const double yFromBottom =
        height + (image.height() - textSize.height()) / 2 + (adjustForQuit ? 2.0 : 1.0);
    const QRectF textRect(x, canvasHeight - yFromBottom - textSize.height(), textSize.width(),
                          textSize.height());
    painter.setFont(font);
    painter.setPen(QColor(0, 0, 0, 110)); // the shadow, 2 right and 2 down
    // The shadow comes first so that the white text lies over it.
    painter.drawText(textRect.translated(2, 2), Qt::AlignCenter, text);
    painter.setPen(Qt::white);
    painter.drawText(textRect, Qt::AlignCenter, text);
}
