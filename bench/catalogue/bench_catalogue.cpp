// Reads a generated catalogue of 500 data centres and 5,000 servers, builds the location model and
// runs least-loaded choices; prints the median of each.
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"
#include "generatedcatalogue.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Times three steps over one generated reply. Fifteen runs parse it with the same NetworkApi and
// hand the resulting list to a fresh model, each step timed apart in milliseconds; then 1,000
// choices run on the list of the last parse, in microseconds. The median sorts its own copy and
// takes index size / 2, so it needs at least one value: index 7 of 15, 500 of 1,000.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qputenv("QT_LOGGING_RULES", "*.debug=false");
    const QByteArray reply = generatedReply();
    Qarnet::NetworkApi api;

    std::vector<double> reads, builds, choices;
    for (int run = 0; run < 15; ++run) {
        QElapsedTimer timer;
        timer.start();
        api.parseAllDataCenterServersReply(reply, false);
        reads.push_back(timer.nsecsElapsed() / 1e6);

        // Made before the timer restarts, so the constructor is not in the build time.
        Qarnet::DataCenterListModel model(true);
        timer.restart();
        model.requestToUpdate(api.dataCenterList(), false, QString());
        builds.push_back(timer.nsecsElapsed() / 1e6);
    }

    const Qarnet::DataCenterList list = api.dataCenterList();
    // Volatile, so the compiler must keep the use of each chosen load.
    volatile int sink = 0;
    for (int i = 0; i < 1000; ++i) {
        QElapsedTimer timer;
        timer.start();
        sink = sink + list.at(i % list.size()).bestServerInDataCenterWithLowestLoad(false).load();
        choices.push_back(timer.nsecsElapsed() / 1e3);
    }

    std::printf("catalogue-read: %.2f ms\n", median(reads));
    std::printf("catalogue-model-build: %.2f ms\n", median(builds));
    std::printf("catalogue-least-loaded-choice: %.2f us\n", median(choices));
    return 0;
}
