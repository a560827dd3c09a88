// Draws the application icon with the upload and download rate badges over it.
#pragma once

#include <QImage>
#include <QString>

class BadgeView
{
public:
    static constexpr int kCanvasSize = 128;
    static constexpr int kStartFontPixels = 26;
    // The font loop ends here also when a text never fits (a badge image of width 0).
    static constexpr int kSmallestFontPixels = 6;

    // Rates in kilobits per second; false when both equal the ones shown.
    bool setRatesWithDownload(double download, double upload);
    double downloadRate() const { return m_downloadRate; }
    double uploadRate() const { return m_uploadRate; }

    // The icon scaled to the canvas with the badges of the current rates.
    QImage draw(const QImage& icon) const;

    // The badge images: resources named "UploadBadge" and "DownloadBadge" when the bundle has
    // them, else plain pills of the badge shape.
    static QImage uploadBadge();
    static QImage downloadBadge();

private:
    void badge(class QPainter& painter, const QImage& image, const QString& text, double height,
               bool adjustForQuit) const;

    double m_downloadRate = 0;
    double m_uploadRate = 0;
};
