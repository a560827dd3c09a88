// Keeps the rate badges on the tray icon, the desktop's stand-in for the dock tile.
#pragma once

#include "foundation/desktop/linux/badgeview.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>

class Badger
{
public:
    static Badger& instance();

    // The icon that carries the badges; the application shell hands over its tray icon.
    void setTrayIcon(QSystemTrayIcon* trayIcon);

    // Rates in kilobits per second; redraws only when they changed, and answers whether it did.
    bool updateBadgeWithDownload(double download, double upload);

private:
    void redraw();

    BadgeView m_view;
    QPointer<QSystemTrayIcon> m_trayIcon;
    QIcon m_bareIcon;      // the tray icon as the shell last set it
    qint64 m_shownKey = 0; // the icon this badger last put on the tray
};
