#include "app/runguard.h"

#include "app/linux/signalpipe.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace Qarnet {

namespace {

bool g_handlersInstalled = false;
RunGuard::SignalHook g_hook;
QSocketNotifier* g_notifier = nullptr;

struct GuardedSignal
{
    int number;
    const char* failure; // null: only the system's reason is written
};

// SIGINT and SIGHUP quit too: left at their default, Ctrl+C or a closed terminal would end the
// program without taking down the tunnel, the kill switch and the DNS change.
constexpr GuardedSignal kSignals[] = {
    {SIGUSR1, "Error: cannot handle SIGUSR1"}, {SIGTERM, nullptr},
    {SIGQUIT, "Error: cannot handle SIGQUIT"}, {SIGINT, "Error: cannot handle SIGINT"},
    {SIGHUP, "Error: cannot handle SIGHUP"},
};

QString executableOf(qint64 pid)
{
    return QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget();
}

// True when the process runs this program's executable as this user: a pid read from the
// lock may by now belong to anything.
bool isOurInstance(qint64 pid)
{
    if (pid <= 0 || pid == ::getpid())
        return false;
    struct stat info;
    const QByteArray procDir = QByteArray("/proc/") + QByteArray::number(pid);
    if (::stat(procDir.constData(), &info) != 0 || info.st_uid != ::getuid())
        return false;
    const QString own = executableOf(::getpid());
    return !own.isEmpty() && executableOf(pid) == own;
}

} // namespace

RunGuard::RunGuard()
{
    registerSignalHandlers();
    checkProcessesList();
}

RunGuard::~RunGuard() = default;

QString RunGuard::lockFileName()
{
    return QStringLiteral("Qarn.lock");
}

bool RunGuard::registerSignalHandlers()
{
    if (g_handlersInstalled)
        return true;
    for (const GuardedSignal& guarded : kSignals) {
        QString reason;
        if (!Linux::installSignalPipeHandler(guarded.number, &reason)) {
            const QByteArray text = guarded.failure
                                        ? QByteArray(guarded.failure) + ": " + reason.toLocal8Bit()
                                        : reason.toLocal8Bit();
            std::fprintf(stderr, "%s\n", text.constData());
            return false;
        }
    }
    g_handlersInstalled = true;
    return true;
}

void RunGuard::setSignalHook(SignalHook hook)
{
    g_hook = std::move(hook);
}

void RunGuard::startSignalReader()
{
    const int readEnd = Linux::signalPipeReadEnd();
    if (g_notifier || readEnd < 0 || !QCoreApplication::instance())
        return;
    g_notifier = new QSocketNotifier(readEnd, QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(g_notifier, &QSocketNotifier::activated, g_notifier, [] {
        for (int number : Linux::readPendingSignals())
            dispatchSignal(number);
    });
    QObject::connect(g_notifier, &QObject::destroyed, [] { g_notifier = nullptr; });
    // Numbers written before the reader existed.
    for (int number : Linux::readPendingSignals())
        dispatchSignal(number);
}

void RunGuard::dispatchSignal(int signalNumber)
{
    switch (signalNumber) {
    case SIGTERM:
    case SIGQUIT:
    case SIGINT:
    case SIGHUP:
        qDebug().noquote() << "RunGuard: Got TERM/QUIT signal";
        if (g_hook)
            g_hook(QuitRequest);
        break;
    case SIGUSR1:
        qDebug().noquote() << "RunGuard: Got USR1 signal";
        if (g_hook)
            g_hook(ShowRequest);
        break;
    default:
        qDebug().noquote() << QStringLiteral("RunGuard: Got signal %1").arg(signalNumber);
        break;
    }
}

// The instance lock stands for a scan of the process list: it tells this user's instances by
// their own executable, cannot be won by two starts at once, and a killed holder's lock is free
// at once (Qt sees its pid gone).
void RunGuard::checkProcessesList()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) {
        qDebug().noquote()
            << "RunGuard: Check processes list, no runtime folder, starting as the only instance";
        return;
    }
    auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(lockFileName()));
    // Held for the whole run: never stale by age.
    lock->setStaleLockTime(0);

    for (int attempt = 0; attempt < 5; ++attempt) {
        if (lock->tryLock(0)) {
            m_lock = std::move(lock);
            return;
        }
        if (lock->error() != QLockFile::LockFailedError) {
            qDebug().noquote() << "RunGuard: Check processes list, cannot take the lock in" << folder
                               << "starting as the only instance";
            return;
        }
        qint64 pid = 0;
        QString host;
        QString application;
        const bool readable = lock->getLockInfo(&pid, &host, &application);
        if (readable && isOurInstance(pid)) {
            m_otherIsRunning = true;
            m_otherPid = pid;
            qDebug().noquote() << QStringLiteral(
                                      "RunGuard: Check processes list, other app instance  '%1' is "
                                      "running with pid %2")
                                      .arg(QFileInfo(executableOf(pid)).fileName())
                                      .arg(pid);
            return;
        }
        // A lock naming no instance of ours. Removal fails while some process still holds the
        // file's native lock, so a live holder is never robbed. A file not yet readable may be
        // one a starting instance is writing: given time before it counts as foreign.
        if (readable || attempt >= 3)
            lock->removeStaleLockFile();
        ::usleep(50 * 1000);
    }
    qDebug().noquote()
        << "RunGuard: Check processes list, the lock stays busy, starting as the only instance";
}

void RunGuard::sendSignalToOtherInstance()
{
    if (m_otherPid == 0)
        return;
    // Looked at again: the holder may have ended since the check.
    if (!isOurInstance(m_otherPid)) {
        qDebug().noquote() << "RunGuard: the other instance has ended";
        return;
    }
    if (::kill(static_cast<pid_t>(m_otherPid), SIGUSR1) != 0)
        qDebug().noquote() << "RunGuard: cannot signal pid" << m_otherPid;
}

} // namespace Qarnet
