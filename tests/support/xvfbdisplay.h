// A display of the test's own: Xvfb picks a free display number itself (-displayfd), so tests
// side by side never share one, and optionally a tray (trayer) on it. Start it before the
// application object is made: it points DISPLAY and the Qt platform at the new server.
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QString>
#include <QSystemTrayIcon>
#include <QThread>

class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    ~XvfbDisplay()
    {
        stop(m_trayer);
        stop(m_xvfb);
    }

    // Starts the server and waits (bounded) for it to report its display number.
    bool start(int timeoutMs = 10000)
    {
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        m_xvfb.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                             QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                             QStringLiteral("tcp")});
        m_xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        m_xvfb.start();
        if (!m_xvfb.waitForStarted(timeoutMs)) {
            return false;
        }
        QByteArray out;
        QDeadlineTimer deadline(timeoutMs);
        while (!out.contains('\n') && !deadline.hasExpired() && m_xvfb.state() == QProcess::Running) {
            m_xvfb.waitForReadyRead(100);
            out += m_xvfb.readAllStandardOutput();
        }
        bool ok = false;
        const int number = out.trimmed().toInt(&ok);
        if (!ok) {
            return false;
        }
        m_display = QStringLiteral(":%1").arg(number);
        qputenv("DISPLAY", m_display.toLocal8Bit());
        qputenv("QT_QPA_PLATFORM", "xcb");
        return true;
    }

    // Starts trayer on the display; needs the application object to exist.
    bool startTray()
    {
        m_trayer.setProgram(QStringLiteral("trayer"));
        m_trayer.setArguments({QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"),
                               QStringLiteral("right"), QStringLiteral("--widthtype"),
                               QStringLiteral("request"), QStringLiteral("--height"), QStringLiteral("24")});
        m_trayer.start();
        return m_trayer.waitForStarted(5000);
    }

    // Polls until a tray is there, within the bound; never a fixed sleep.
    static bool waitForTray(int timeoutMs = 10000)
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!QSystemTrayIcon::isSystemTrayAvailable()) {
            if (deadline.hasExpired()) {
                return false;
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            QThread::msleep(20);
        }
        return true;
    }

    QString display() const { return m_display; }

private:
    static void stop(QProcess& process)
    {
        if (process.state() == QProcess::NotRunning) {
            return;
        }
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }

    QProcess m_xvfb;
    QProcess m_trayer;
    QString m_display;
};
