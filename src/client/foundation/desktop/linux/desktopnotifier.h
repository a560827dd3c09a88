// Posts user notifications to the desktop's notification server over D-Bus, without ever waiting
// on the bus, and falls back to the tray icon's message when no server answers.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

namespace Qarnet {

class DesktopNotifier : public QObject
{
    Q_OBJECT
public:
    static constexpr const char* kService = "org.freedesktop.Notifications";
    static constexpr const char* kPath = "/org/freedesktop/Notifications";
    static constexpr const char* kInterface = "org.freedesktop.Notifications";
    static constexpr int kCallTimeoutMs = 10000;

    static DesktopNotifier* instance();

    void setTrayIcon(QSystemTrayIcon* trayIcon);
    // Returns at once; the outcome follows as delivered or fellBack.
    void post(const QString& title, const QString& text);

signals:
    void delivered(uint id);
    void fellBack(QString reason);

private:
    DesktopNotifier() = default;
    void fallBack(const QString& title, const QString& text, const QString& reason);

    QPointer<QSystemTrayIcon> m_trayIcon;
};

} // namespace Qarnet
