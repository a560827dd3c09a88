// Launch at login on Linux: an XDG autostart entry "qarn.desktop" in the user's config folder.
#include "foundation/desktop/linux/loginitemslinux.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QStandardPaths>

namespace Qarnet {
namespace Utils {

const char* const LoginItemsLinux::kDesktopFileName = "qarn.desktop";

namespace {

QString program()
{
    return QCoreApplication::applicationFilePath();
}

// Key=value pairs of the [Desktop Entry] group; other groups are not ours to read.
QHash<QString, QString> readDesktopEntry(const QString& path)
{
    QHash<QString, QString> entry;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return entry;
    bool inGroup = false;
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray& raw : lines) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const int equals = line.indexOf(QLatin1Char('='));
        if (inGroup && equals > 0)
            entry.insert(line.left(equals).trimmed(), line.mid(equals + 1).trimmed());
    }
    return entry;
}

} // namespace

QString LoginItemsLinux::desktopFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/") + QLatin1String(kDesktopFileName);
}

QString LoginItemsLinux::execValue(const QString& program)
{
    // The program is one quoted argument: inside quotes ", `, $ and \ take a backslash, a
    // literal % is doubled, and the value as a whole escapes each backslash once more.
    QString quoted;
    for (const QChar ch : program) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') ||
            ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += ch;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    quoted.replace(QLatin1Char('%'), QLatin1String("%%"));
    quoted.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    return quoted;
}

bool LoginItemsLinux::enabled()
{
    const QString self = program();
    if (self.isEmpty())
        return false;
    const QHash<QString, QString> entry = readDesktopEntry(desktopFilePath());
    // Desktops switch an entry off with Hidden=true or, in GNOME's settings, with its own key.
    return entry.value(QStringLiteral("Exec")) == execValue(self) &&
           entry.value(QStringLiteral("Hidden")) != QLatin1String("true") &&
           entry.value(QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

void LoginItemsLinux::setEnabled(bool enable)
{
    const QString path = desktopFilePath();
    if (!enable) {
        if (QFileInfo::exists(path) && !QFile::remove(path))
            qWarning() << "LoginItems: cannot remove" << path;
        return;
    }
    if (enabled())
        return;
    const QString self = program();
    // A line break in the path would end the Exec line early and add keys of its own.
    if (self.isEmpty() || self.contains(QLatin1Char('\n')) || self.contains(QLatin1Char('\r'))) {
        qWarning() << "LoginItems: no usable program path for the autostart entry:" << self;
        return;
    }
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        qWarning() << "LoginItems: cannot create" << QFileInfo(path).absolutePath();
        return;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        qWarning() << "LoginItems: cannot write" << path;
        return;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Name=QARN\n"
                                        "Exec=%1\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n")
                             .arg(execValue(self));
    file.write(text.toUtf8());
    if (!file.commit())
        qWarning() << "LoginItems: cannot write" << path;
}

} // namespace Utils
} // namespace Qarnet
