/*
 * Gives QML its C++ types and singleton files under one module, so it has to run before a document
 * importing that module is loaded.
 */
#include "app/qmlregistrations.h"

#include "app/fpstext.h"
#include "app/qarntypes.h"
#include "foundation/settings/settings.h"

#include <QMetaType>
#include <QUrl>
#include <QtQml>

namespace Qarnet {

void registerQarnQmlTypes()
{
    static bool done = false;
    if (done) {
        return;
    }
    done = true;
    qmlRegisterType<FpsText>("QARN", 1, 0, "FpsText");
    // QML can name the type and its enums, but creating one fails with this message.
    qmlRegisterUncreatableType<Qarn::Settings>("QARN", 1, 0, "Settings",
                                               QStringLiteral("Cannot create Settings in QML"));
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/qml/FontFactory.qml")), "QARN", 1, 0, "FontFactory");
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/qml/UI.qml")), "QARN", 1, 0, "UI");
    qmlRegisterSingletonType(QUrl(QStringLiteral("qrc:/qml/DNSModel.qml")), "QARN", 1, 0, "DNSModel");
    // The registered name differs from the C++ one; lookups by name need exactly this text.
    qRegisterMetaType<QarnTypes::State>("QmlApplication::State");
    qmlRegisterType<QarnTypes>("QARN", 1, 0, "QarnTypes");
}

} // namespace Qarnet
