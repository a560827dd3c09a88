// One running GUI per user, and the process's handling of the quit and show signals.
#pragma once

#include <QString>

#include <functional>
#include <memory>

class QLockFile;

namespace Qarnet {

class RunGuard
{
public:
    // What a signal asks of the application (the values of its event handler).
    enum SignalEvent
    {
        QuitRequest = 0,
        ShowRequest = 1
    };
    using SignalHook = std::function<void(int event)>;

    // Installs the signal handlers, then takes the instance lock or finds its holder. Made
    // before the application object, kept until the end of the run.
    RunGuard();
    ~RunGuard();
    RunGuard(const RunGuard&) = delete;
    RunGuard& operator=(const RunGuard&) = delete;

    bool otherQARNProcessIsRunning() const { return m_otherIsRunning; }
    qint64 otherProcessId() const { return m_otherPid; }
    // Wakes the running instance (it shows its window).
    void sendSignalToOtherInstance();

    // The receiver of the signals' events on the GUI thread (the application's handleSignal).
    static void setSignalHook(SignalHook hook);
    // Starts reading the handlers' pipe on the GUI thread; needs the application object. Numbers
    // that arrived earlier are read then.
    static void startSignalReader();

    // The lock file's name inside the per-user runtime folder.
    static QString lockFileName();

private:
    static bool registerSignalHandlers();
    static void dispatchSignal(int signalNumber);
    void checkProcessesList();

    bool m_otherIsRunning = false;
    qint64 m_otherPid = 0;
    std::unique_ptr<QLockFile> m_lock;
};

} // namespace Qarnet
