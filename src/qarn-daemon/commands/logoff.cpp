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
    // A missing script gives an empty path, which fails to launch.
    return runAsync({Platform::fullPathToExecutable(Platform::signoutScriptName())}, session);
}

} // namespace Qarnet::Daemon
