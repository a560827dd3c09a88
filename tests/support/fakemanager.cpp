// The scripted tunnel manager of the engine tests.
#include "fakemanager.h"

// Each override counts or records its call and answers from public fields, which a test sets
// beforehand and reads afterwards; no process or socket is involved.
FakeManager::FakeManager(const QString& username, const QString& password, QObject* parent)
    : VpnManagerBase("", 0, username, password, parent)
{
}

void FakeManager::start()
{
    // Counted before the signal, so a directly connected slot already sees this call.
    ++startCalls;
    if (listenSucceeds)
        emit listenStarted();
    else
        emit listenFailed();
}

void FakeManager::generateAuthFile()
{
    m_passwordPath = authFilePath;
}

bool FakeManager::shutdownTunnel(bool& done)
{
    // The result and done are scripted separately, so a test can return true with done still
    // false.
    done = false;
    ++shutdownCalls;
    done = shutdownDone;
    return shutdownResult;
}

bool FakeManager::softwareReset(bool soft)
{
    ++softwareResetCalls;
    lastSoft = soft;
    return softwareResetResult;
}

void FakeManager::_onCommand(QString command)
{
    commands << command;
}

void FakeManager::_stopListeningServer()
{
    ++stopListeningCalls;
}
