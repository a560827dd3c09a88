// The application's icon in the system tray with its menu; the one path by which connect,
// disconnect and reconnect requests made outside the QML reach it (signal `action`).
#pragma once

#include "vpn/qarnprocess.h"

#include <QObject>
#include <QString>

class QAction;
class QMenu;
class QSystemTrayIcon;

namespace Qarnet {

class MainWindow;

class TrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TrayIcon(QObject* parent = nullptr);
    ~TrayIcon() override;

    // Show, and a left click on the icon (which opens no menu on Linux desktops), bring the
    // window to the front; Quit asks the window to quit.
    void subscribe(MainWindow* window);
    void sendConnectSignal(bool manually);
    void sendDisconnectSignal();
    void sendReconnectSignal();
    void setKillSwitchItemVisible(bool visible);
    void setConnectActionEnabled(bool enabled);
    void deactivateTrayIconMenu();
    void hideSystemTrayIcon();
    // The current rates under the product name in the tooltip; empty shows the name alone.
    void setRatesText(const QString& rates);

    // The system tray icon itself, for the desktop layer's badge and notifications.
    QSystemTrayIcon* systemTrayIcon() const { return m_trayIcon; }
    QMenu* menu() const { return m_menu; }
    // The picture last chosen, e.g. "tray-connected"; the badge redraws the icon itself.
    QString iconName() const { return m_iconName; }

    QAction* connectAction() const { return m_connectAction; }
    QAction* disconnectAction() const { return m_disconnectAction; }
    QAction* showAction() const { return m_showAction; }
    QAction* killSwitchAction() const { return m_killSwitchAction; }
    QAction* quitAction() const { return m_quitAction; }

signals:
    void enable(bool enable);
    void action(QString action, QString data);
    void disableKillSwitchAction();

public slots:
    void onQarnStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void onSettingsKillSwitchModeChanged(int mode);
    void setPossibleConnect(bool possible);

private:
    void setIcon(Qarn::QarnProcess::State state);
    void swapActions(QAction* oldAction, QAction* newAction);
    void insertKillSwitchItem();
    void removeFromMenu(QAction* action);
    void updateMenu();

    QSystemTrayIcon* m_trayIcon = nullptr;
    QMenu* m_menu = nullptr;
    QAction* m_disconnectAction = nullptr;
    QAction* m_connectAction = nullptr;
    QAction* m_showAction = nullptr;
    QAction* m_killSwitchAction = nullptr;
    QAction* m_separator = nullptr;
    QAction* m_quitAction = nullptr;
    bool m_killSwitchItemAllowed = false;
    bool m_killSwitchActive = false;
    bool m_persistentMode = false;
    Qarn::QarnProcess::State m_shownState = Qarn::QarnProcess::Stopped;
    QString m_iconName;
    MainWindow* m_mainWindow = nullptr;
};

} // namespace Qarnet
