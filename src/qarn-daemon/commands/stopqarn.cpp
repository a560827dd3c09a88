// The stopqarn command: asks the tunnel program to stop; and the WireGuard tear-down at start-up.
#include "qarn-daemon/commands/stopqarn.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

StopQarn::StopQarn(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "stopqarn";
    m_replyName = "stopqarn";
    m_valid = hasTokens(2);
}

bool StopQarn::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    Log::errorMsg(objectName(), "Not available yet");
    return false;
}

bool StopQarn::wgHalt()
{
    Log::errorMsg("Stopqarn", "WireGuard tear-down not available yet");
    return false;
}

} // namespace Qarnet::Daemon
