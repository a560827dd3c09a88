// Keeps the rate badges on the tray icon, the desktop's stand-in for the dock tile.
#include "foundation/desktop/linux/badger.h"

#include <QPixmap>

Badger& Badger::instance()
{
    static Badger badger;
    return badger;
}

void Badger::setTrayIcon(QSystemTrayIcon* trayIcon)
{
    m_trayIcon = trayIcon;
    m_shownKey = 0;
    redraw();
}

bool Badger::updateBadgeWithDownload(double download, double upload)
{
    if (!m_view.setRatesWithDownload(download, upload))
        return false;
    redraw();
    return true;
}

void Badger::redraw()
{
    if (!m_trayIcon)
        return;
    // The shell changes the tray picture with the connection state; that picture is the new base.
    const QIcon current = m_trayIcon->icon();
    if (current.cacheKey() != m_shownKey)
        m_bareIcon = current;

    if (m_view.uploadRate() < 0.1 && m_view.downloadRate() < 0.1) {
        m_trayIcon->setIcon(m_bareIcon);
    } else {
        const QImage bare = m_bareIcon.pixmap(BadgeView::kCanvasSize, BadgeView::kCanvasSize).toImage();
        m_trayIcon->setIcon(QIcon(QPixmap::fromImage(m_view.draw(bare))));
    }
    m_shownKey = m_trayIcon->icon().cacheKey();
}
