// Prepares a user's QARN as the end-to-end tests need it: the login stored in the session's
// keychain the way the program keeps it (the user settings' one JSON text), and settings given
// as property=value through the program's own settings object.
//   qarn_e2e_prepare USER [property=value ...] < password
// The password comes on the standard input, so that it is on no command line.
#include "foundation/settings/settings.h"
#include "foundation/settings/usersettings.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaProperty>
#include <QTextStream>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication::setApplicationName(QStringLiteral("QARN"));
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: qarn_e2e_prepare USER [property=value ...] < password\n");
        return 2;
    }

    Qarnet::Qarn::Settings settings;
    // A user's first start makes WireGuard the protocol once; the choices below come after it.
    settings.setWireguardAsDefault();
    for (int i = 2; i < argc; ++i) {
        const QString assignment = QString::fromLocal8Bit(argv[i]);
        const QString name = assignment.section(QLatin1Char('='), 0, 0);
        const QString value = assignment.section(QLatin1Char('='), 1);
        const int index = settings.metaObject()->indexOfProperty(name.toLatin1().constData());
        if (index < 0 || !settings.metaObject()->property(index).isWritable()) {
            std::fprintf(stderr, "qarn_e2e_prepare: no setting %s\n", qPrintable(name));
            return 2;
        }
        QVariant converted = value;
        if (value == QLatin1String("true") || value == QLatin1String("false"))
            converted = value == QLatin1String("true");
        if (!settings.setProperty(name.toLatin1().constData(), converted)) {
            std::fprintf(stderr, "qarn_e2e_prepare: %s refused %s\n", qPrintable(name), qPrintable(value));
            return 2;
        }
    }
    settings.sync();

    const QString password = QTextStream(stdin).readLine();
    QJsonObject login;
    login.insert(QStringLiteral("username"), QString::fromLocal8Bit(argv[1]));
    login.insert(QStringLiteral("password"), password);
    Qarnet::Qarn::UserSettings userSettings;
    bool refused = false;
    QObject::connect(&userSettings, &Qarnet::Qarn::UserSettings::saveFailed, [&refused] { refused = true; });
    userSettings.setUser(QString::fromUtf8(QJsonDocument(login).toJson(QJsonDocument::Compact)));
    userSettings.save();
    if (refused) {
        std::fprintf(stderr, "qarn_e2e_prepare: the keychain refused the login\n");
        return 1;
    }
    return 0;
}
