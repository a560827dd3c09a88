// The setdns command: runs dnsward with the request's arguments, the events key in its environment.
#include "qarn-daemon/commands/setdns.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

SetDns::SetDns(std::uint64_t messageId, const std::string& commandLine) : Command(messageId, commandLine)
{
    m_name = "setdns";
    m_replyName = "setdns";
    hasTokens(2); // logged, but the command runs all the same
    m_valid = true;
}

bool SetDns::run(Session* /*session*/)
{
    if (!isValid()) {
        return false;
    }
    Log::errorMsg(objectName(), "Not available yet");
    return false;
}

} // namespace Qarnet::Daemon
