// The generated catalogue the benchmarks share: 500 data centres of 10 servers each, in the web
// API's reply form.
#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Builds the reply from the two loop counters alone, so every call gives the same bytes and the
// benchmarks work on the same data. Each centre collects its ten servers first, then takes its
// ping address from the first of them; the finished centres go under one success object, written
// out as JSON text.
inline QByteArray generatedReply()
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
        // 500 centres share 60 codes, padded to two digits: c = 65 gives c05.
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
