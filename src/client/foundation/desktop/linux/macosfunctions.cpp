// The desktop layer the application shell calls: notifications, the rate badge, and showing or
// hiding the application (the names stay those the shell uses on every platform).
#include "foundation/desktop/macosfunctions.h"

#include "foundation/desktop/linux/badger.h"
#include "foundation/desktop/linux/desktopnotifier.h"
#include "foundation/desktop/speedtext.h"

#include <QApplication>
#include <QGuiApplication>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace {

// Carries the application shell's desktop calls to the Linux parts: notifications go to
// DesktopNotifier, transfer rates pass through SpeedText to Badger, and both receive the same tray
// icon. Hiding and showing is done here over two file-wide lists: a hide records the windows it
// took away, and the next show brings those back and empties the lists.
bool g_dockIconVisible = true;
// A QPointer turns null when its widget is destroyed, so a window deleted while hidden is skipped
// on the way back instead of leaving a dangling pointer.
QList<QPointer<QWidget>> g_hiddenWidgets;
QList<QPointer<QWindow>> g_hiddenWindows;

// Top-level windows that are not widgets (a QML view); widget windows are handled as widgets.
QList<QWindow*> plainWindows()
{
    QList<QWindow*> windows;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        // The native windows of widgets are listed here too, as QWidgetWindow; skipping them
        // leaves them to widgetWindows(). The type test drops popups, tooltips and the like.
        if (!window->inherits("QWidgetWindow") &&
            (window->type() == Qt::Window || window->type() == Qt::Dialog))
            windows << window;
    }
    return windows;
}

QList<QWidget*> widgetWindows()
{
    QList<QWidget*> widgets;
    // With a plain QGuiApplication, or before an application object exists, the cast gives null
    // and the list stays empty.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (widget->isWindow() &&
                (widget->windowType() == Qt::Window || widget->windowType() == Qt::Dialog))
                widgets << widget;
        }
    }
    return widgets;
}

} // namespace

void MacOSFunctions::setDockIconVisible(bool visible)
{
    g_dockIconVisible = visible;
}

bool MacOSFunctions::dockIconVisible()
{
    return g_dockIconVisible;
}

void MacOSFunctions::showHideProcess(bool show)
{
    if (!show) {
        for (QWidget* widget : widgetWindows()) {
            // Only visible windows are recorded, so a second hide adds nothing for those already
            // hidden, and a window hidden beforehand is not opened by the next show.
            if (widget->isVisible()) {
                g_hiddenWidgets << widget;
                widget->hide();
            }
        }
        for (QWindow* window : plainWindows()) {
            if (window->isVisible()) {
                g_hiddenWindows << window;
                window->hide();
            }
        }
        return;
    }

    for (const auto& widget : std::as_const(g_hiddenWidgets)) {
        if (widget)
            widget->show();
    }
    for (const auto& window : std::as_const(g_hiddenWindows)) {
        if (window)
            window->show();
    }
    g_hiddenWidgets.clear();
    g_hiddenWindows.clear();
    // Works on whatever is visible now, not on the lists, so a show without an earlier hide still
    // brings the application forward.
    for (QWidget* widget : widgetWindows()) {
        if (widget->isVisible()) {
            widget->raise();
            widget->activateWindow();
        }
    }
    for (QWindow* window : plainWindows()) {
        if (window->isVisible()) {
            window->raise();
            window->requestActivate();
        }
    }
}

void MacOSFunctions::postNotificationWithPopup(const QString& title, const QString& text,
                                               const QPixmap& image)
{
    Q_UNUSED(image) // not attached, as on every platform of the client
    Qarnet::DesktopNotifier::instance()->post(title, text);
}

void MacOSFunctions::setBadgeSpeedStatistics(unsigned int download, unsigned int upload)
{
    Badger::instance().updateBadgeWithDownload(SpeedText::kilobitsPerSecond(download),
                                               SpeedText::kilobitsPerSecond(upload));
}

void MacOSFunctions::initializeNotifications()
{
    Qarnet::DesktopNotifier::instance();
}

void MacOSFunctions::setBadgeLabelInfo(const QString& label)
{
    Q_UNUSED(label)
}

void MacOSFunctions::setTrayIcon(QSystemTrayIcon* trayIcon)
{
    Badger::instance().setTrayIcon(trayIcon);
    Qarnet::DesktopNotifier::instance()->setTrayIcon(trayIcon);
}
