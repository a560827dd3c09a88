// The firewall command: runs the kill-switch script, or records the persistent kill-switch mode.
#include "qarn-daemon/commands/firewall.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

FireWall::FireWall(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "firewall";
    if (!hasTokens(5)) {
        return;
    }
    m_replyName = m_tokens[0] + "-" + m_tokens[1] + "-" + m_tokens[2] + "-" + m_tokens[3];
    m_valid = true;
}

bool FireWall::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    Log::errorMsg(objectName(), "Not available yet");
    return false;
}

} // namespace Qarnet::Daemon
