// The stopqarn command: asks the tunnel program to stop; and the WireGuard tear-down at start-up.
#include "qarn-daemon/commands/stopqarn.h"

#include "qarn-daemon/childprocess.h"
#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

namespace Qarnet::Daemon {

StopQarn::StopQarn(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "stopqarn";
    m_replyName = "stopqarn";
    m_valid = hasTokens(2);
}

bool StopQarn::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    return token(1) == "openvpn" ? stopOpenVPN() : stopWireGuard(session);
}

bool StopQarn::stopWireGuard(Session* session)
{
    Log::infoMsg(objectName(), "Stop WireGuard");
    return runAsync(Platform::commandToKillProcessIfRunning("wgward"), session);
}

// The GUI has already asked openvpn to stop over the management connection; this only ends what
// an earlier stopqarn left running, and never the openvpn child itself.
bool StopQarn::stopOpenVPN()
{
    if (processExists(m_name)) {
        ChildProcess::terminateProcessByName(m_name);
    } else {
        Log::errorMsg(objectName(), "Cannot stop OpenVPN because no stopqarn process is active");
    }
    return false;
}

bool StopQarn::wgHalt()
{
    const ArgumentList args = {Platform::wireGuardPath(), "--log",
                               Log::path() + "/" + "wg-qarn-controller-terminate.log", "terminate"};
    logCommandLineArgs("Stopqarn", args);
    return ChildProcess::runChildProcessDetached(args);
}

} // namespace Qarnet::Daemon
