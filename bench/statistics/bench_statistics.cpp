// Cost of one traffic sample, of the sums the pages read on full rings, and of saving both
// statistics files; prints medians in the `name: value unit` form.
#include "fakemanager.h"
#include "vpn/statistic.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

using Qarnet::Qarn::Statistic;

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.path()));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("bench-statistics"));
    // The samples' log lines would dominate the figures.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dataDir);

    qint64 now = 1798329600;
    Statistic statistic(nullptr, [&now] { return now; });
    FakeManager manager;
    statistic.onQarnManager(&manager);
    emit manager.bytecountActivated();
    statistic.runSpeedPolling(2);

    // One sample a second for a day and a bit fills both rings; every 60th is a minute sample.
    constexpr int kSamples = 100000;
    std::vector<double> sampleTimes;
    sampleTimes.reserve(kSamples);
    QElapsedTimer timer;
    for (int i = 1; i <= kSamples; ++i) {
        ++now;
        timer.start();
        emit manager.bytecount(qint64(i) * 1500, qint64(i) * 300);
        sampleTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("statistics-sample: %.4f ms\n", median(sampleTimes));

    std::vector<double> dayTimes, speedTimes, saveTimes;
    for (int i = 0; i < 21; ++i) {
        timer.start();
        const QVariantMap day = statistic.oneDayTraffic();
        dayTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        const QVariantMap speed = statistic.latest10MinSpeed();
        speedTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
        timer.start();
        statistic.saveData();
        saveTimes.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("statistics-one-day-traffic: %.3f ms\n", median(dayTimes));
    std::printf("statistics-latest-10min-speed: %.3f ms\n", median(speedTimes));
    std::printf("statistics-save: %.3f ms\n", median(saveTimes));
    std::printf("statistics-day-file: %lld bytes\n",
                QFileInfo(QDir(dataDir).filePath("statistics.day")).size());
    std::printf("statistics-speed-file: %lld bytes\n",
                QFileInfo(QDir(dataDir).filePath("statistics.speed")).size());
    return 0;
}
