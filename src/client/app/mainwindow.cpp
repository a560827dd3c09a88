/*
 * Hosts the QML view and funnels the ways of leaving the program into one quitRequest signal. The
 * menu's Quit and the close button reach exitApplication, which asks first while connected and
 * otherwise sets m_quitting; a system quit skips the question through m_exitHandler. Once
 * m_quitting is set, close events are accepted and the window is no longer brought forward.
 * Minimising ends in the tray rule, and state and palette changes are passed on to the QML
 * controller and the settings.
 */
#include "app/mainwindow.h"

#include "app/qmlapp.h"
#include "app/trayicon.h"
#include "foundation/desktop/macosfunctions.h"
#include "foundation/settings/settings.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDebug>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QQuickWidget>
#include <QScreen>
#include <QTimer>

namespace Qarnet {

// The window's form, as the designer would make it.
struct MainWindow::Form
{
    QWidget* centralWidget = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;

    void setupUi(QMainWindow* window)
    {
        if (window->objectName().isEmpty())
            window->setObjectName(QStringLiteral("MainWindow"));
        window->resize(500, 650);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        window->setSizePolicy(policy);
        window->setMinimumSize(QSize(500, 0));
        // Minimum and maximum width are both 500, so only the height can vary, up to 800.
        window->setMaximumSize(QSize(500, 800));
        window->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
        centralWidget = new QWidget(window);
        centralWidget->setObjectName(QStringLiteral("centralWidget"));
        centralWidget->setSizePolicy(QSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred));
        horizontalLayout = new QHBoxLayout(centralWidget);
        horizontalLayout->setSpacing(6);
        horizontalLayout->setContentsMargins(0, 0, 0, 0);
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        window->setCentralWidget(centralWidget);
        window->setWindowTitle(QCoreApplication::translate("MainWindow", "QARN"));
    }
};

// The tray icon may be null. The object table is kept by reference and read again at later
// lookups, so it has to outlive the window.
MainWindow::MainWindow(Utils::DaemonProxyBase* daemonProxy, TrayIcon* trayIcon,
                       QHash<QString, QObject*>& objects, bool webSock, QWidget* parent)
    : QMainWindow(parent), m_windowMenu(std::make_unique<QMenu>(QObject::tr("Window"))),
      m_designHeight(kDesignHeight), m_trayIcon(trayIcon), m_form(new Form), m_objects(objects)
{
    m_form->setupUi(this);

    qDebug().noquote() << "{MainWindow} initialize QML view";
    m_qmlApp = std::make_unique<QmlApp>(daemonProxy, objects, webSock);
    setCentralWidget(m_qmlApp->quickWidget());
    m_form->centralWidget = nullptr; // replaced, and deleted with it by Qt

    if (m_trayIcon)
        m_trayIcon->subscribe(this);

    connect(m_qmlApp.get(), &QmlApp::acceptedExit, this, &MainWindow::onConfirmExitDialogAccepted);

    m_exitDialogTimer = new QTimer(this);
    m_exitDialogTimer->setSingleShot(true);
    connect(m_exitDialogTimer, &QTimer::timeout, this, &MainWindow::onDelayConfirmExitDialogShow);

    buildWindowMenu();

    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::onAboutToQuit);

    setWindowFlags(Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // changeEvent reports only later palette changes, so the first value has to be set here.
    if (Qarn::Settings* clientSettings = settings())
        clientSettings->setThemeDark(isDarkTheme());
}

MainWindow::~MainWindow()
{
    // The view goes before the controller its documents refer to.
    delete centralWidget();
    m_qmlApp.reset();
    delete m_form;
    qDebug().noquote() << "{MainWindow} Object deleted";
}

void MainWindow::buildWindowMenu()
{
    struct Entry
    {
        QString text;
        QKeySequence shortcut;
        const char* log;
        void (MainWindow::*slot)();
    };
    // Close shares its slot with Minimize and merely minimises; Quit is the entry that can end the
    // program.
    const Entry entries[] = {
        {QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q),
         "{MainWindow} Qt::ControlModifier + Qt::Key_Q", &MainWindow::exitApplication},
        {QObject::tr("Minimize"), QKeySequence(Qt::CTRL | Qt::Key_M),
         "{MainWindow} Qt::ControlModifier + Qt::Key_M", &MainWindow::minimizeWindow},
        {QObject::tr("Close"), QKeySequence(Qt::CTRL | Qt::Key_W),
         "{MainWindow} Qt::ControlModifier + Qt::Key_W", &MainWindow::minimizeWindow},
    };
    for (const Entry& entry : entries) {
        QAction* action = m_windowMenu->addAction(entry.text);
        action->setShortcut(entry.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        // Copied out because entry refers to the local table, which is gone when the action fires.
        // The log texts are literals and stay valid.
        const char* log = entry.log;
        auto slot = entry.slot;
        connect(action, &QAction::triggered, this, [this, log, slot] {
            qDebug().noquote() << log;
            (this->*slot)();
        });
    }

    // Most desktops have no native menu bar, and a visible one would take the fixed layout's
    // height: there the window carries the actions, so the shortcuts still work.
    auto* bar = new QMenuBar(this);
    if (bar->isNativeMenuBar()) {
        setMenuBar(bar);
        bar->addMenu(m_windowMenu.get());
    } else {
        delete bar;
        addActions(m_windowMenu->actions());
    }
}

// Looked up by name at each call. Null when the table has no such entry or it is of another class,
// so callers test the result.
Qarn::Settings* MainWindow::settings() const
{
    return qobject_cast<Qarn::Settings*>(m_objects.value(QStringLiteral("clientSettings")));
}

