// The logoff command: runs the log-off script of the program directory.
#include "qarn-daemon/commands/logoff.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

Logoff::Logoff(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "logoff";
    m_replyName = "logoff";
    m_valid = true;
}

bool Logoff::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    if (processExists(name())) {
        Log::errorMsg(objectName(), "Cannot Logoff because another process is active");
        return false;
    }
    // The script ends only the requester's own graphical session: a peer passes the daemon's
    // check by the program it runs, which any local user can run.
    Log::infoMsg(objectName(), "Log off the session of uid " + std::to_string(peerUid()));
    const ChildSetup setup{{}, {std::string(kRequesterVariable) + "=" + std::to_string(peerUid())}};
    // A missing script gives an empty path, which fails to launch.
    return runAsync({Platform::fullPathToExecutable(Platform::signoutScriptName())}, session, setup);
}

} // namespace Qarnet::Daemon
