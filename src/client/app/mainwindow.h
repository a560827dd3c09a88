// The program's only window: hosts the controller's QML view and turns every way of closing,
// minimising and quitting into what the application does.
#pragma once

#include "vpn/qarnprocess.h"

#include <QHash>
#include <QMainWindow>
#include <QSize>
#include <QString>

#include <memory>

class QMenu;
class QTimer;

namespace Qarnet {

class QmlApp;
class TrayIcon;

namespace Utils {
class DaemonProxyBase;
}

namespace Qarn {
class Settings;
}

class MainWindow : public QMainWindow
{
    Q_OBJECT

public:
    MainWindow(Utils::DaemonProxyBase* daemonProxy, TrayIcon* trayIcon, QHash<QString, QObject*>& objects,
               bool webSock, QWidget* parent = nullptr);
    ~MainWindow() override;

    QmlApp* qmlApp() const { return m_qmlApp.get(); }
    void startProcessing();

    void minimizeWindow();
    void minimizeThisWindow() { minimizeWindow(); }
    void adjustHeight();
    void setBackground(bool background);
    bool isDarkTheme() const;

    static constexpr int kDesignHeight = 650;
    // The size adjustHeight fixes: the current one when the screen is high enough, else the
    // current width and the height that lets the whole frame fit.
    static QSize adjustedSize(int availableHeight, int frameExtraHeight, const QSize& current,
                              int designHeight = kDesignHeight);

public slots:
    void showOnTop();
    void exitApplication();
    void onQarnStateChanged(Qarnet::Qarn::QarnProcess::State state);
    void requestToQuitApp();

signals:
    void quitRequest();

protected slots:
    void onAboutToQuit();
    void onConfirmExitDialogAccepted();
    void onDelayConfirmExitDialogShow();

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Form;

    void buildWindowMenu();
    void applyRunInTrayRule();
    Qarn::Settings* settings() const;

    std::unique_ptr<QMenu> m_windowMenu;
    QTimer* m_exitDialogTimer = nullptr;
    int m_designHeight = kDesignHeight;
    std::unique_ptr<QmlApp> m_qmlApp;
    TrayIcon* m_trayIcon = nullptr;
    Form* m_form = nullptr;
    QHash<QString, QObject*>& m_objects;
    bool m_connected = false;
    bool m_quitting = false;
    bool m_exitHandler = false;
    bool m_background = false;
};

} // namespace Qarnet
