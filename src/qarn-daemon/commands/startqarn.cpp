// The startqarn command: starts openvpn or wgward for the GUI's connection.
#include "qarn-daemon/commands/startqarn.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

StartQarn::StartQarn(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "startqarn";
    m_replyName = "openvpn";
    m_valid = hasTokens(5);
}

bool StartQarn::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    Log::errorMsg(objectName(), "Not available yet");
    return false;
}

} // namespace Qarnet::Daemon
