// The provider emulator's control interface, as tests read and steer it: a request to one of its
// /control endpoints, and the decoded forms the emulator recorded for an endpoint.
#pragma once

#include "qarn/buildconfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QString>

namespace Qarnet::Test {

inline QJsonDocument control(const QByteArray& verb, const QString& path, const QByteArray& body = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral(QARN_WEB_HOST) + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    QNetworkReply* reply = manager.sendCustomRequest(request, verb, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    done.wait(10000);
    const QJsonDocument document = QJsonDocument::fromJson(reply->readAll());
    delete reply;
    return document;
}

// The decoded forms of the recorded requests of an endpoint, in order.
inline QList<QMap<QString, QString>> recordedForms(const QString& endpoint)
{
    QList<QMap<QString, QString>> forms;
    const QJsonArray requests = control("GET", QStringLiteral("/control/requests?endpoint=") + endpoint)
                                    .object()
                                    .value("requests")
                                    .toArray();
    for (const QJsonValue& request : requests) {
        QMap<QString, QString> form;
        for (const QJsonValue& pair : request.toObject().value("form").toArray())
            form.insert(pair.toArray().at(0).toString(), pair.toArray().at(1).toString());
        forms << form;
    }
    return forms;
}

} // namespace Qarnet::Test
