/*
 * Fetches Updates.xml from the update repository, compares the first version in it with the one in
 * the installed component file, and reports through fireVersion. checkForUpdates() returns before
 * the answer is known; an empty text then stands for no newer version, a failed request or a
 * refused base. updateApp() is a separate step that starts the maintenance tool on the same
 * repository address and compares no versions itself. Both refuse a base that is not https before
 * doing anything with it.
 */
#include "app/updater.h"

#include "foundation/extraca.h"
#include "foundation/utils.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QUrl>

namespace Qarnet {

namespace {

// The repository folder of this platform's releases; the processor kind makes no difference here.
const char* const kGeneration = "linux-x86_64";

// Reads a decimal number at pos and moves past it; no digits give 0.
int readNumber(const QString& text, int& pos)
{
    int value = 0;
    bool any = false;
    // isDigit() also accepts digits of other scripts, for which subtracting '0' would give a wrong
    // value; the bound of 128 keeps to ASCII.
    while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
        any = true;
        // A part too long for an int stays at its largest value rather than wrapping.
        const int digit = text.at(pos).unicode() - '0';
        // The test comes before the multiplication, so nothing overflows: 214748364 followed by 7
        // gives exactly INT_MAX, while followed by 8 it is held at INT_MAX.
        value = value > (INT_MAX - digit) / 10 ? INT_MAX : value * 10 + digit;
        ++pos;
    }
    return any ? value : 0;
}

} // namespace

Updater::Updater(QObject* parent) : Updater(UpdaterConfig::fromBuild(), parent) {}

Updater::Updater(const UpdaterConfig& config, QObject* parent) : QObject(parent), m_config(config)
{
    setObjectName(QStringLiteral("Updater"));
    Utils::trustExtraCa(m_config.extraCaFile);
}

bool Updater::baseIsHttps() const
{
    const QUrl base(m_config.updateBase);
    // The host is required as well, since a text can carry the https scheme and still name no
    // server.
    if (base.isValid() && base.scheme() == QLatin1String("https") && !base.host().isEmpty()) {
        return true;
    }
    qWarning().noquote() << "{Updater} Refused an update base that is not https:" << m_config.updateBase;
    return false;
}

QString Updater::updateServer(bool beta, bool arm64) const
{
    Q_UNUSED(arm64)
    qInfo().noquote() << "{Updater} Beta updates are: " + Utils::BoolToString(beta, Utils::DISABLED_ENABLED);
    // A release check gives the base followed by "/client/new-updates/linux-x86_64/release/repo".
    // The parts are joined as they are, so a base ending in a slash would double it.
    return m_config.updateBase + QStringLiteral("/client/new-updates/") + QLatin1String(kGeneration) +
           (beta ? QStringLiteral("/testers") : QStringLiteral("/release")) + QStringLiteral("/repo");
}

void Updater::checkForUpdates(bool beta, bool arm64)
{
    if (!baseIsHttps()) {
        // Queued, so that the refusal also arrives after this method has returned, as a network
        // answer does. The signal is named by a string: renaming it would still compile but break
        // this call.
        QMetaObject::invokeMethod(this, "fireVersion", Qt::QueuedConnection, Q_ARG(QString, QString()));
        return;
    }
    auto* manager = new QNetworkAccessManager(this);
    const QString server = updateServer(beta, arm64);
    qInfo().noquote() << "{Updater} URL : " + server;
    QNetworkReply* reply = manager->get(QNetworkRequest(QUrl(server + QStringLiteral("/Updates.xml"))));
    qInfo().noquote() << "{Updater} Started, path to maintenance tool:" << pathToMaintenanceTool();

    connect(reply, &QNetworkReply::finished, this, [this, manager, reply]() {
        const QString body = QString::fromUtf8(reply->readAll());
        // An error page is no repository, whatever it holds.
        const QString offered = reply->error() == QNetworkReply::NoError ? parseVersion(body) : QString();
        const QString current = currentVersion();
        qInfo().noquote() << "{Updater} Current version : " + current;
        // The offered version is passed on only when it is newer.
        emit fireVersion(needUpdate(current, offered) ? offered : QString());
        // The reply is a child of the manager and goes with it. Deletion is deferred because the
        // reply is still emitting its signal here.
        manager->deleteLater();
        qInfo().noquote() << "{Updater} Output from maintenance tool:" << body.trimmed();
    });
}

QString Updater::parseVersion(const QString& text)
{
    // The second piece starts just after the first opening tag: "<a><Version>1.4.2</Version></a>"
    // leaves "1.4.2</Version></a>", and the next split cuts it to "1.4.2". Later versions in the
    // text are ignored.
    const QStringList pieces = text.split(QStringLiteral("<Version>"), Qt::SkipEmptyParts);
    if (pieces.size() < 2) {
        return QString();
    }
    const QStringList inner = pieces.at(1).split(QStringLiteral("</Version>"), Qt::SkipEmptyParts);
    return inner.isEmpty() ? QString() : inner.first();
}

QString Updater::currentVersion() const
{
    QFile file(m_config.componentsFile);
    if (!file.open(QIODevice::ReadOnly)) {
        // An unreadable file gives an empty version, which needUpdate() answers with false.
        return QString();
    }
    return parseVersion(QString::fromUtf8(file.readAll()));
}

void Updater::parseVer(int& major, int& minor, int& patch, int& build, const QString& text)
{
    int pos = 0;
    int* parts[] = {&major, &minor, &patch, &build};
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && pos < text.size()) {
            ++pos; // the separator
        }
        *parts[i] = readNumber(text, pos);
    }
}

bool Updater::needUpdate(const QString& current, const QString& offered)
{
    if (current.isEmpty() || offered.isEmpty()) {
        qInfo().noquote() << "{Updater} Current: " + current + "  New: " + offered + "    Skip update";
        return false;
    }
    int installed[4];
    int candidate[4];
    parseVer(installed[0], installed[1], installed[2], installed[3], current);
    parseVer(candidate[0], candidate[1], candidate[2], candidate[3], offered);
    bool result = false;
    for (int i = 0; i < 4; ++i) {
        // The first differing part decides. From 1.9.5 to 1.10.0 the second part, 9 against 10,
        // gives true and the later 5 against 0 is not looked at; an older offer gives false.
        if (installed[i] != candidate[i]) {
            result = installed[i] < candidate[i];
            break;
        }
    }
    qInfo().noquote() << "{Updater} Current: " + current + "  New: " + offered +
                             "    need update: " + Utils::BoolToString(result);
    return result;
}

void Updater::updateApp(bool beta, bool arm64)
{
    qInfo().noquote() << "{Updater} Update started";
    if (!baseIsHttps()) {
        return;
    }
    const QStringList arguments{QStringLiteral("--updater"), QStringLiteral("--add-temp-repository"),
                                updateServer(beta, arm64), QStringLiteral("--public-key"),
                                m_config.publicKey};
    qint64 pid = 0;
    // Detached, the tool outlives this program. A failed start is only logged; the caller gets no
    // signal.
    const bool started =
        QProcess::startDetached(pathToMaintenanceTool(), arguments, QDir::currentPath(), &pid);
    qInfo().noquote() << "{Updater} Maintenance tool with params " << arguments
                      << " started: " + Utils::BoolToString(started) << ", pid: " << pid;
}

} // namespace Qarnet
