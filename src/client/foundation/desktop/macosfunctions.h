// The desktop layer the application shell calls: notifications, the rate badge, and showing or
// hiding the application (the names stay those the shell uses on every platform).
#pragma once

#include <QPixmap>
#include <QString>

class QSystemTrayIcon;

class MacOSFunctions
{
public:
    // Only records the choice: a desktop has no dock icon, and the window's own showing and
    // hiding (which the callers do) stands for the activation policy.
    static void setDockIconVisible(bool visible);
    static bool dockIconVisible();
    // Shows the windows it hid and brings the application forward; false hides its windows.
    static void showHideProcess(bool show);
    static void postNotificationWithPopup(const QString& title, const QString& text, const QPixmap& image);
    // Bytes per second; (0, 0) clears the badges.
    static void setBadgeSpeedStatistics(unsigned int download, unsigned int upload);
    static void initializeNotifications();
    static void setBadgeLabelInfo(const QString& label);

    // The tray icon that carries the badges and the fallback messages.
    static void setTrayIcon(QSystemTrayIcon* trayIcon);
};
