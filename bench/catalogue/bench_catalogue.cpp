// Reads a generated catalogue of 500 data centres and 5,000 servers, builds the location model and
// runs least-loaded choices; prints the median of each.
#include "api/datacenterlistmodel.h"
#include "api/networkapi.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

QByteArray generatedReply()
{
    QJsonArray centres;
    for (int c = 0; c < 500; ++c) {
        QJsonArray servers;
        for (int s = 0; s < 10; ++s) {
            const QString ip = QStringLiteral("127.%1.%2.%3").arg(c / 250 + 1).arg(c % 250).arg(s + 1);
            servers.append(QJsonObject{{"ip", ip},
                                       {"name", QStringLiteral("VPN%1 - City%2").arg(c * 10 + s).arg(c)},
                                       {"online", true},
                                       {"load", (c * 7 + s * 13) % 100},
                                       {"ptr", QStringLiteral("vpn%1.qarn.test").arg(c * 10 + s)},
                                       {"public_key", "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg="}});
        }
        const QString code = QStringLiteral("c%1").arg(c % 60, 2, 10, QLatin1Char('0'));
        centres.append(QJsonObject{{"country", code},
                                   {"country_name", QStringLiteral("Country %1").arg(c % 60)},
                                   {"city", QStringLiteral("City%1").arg(c)},
                                   {"slug", QStringLiteral("slug-%1").arg(c)},
                                   {"ping_address", servers.first().toObject().value("ip")},
                                   {"pools", QJsonArray{QStringLiteral("pool%1.qarn.test").arg(c)}},
                                   {"servers", servers}});
    }
    return QJsonDocument(QJsonObject{{"success", true}, {"datacenters", centres}}).toJson();
}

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

        Qarnet::DataCenterListModel model(true);
        timer.restart();
        model.requestToUpdate(api.dataCenterList(), false, QString());
        builds.push_back(timer.nsecsElapsed() / 1e6);
    }

    const Qarnet::DataCenterList list = api.dataCenterList();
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
