// The killqarn command: kills the running tunnel program.
#include "qarn-daemon/commands/killqarn.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

KillQarn::KillQarn(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "killqarn";
    m_replyName = "killqarn";
    m_valid = hasTokens(2);
}

bool KillQarn::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    Log::errorMsg(objectName(), "Not available yet");
    return false;
}

} // namespace Qarnet::Daemon
