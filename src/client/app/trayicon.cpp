/*
 * Builds the tray menu once, then keeps its entries, the tooltip and the picture in step with the
 * VPN process and the kill switch. Requests leave through the signals `action` and
 * `disableKillSwitchAction`; Show and Quit reach the window only after subscribe(). State changes,
 * mode changes and setKillSwitchItemVisible() share the kill switch flags. Each of these three
 * sets its flags first, then edits the menu, then calls setIcon(), which reads the flags.
 */
#include "app/trayicon.h"

#include "app/mainwindow.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QSystemTrayIcon>

namespace Qarnet {

using Qarn::QarnProcess;

TrayIcon::TrayIcon(QObject* parent) : QObject(parent)
{
    m_disconnectAction = new QAction(tr("&Disconnect"), this);
    m_connectAction = new QAction(tr("&Connect"), this);
    m_showAction = new QAction(tr("&Show"), this);
    m_killSwitchAction = new QAction(tr("&Disable killswitch"), this);
    m_quitAction = new QAction(tr("&Quit"), this);
    // A QMenu takes only a widget as parent and this object is none, so the destructor deletes the
    // menu. The actions are children of this object and survive being taken out of the menu.
    m_menu = new QMenu();
    m_trayIcon = new QSystemTrayIcon(this);

    connect(m_disconnectAction, &QAction::triggered, this,
            [this] { emit action(QStringLiteral("disconnect"), {}); });
    connect(m_connectAction, &QAction::triggered, this,
            [this] { emit action(QStringLiteral("connect"), QStringLiteral("manually")); });
    connect(m_killSwitchAction, &QAction::triggered, this, &TrayIcon::disableKillSwitchAction);

    m_menu->addAction(m_connectAction);
    m_menu->addAction(m_showAction);
    // Kept as the anchor before which the kill switch item is inserted.
    m_separator = m_menu->addSeparator();
    m_menu->addAction(m_quitAction);

    m_trayIcon->setContextMenu(m_menu);
    setRatesText(QString());
    setIcon(QarnProcess::Stopped);
    m_trayIcon->setVisible(true);
    setIcon(QarnProcess::Stopped);
}

TrayIcon::~TrayIcon()
{
    delete m_menu;
}

void TrayIcon::setRatesText(const QString& rates)
{
    const QString name = QStringLiteral("QARN");
    m_trayIcon->setToolTip(rates.isEmpty() ? name : name + QLatin1Char('\n') + rates);
}

void TrayIcon::sendConnectSignal(bool manually)
{
    emit action(QStringLiteral("connect"), manually ? QStringLiteral("manually") : QString());
}

void TrayIcon::sendDisconnectSignal()
{
    emit action(QStringLiteral("disconnect"), QString());
}

void TrayIcon::sendReconnectSignal()
{
    emit action(QStringLiteral("reconnect"), QString());
}

void TrayIcon::setIcon(QarnProcess::State state)
{
    // Remembered so that a change of kill switch mode can choose the picture again for the same
    // state.
    m_shownState = state;
    QString name;
    switch (state) {
    case QarnProcess::Started:
    case QarnProcess::Reconnecting:
    case QarnProcess::Prepare:
        name = QStringLiteral("tray-connecting");
        break;
    case QarnProcess::Connected:
        name = QStringLiteral("tray-connected");
        break;
    case QarnProcess::Disconnecting:
        name = QStringLiteral("tray-disconnecting");
        break;
    case QarnProcess::Error:
        name = QStringLiteral("tray-killswitch");
        break;
    default:
        // Stopped lands here. While the kill switch is active it is drawn as Error, and the
        // remembered state becomes Error too; the nested call ends because Error has its own case.
        if (m_killSwitchActive) {
            setIcon(QarnProcess::Error);
            return;
        }
        name = QStringLiteral("tray-disconnected");
        break;
    }
    // Persistent mode changes only the picture: Stopped in mode 2 shows "tray-killswitch" but is
    // still remembered as Stopped, so a later mode 1 brings "tray-disconnected" back.
    if (name == QLatin1String("tray-disconnected") && m_persistentMode) {
        name = QStringLiteral("tray-killswitch");
    }
    m_iconName = name;
    m_trayIcon->setIcon(
        QIcon(QStringLiteral(":/icons/%1/%2%3.png").arg(QStringLiteral("osx"), name, QStringLiteral("@2x"))));
}

void TrayIcon::swapActions(QAction* oldAction, QAction* newAction)
{
    const QList<QAction*> actions = m_menu->actions();
    if (actions.contains(oldAction)) {
        // The new action goes in before the old one is removed, because the old one marks the
        // place. When neither is in the menu, as after Disconnecting, the new one goes above Show.
        m_menu->insertAction(oldAction, newAction);
        m_menu->removeAction(oldAction);
    } else if (!actions.contains(newAction)) {
        m_menu->insertAction(m_showAction, newAction);
    }
}

void TrayIcon::insertKillSwitchItem()
{
    if (!m_menu->actions().contains(m_killSwitchAction)) {
        m_menu->insertAction(m_separator, m_killSwitchAction);
    }
}

void TrayIcon::removeFromMenu(QAction* action)
{
    m_menu->removeAction(action);
}

void TrayIcon::updateMenu()
{
    m_trayIcon->setContextMenu(m_menu);
}

void TrayIcon::onQarnStateChanged(QarnProcess::State state)
{
    switch (state) {
    case QarnProcess::Started:
    case QarnProcess::Reconnecting:
    case QarnProcess::Prepare:
    case QarnProcess::Connected:
        // Only a completed connection clears the flag. An attempt that falls back to Stopped finds
        // it still set and offers the kill switch item again.
        if (state == QarnProcess::Connected) {
            m_killSwitchActive = false;
        }
        swapActions(m_connectAction, m_disconnectAction);
        removeFromMenu(m_killSwitchAction);
        break;
    case QarnProcess::Stopped:
    case QarnProcess::Error:
        swapActions(m_disconnectAction, m_connectAction);
        if (m_killSwitchActive && m_killSwitchItemAllowed) {
            insertKillSwitchItem();
        }
        break;
    // While disconnecting, neither Connect nor Disconnect is offered.
    default:
        removeFromMenu(m_connectAction);
        removeFromMenu(m_disconnectAction);
        removeFromMenu(m_killSwitchAction);
        break;
    }
    updateMenu();
    setIcon(state);
}

void TrayIcon::onSettingsKillSwitchModeChanged(int mode)
{
    // Mode 2 sets both flags, 0 and 1 only allow the item, and a negative mode clears both.
    m_persistentMode = mode == 2;
    m_killSwitchItemAllowed = mode >= 0;
    if (m_killSwitchActive && m_killSwitchItemAllowed) {
        insertKillSwitchItem();
    } else {
        removeFromMenu(m_killSwitchAction);
    }
    updateMenu();
    setIcon(m_shownState);
}

void TrayIcon::setKillSwitchItemVisible(bool visible)
{
    // Stored even when the mode forbids the item, so that a later mode change can still insert it.
    m_killSwitchActive = visible;
    if (visible && m_killSwitchItemAllowed) {
        insertKillSwitchItem();
    } else {
        removeFromMenu(m_killSwitchAction);
    }
    updateMenu();
    setIcon(visible ? QarnProcess::Error : QarnProcess::Stopped);
}

void TrayIcon::setPossibleConnect(bool possible)
{
    m_connectAction->setEnabled(possible);
}

void TrayIcon::setConnectActionEnabled(bool enabled)
{
    setPossibleConnect(enabled);
}

void TrayIcon::deactivateTrayIconMenu()
{
    m_menu->setEnabled(false);
}

void TrayIcon::hideSystemTrayIcon()
{
    m_trayIcon->hide();
}

void TrayIcon::subscribe(MainWindow* window)
{
    m_mainWindow = window;
    // Call once per window: a second call would connect everything again, and one click would act
    // twice. The window is the receiver, so the connections end with it.
    connect(m_showAction, &QAction::triggered, window, &MainWindow::showOnTop);
    connect(m_quitAction, &QAction::triggered, window, &MainWindow::exitApplication);
    connect(m_trayIcon, &QSystemTrayIcon::activated, window,
            [window](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger)
                    window->showOnTop();
            });
}

} // namespace Qarnet
