// The frame counter over injected frame times.
#include "app/fpstext.h"

#include <QSignalSpy>
#include <QtTest>

using Qarnet::FpsText;

class TestFpsText : public QObject
{
    Q_OBJECT

private slots:
    void countsTheFramesOfTheLastSecond()
    {
        FpsText item;
        qint64 now = 0;
        item.setClock([&now] { return now; });
        QSignalSpy changed(&item, &FpsText::fpsChanged);

        // A frame every 20 ms for two seconds: 50 in the last second and the one exactly 1000 ms old.
        for (int frame = 0; frame < 100; ++frame) {
            now = 1'000'000 + frame * 20;
            item.recalculateFPS();
        }
        QCOMPARE(item.fps(), 51);

        // A steady count emits nothing.
        changed.clear();
        now += 20;
        item.recalculateFPS();
        QVERIFY(changed.isEmpty());
    }

    void anEntryExactlyASecondOldStays()
    {
        FpsText item;
        qint64 now = 5000;
        item.setClock([&now] { return now; });
        item.recalculateFPS(); // count 1, fps (0 + 1) / 2
        QCOMPARE(item.fps(), 0);
        now = 6000;
        item.recalculateFPS(); // the 5000 entry is exactly 1000 ms old: count 2
        QCOMPARE(item.fps(), (1 + 2) / 2);
        now = 6001;
        item.recalculateFPS(); // 5000 drops now: count 2 again
        QCOMPARE(item.fps(), 2);
    }
};

QTEST_MAIN(TestFpsText)
#include "test_fpstext.moc"
