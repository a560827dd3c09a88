// A private HOME and XDG folders for runs of the Qarn program, and its client log there.
#pragma once

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QtTest>

namespace QarnTest {

// Sets up an environment for a child process whose home and XDG variables point below one
// temporary directory, and reads back what the child logs there. The constructor fills env, the
// caller starts its process with it, and waitForLog polls clientLog until a text turns up. The
// directory goes away with the Home object, so that object has to outlive the process.
inline const QString kProgram = QStringLiteral(QARN_PROGRAM);

class Home
{
public:
    Home()
    {
        const QString root = m_dir.path();
        for (const char* sub : {"home", "data", "config", "cache", "runtime"})
            QDir(root).mkpath(QString::fromLatin1(sub));
        // The XDG specification wants the runtime directory open to its owner alone, mode 0700,
        // while mkpath leaves the mode to the umask.
        QFile::setPermissions(root + "/runtime", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root + "/home");
        env.insert("XDG_DATA_HOME", root + "/data");
        env.insert("XDG_CONFIG_HOME", root + "/config");
        env.insert("XDG_CACHE_HOME", root + "/cache");
        env.insert("XDG_RUNTIME_DIR", root + "/runtime");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QT_QUICK_BACKEND", "software");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
    }

    QString path(const QString& sub) const { return m_dir.path() + '/' + sub; }

    // Everything the client logs of the run wrote so far.
    QString clientLog() const
    {
        QString text;
        QDirIterator it(path("data"), {"*client.log"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            QFile file(it.next());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromUtf8(file.readAll());
        }
        return text;
    }

    // Rereads the logs from the start each round, so text written before the call counts too. The
    // look comes before the deadline check: even a timeout of 0 gets one look.
    bool waitForLog(const QString& text, int timeoutMs) const
    {
        QDeadlineTimer deadline(timeoutMs);
        while (!clientLog().contains(text)) {
            if (deadline.hasExpired())
                return false;
            QTest::qWait(100);
        }
        return true;
    }

    QProcessEnvironment env;

private:
    QTemporaryDir m_dir;
};

} // namespace QarnTest
