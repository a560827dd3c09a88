// Posts user notifications to the desktop's notification server over D-Bus, without ever waiting
// on the bus, and falls back to the tray icon's message when no server answers.
#include "foundation/desktop/linux/desktopnotifier.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QGuiApplication>
#include <QVariantMap>

namespace Qarnet {

// One notifier for the whole run, built at the first call; callers must not delete it.
DesktopNotifier* DesktopNotifier::instance()
{
    static DesktopNotifier notifier;
    return &notifier;
}

void DesktopNotifier::setTrayIcon(QSystemTrayIcon* trayIcon)
{
    m_trayIcon = trayIcon;
}

// Each post ends in either `delivered` or `fellBack`. Without a session bus, `fellBack` is emitted
// before this method returns, so listeners must be connected beforehand.
void DesktopNotifier::post(const QString& title, const QString& text)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        fallBack(title, text, QStringLiteral("no session bus"));
        return;
    }

    QString application = QGuiApplication::applicationDisplayName();
    if (application.isEmpty())
        application = QCoreApplication::applicationName();
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("sound-name"), QStringLiteral("message-new-instant")}};
    // Order and types must match the server's Notify method: a plain 0 would be sent as a signed
    // number and not fit. The 0 asks for a new notification rather than replacing one, and -1
    // leaves the display time to the server.
    call << application << uint(0) << QString() << title << text << QStringList() << hints << int(-1);

    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), this);
    // Title and text are captured by value because post() has returned by the time the reply or
    // the timeout arrives.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, title, text](QDBusPendingCallWatcher* done) {
                const QDBusPendingReply<uint> reply = *done;
                // Deferred because the watcher is still emitting; `reply` holds its own share of
                // the result and stays valid.
                done->deleteLater();
                if (reply.isError()) {
                    fallBack(title, text, reply.error().message());
                    return;
                }
                emit delivered(reply.value());
            });
}

void DesktopNotifier::fallBack(const QString& title, const QString& text, const QString& reason)
{
    qDebug().noquote() << "{DesktopNotifier} No notification server (" + reason + "), using the tray icon";
    // If one of these conditions fails, nothing is shown, yet `fellBack` is still emitted: it
    // reports that the server was not reached, not that the user saw the text.
    if (m_trayIcon && m_trayIcon->isVisible() && QSystemTrayIcon::supportsMessages())
        m_trayIcon->showMessage(title, text, QSystemTrayIcon::Information);
    emit fellBack(reason);
}

} // namespace Qarnet
