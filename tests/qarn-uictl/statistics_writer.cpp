// Writes the program's two statistics files into this user's data folder with the real Statistic
// and a clock of its own, and prints the totals the statistics page must then show:
//   hour_received=…, hour_sent=…, day_received=…, day_sent=… (each through Statistic::toMB).
// Two tunnel sessions, as two runs of the program: one three hours before END (the day's figures
// only), one in the last half hour before END (the hour's and the day's).
//   qarn_statistics_writer END   (END: seconds since the epoch, a multiple of 60, near the real now)
#include "fakemanager.h"
#include "vpn/statistic.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

#include <memory>

using Qarnet::Qarn::Statistic;
using Qarnet::Qarn::VpnManagerBase;

namespace {

qint64 g_now = 0;

// One run of the program with one session: a minute sample from START to START + MINUTES
// minutes, the counters growing by IN and OUT bytes a minute.
std::unique_ptr<Statistic> runSession(qint64 start, int minutes, qint64 in, qint64 out)
{
    g_now = start;
    auto statistic = std::make_unique<Statistic>(nullptr, [] { return g_now; });
    FakeManager manager;
    statistic->onQarnManager(&manager);
    emit manager.bytecountActivated();
    for (int minute = 0; minute <= minutes; ++minute) {
        g_now = start + 60 * minute;
        emit manager.bytecount(in * minute, out * minute);
    }
    manager.setState(VpnManagerBase::TunnelReconnecting);
    statistic->saveData();
    return statistic;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    bool ok = false;
    const qint64 end = argc == 2 ? QString::fromLocal8Bit(argv[1]).toLongLong(&ok) : 0;
    if (!ok || end % 60 != 0) {
        QTextStream(stderr) << "usage: qarn_statistics_writer END (seconds, a multiple of 60)\n";
        return 2;
    }
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));

    // Byte counts that are no round number of MB, so a total off by one minute shows in its
    // first decimal.
    runSession(end - 180 * 60, 20, 3'500'000, 1'200'000).reset();
    auto statistic = runSession(end - 30 * 60, 30, 1'600'000, 270'000);
    g_now = end;

    const QVariantMap hour = statistic->oneHourTraffic();
    const QVariantMap day = statistic->oneDayTraffic();
    QTextStream output(stdout);
    output << "hour_received=" << statistic->toMB(hour.value("input").toLongLong()) << '\n'
           << "hour_sent=" << statistic->toMB(hour.value("output").toLongLong()) << '\n'
           << "day_received=" << statistic->toMB(day.value("input").toLongLong()) << '\n'
           << "day_sent=" << statistic->toMB(day.value("output").toLongLong()) << '\n';
    return 0;
}
