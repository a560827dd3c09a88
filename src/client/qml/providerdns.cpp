// Hands the build's provider DNS servers to the stand-in DNS model, so no address is typed into QML.
#include "qarn/buildconfig.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QQmlEngine>
#include <QStringList>
#include <QtQml>

namespace {

void registerProviderDns()
{
    qmlRegisterSingletonType("QARN.Placeholder", 1, 0, "ProviderDns", [](QQmlEngine*, QJSEngine* js) {
        QJSValue dns = js->newObject();
        const QStringList ipv4 =
            QString::fromLatin1(QARN_PROVIDER_DNS).split(QLatin1Char(','), Qt::SkipEmptyParts);
        dns.setProperty(QStringLiteral("ipv4"), js->toScriptValue(ipv4));
        return dns;
    });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(registerProviderDns)
