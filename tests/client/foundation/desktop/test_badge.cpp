// The rate badge: the rate texts as one table, the badge layout at fixed pixels, and the tray
// icon redrawn only when the rates change.
#include "foundation/desktop/linux/badgeview.h"
#include "foundation/desktop/macosfunctions.h"
#include "foundation/desktop/speedtext.h"

#include <QApplication>
#include <QLocale>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QtTest>

namespace {

QImage solid(QColor colour)
{
    QImage image(BadgeView::kCanvasSize, BadgeView::kCanvasSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
}

// Allows each channel a difference of up to 11 and ignores alpha: (200, 0, 0) and (189, 11, 0) are
// near, (200, 0, 0) and (188, 0, 0) are not.
bool near(QColor a, QColor b)
{
    return qAbs(a.red() - b.red()) < 12 && qAbs(a.green() - b.green()) < 12 && qAbs(a.blue() - b.blue()) < 12;
}

// Some pixel of the row span is (almost) white: a rate text is drawn there.
bool hasText(const QImage& image, int top, int bottom)
{
    // The row bottom itself is excluded. Lightness is the mean of the largest and smallest
    // channel, so the ground (200, 0, 0) reaches 100 and stays well under 240.
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x)
            if (QColor(image.pixel(x, y)).lightness() > 240)
                return true;
    return false;
}

} // namespace

class TestBadge : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }
    void rateText_data();
    void rateText();
    void rateTextFollowsTheLocale();
    void layout();
    void trayIconRedrawnOnlyOnChange();
};

void TestBadge::rateText_data()
{
    QTest::addColumn<uint>("bytesPerSecond");
    QTest::addColumn<QString>("text");

    QTest::newRow("128 B/s is 1 Kb") << 128u << "1.0 Kb";
    QTest::newRow("7 Kb") << 7u * 128 << "7.0 Kb";
    QTest::newRow("999 Kb") << 999u * 128 << "999.0 Kb";
    // The unit changes at 1000 but the division is by 1024: 1000 / 1024 = 0.977, shown as 0.98,
    // while 999 still reads as Kb.
    QTest::newRow("1000 Kb") << 1000u * 128 << "0.98 Mb";
    QTest::newRow("remainder dropped") << 1000u * 128 + 127 << "0.98 Mb";
    QTest::newRow("100 Mb") << 100u * 1024 * 128 << "100.0 Mb";
    QTest::newRow("1 Gb") << 1024u * 1024 * 128 << "1.00 Gb";
    // 4294967295 / 128 gives 33554431 whole kilobits; divided by 1024 * 1024 that is just under 32
    // and rounds up to 32.00.
    QTest::newRow("largest rate") << 0xffffffffu << "32.00 Gb";
}

void TestBadge::rateText()
{
    QFETCH(uint, bytesPerSecond);
    QFETCH(QString, text);
    QCOMPARE(SpeedText::stringForSpeedAbbrev(SpeedText::kilobitsPerSecond(bytesPerSecond)), text);
}

void TestBadge::rateTextFollowsTheLocale()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(SpeedText::stringForSpeedAbbrev(1000), QStringLiteral("0,98 Mb"));
    QCOMPARE(SpeedText::stringForSpeed(7), QStringLiteral("7,0 Kb/s"));
    // The default locale holds for the whole process, so the one from initTestCase is put back for
    // the tests after this.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // 127 bytes are 1016 bits, short of one kilobit of 1024, and the part is dropped rather than
    // shown as 0.99.
    QCOMPARE(SpeedText::kilobitsPerSecond(127), 0.0);
}

void TestBadge::layout()
{
    const QColor iconColour(200, 0, 0);
    // Badge colour is sampled at the middle column, 4 pixels below a badge's top: above the text.
    const QColor uploadColour(BadgeView::uploadBadge().pixel(64, 4));
    const QColor downloadColour(BadgeView::downloadBadge().pixel(64, 4));
    // With colours this close the checks below could not tell which badge they hit.
    QVERIFY(!near(uploadColour, downloadColour));
    const int h = BadgeView::kCanvasSize;
    const int uploadHeight = BadgeView::uploadBadge().height();
    const int downloadHeight = BadgeView::downloadBadge().height();

    BadgeView view;
    QImage bare = view.draw(solid(iconColour));
    QVERIFY(near(bare.pixel(8, h - 5), iconColour));
    QVERIFY(!hasText(bare, 0, h));

    // A download alone: its badge at the bottom.
    QVERIFY(view.setRatesWithDownload(1000, 0));
    QImage download = view.draw(solid(iconColour));
    QVERIFY(near(download.pixel(64, h - downloadHeight + 4), downloadColour));
    QVERIFY(near(download.pixel(8, h - downloadHeight - 10), iconColour));
    QVERIFY(hasText(download, h - downloadHeight, h));

    // Both: upload at the bottom, download above it, 2 pixels apart.
    QVERIFY(view.setRatesWithDownload(1, 1000));
    QImage both = view.draw(solid(iconColour));
    QVERIFY(near(both.pixel(64, h - uploadHeight + 4), uploadColour));
    QVERIFY(near(both.pixel(64, h - uploadHeight - 2 - downloadHeight + 4), downloadColour));
    // The gap is the two rows from h - uploadHeight - 2; this samples the lower one, where the
    // icon must show through.
    QVERIFY(near(both.pixel(64, h - uploadHeight - 1), iconColour));
    QVERIFY(near(both.pixel(8, h - uploadHeight - 2 - downloadHeight - 5), iconColour));
    QVERIFY(hasText(both, h - uploadHeight, h));
    QVERIFY(hasText(both, h - uploadHeight - 2 - downloadHeight, h - uploadHeight - 2));

    QVERIFY(!view.setRatesWithDownload(1, 1000)); // the same rates: nothing to redraw
}

void TestBadge::trayIconRedrawnOnlyOnChange()
{
    QSystemTrayIcon tray;
    const QIcon red(QPixmap::fromImage(solid(QColor(200, 0, 0))));
    tray.setIcon(red);
    MacOSFunctions::setTrayIcon(&tray);

    MacOSFunctions::setBadgeSpeedStatistics(128000, 0);
    // The key changes with the icon's contents and is shared by copies, so comparing keys shows
    // whether a new picture was set.
    const qint64 badged = tray.icon().cacheKey();
    QVERIFY(badged != red.cacheKey());
    MacOSFunctions::setBadgeSpeedStatistics(128000, 0);
    QCOMPARE(tray.icon().cacheKey(), badged);

    MacOSFunctions::setBadgeSpeedStatistics(0, 0);
    // At zero rates the icon set by the shell itself comes back, not a redrawn copy with a key of
    // its own.
    QCOMPARE(tray.icon().cacheKey(), red.cacheKey());

    // The shell's new state picture becomes the badge's ground.
    const QIcon blue(QPixmap::fromImage(solid(QColor(0, 0, 200))));
    tray.setIcon(blue);
    // The upload rate differs from the last call's, so a redraw is due and has to pick up the blue
    // icon.
    MacOSFunctions::setBadgeSpeedStatistics(0, 256);
    const QImage shown = tray.icon().pixmap(BadgeView::kCanvasSize).toImage();
    QVERIFY(near(shown.pixel(8, 8), QColor(0, 0, 200)));
    // tray is a local object, so its pointer is taken back before it is destroyed.
    MacOSFunctions::setTrayIcon(nullptr);
}

QTEST_MAIN(TestBadge)
#include "test_badge.moc"
