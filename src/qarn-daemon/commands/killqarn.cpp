// The killqarn command: kills the running tunnel program.
#include "qarn-daemon/commands/killqarn.h"

#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

namespace Qarnet::Daemon {

KillQarn::KillQarn(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "killqarn";
    m_replyName = "killqarn";
    m_valid = hasTokens(2);
}

bool KillQarn::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    return token(1) == "openvpn" ? killOpenVPN(session) : killWireGuard(session);
}

bool KillQarn::killOpenVPN(Session* session)
{
    if (processExists(m_name)) {
        Log::errorMsg(objectName(), "Cannot killOpenVPN because another process is active");
        return false;
    }
    // The pattern names the program directory's openvpn by its full path: never anyone else's.
    return runAsync(Platform::commandToKillProcessIfRunning("openvpn"), session);
}

bool KillQarn::killWireGuard(Session* session)
{
    Log::infoMsg(objectName(), "Kill WireGuard");
    const ArgumentList args = {Platform::wireGuardPath(), "--log",
                               Log::path() + "/" + "wg-qarn-controller-stop.log", "terminate"};
    return runAsync(args, session);
}

} // namespace Qarnet::Daemon