void MainWindow::startProcessing()
{
    m_qmlApp->startProcessing();
}

// While connected, and unless a system quit is under way, this only starts the timer for the
// dialog and leaves m_quitting false, which closeEvent relies on. Starting a running timer
// restarts it, so two requests within 100 ms open one dialog.
void MainWindow::exitApplication()
{
    if (!m_exitHandler && m_connected) {
        qDebug().noquote() << "{MainWindow} Start delay to show confirmation dialog";
        m_exitDialogTimer->start(100);
        return;
    }
    m_quitting = true;
    emit quitRequest();
}

// The dialog belongs to the QML in this window, so a hidden or minimised window has to be brought
// up for it to be seen.
void MainWindow::onDelayConfirmExitDialogShow()
{
    qDebug().noquote() << "{MainWindow} Show confirmation dialog (by timer)";
    emit m_qmlApp->showExitDialog();
    if (!m_quitting)
        showOnTop();
}

void MainWindow::onConfirmExitDialogAccepted()
{
    qDebug().noquote() << "{MainWindow} OnConfirmExitDialogAccepted";
    m_quitting = true;
    emit quitRequest();
}

// Setting m_exitHandler makes exitApplication skip the confirmation, so an open connection does
// not hold up the quit. A further request finds m_quitting set and is dropped.
void MainWindow::requestToQuitApp()
{
    if (m_quitting) {
        qDebug().noquote() << "{MainWindow} Exit handler (system quit / user request) already in progress";
        return;
    }
    qDebug().noquote() << "{MainWindow} Exit handler (system quit / user request),  started";
    m_exitHandler = true;
    exitApplication();
}

// Stops the timer so that no dialog opens during shutdown. quitRequest goes out here even when an
// earlier quit has already sent it, so its receivers have to bear a second one.
void MainWindow::onAboutToQuit()
{
    m_exitDialogTimer->stop();
    m_quitting = true;
    m_exitHandler = true;
    emit quitRequest();
}

void MainWindow::showOnTop()
{
    if (m_quitting)
        return;
    MacOSFunctions::showHideProcess(true);
    hide();
    MacOSFunctions::setDockIconVisible(true);
    // showNormal also lifts the minimised state, which a plain show would keep.
    showNormal();
    activateWindow();
    raise();
}

// Read at each use: the choice, and whether a tray exists at all, may change during the run. With
// no tray a hidden window could only come back through a second launch.
void MainWindow::applyRunInTrayRule()
{
    Qarn::Settings* clientSettings = settings();
    if (clientSettings && clientSettings->runClientInTray()) {
        MacOSFunctions::setDockIconVisible(false);
        hide();
    } else {
        MacOSFunctions::setDockIconVisible(true);
        if (!isVisible())
            setVisible(true);
    }
}

// Sets the state bit instead of calling showMinimized, which would also show a hidden window. The
// state change reaches changeEvent as well, where the same tray rule leads to the same outcome.
void MainWindow::minimizeWindow()
{
    if (isMinimized())
        return;
    setWindowState(windowState() | Qt::WindowMinimized);
    applyRunInTrayRule();
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    if (m_quitting) {
        QMainWindow::closeEvent(event);
        return;
    }
    // A non-spontaneous close comes from within the program, not from the window system; it is
    // ignored at once and hides the process.
    if (!event->spontaneous()) {
        MacOSFunctions::showHideProcess(false);
        event->ignore();
    }
    // With the close button and a connection, this only schedules the dialog, so the event is
    // ignored and the window stays. Without a connection m_quitting is now true and the event
    // stays accepted.
    exitApplication();
    if (!m_quitting)
        event->ignore();
}

void MainWindow::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::WindowStateChange) {
        if (isMinimized()) {
            applyRunInTrayRule();
        } else if (!isVisible()) {
            MacOSFunctions::setDockIconVisible(true);
            setVisible(true);
        }
        // A window hidden in the tray counts as minimised for the QML side too.
        m_qmlApp->setMinimizedState(isMinimized() || !isVisible());
    } else if (event->type() == QEvent::PaletteChange) {
        if (Qarn::Settings* clientSettings = settings())
            clientSettings->setThemeDark(isDarkTheme());
    }
    QMainWindow::changeEvent(event);
}

// Only a pure white Light colour counts as a light theme: "#ffffff" gives false, "#fefefe" gives
// true.
bool MainWindow::isDarkTheme() const
{
    return palette().color(QPalette::Light).name() != QStringLiteral("#ffffff");
}

// With 600 pixels available, a frame 30 pixels higher than its content and a width of 500, the
// result is 500 by 570. From 650 available pixels on, the current size is returned unchanged.
QSize MainWindow::adjustedSize(int availableHeight, int frameExtraHeight, const QSize& current,
                               int designHeight)
{
    if (availableHeight >= designHeight)
        return current;
    return QSize(current.width(), availableHeight - frameExtraHeight);
}

void MainWindow::adjustHeight()
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.isEmpty())
        return;
    // The height of title bar and borders, which setFixedSize does not include.
    const int frameExtra = frameGeometry().height() - height();
    setFixedSize(
        adjustedSize(screens.first()->availableGeometry().height(), frameExtra, size(), m_designHeight));
}

void MainWindow::setBackground(bool background)
{
    m_background = background;
    m_qmlApp->setMinimizedState(background);
}

// Only Connected counts: during Reconnecting or any other state exitApplication quits without
// asking.
void MainWindow::onQarnStateChanged(Qarn::QarnProcess::State state)
{
    m_connected = state == Qarn::QarnProcess::Connected;
}

} // namespace Qarnet
