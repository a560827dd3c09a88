// The updates command: runs the update-check script.
#include "qarn-daemon/commands/updatesqarn.h"

#include "qarn-daemon/log.h"

namespace Qarnet::Daemon {

// Valid whatever the token count, since run() itself tests the word after the command name.
UpdatesQarn::UpdatesQarn(std::uint64_t messageId, const std::string& commandLine)
    : Command(messageId, commandLine)
{
    m_name = "updates";
    m_replyName = "updates";
    m_valid = true;
}

bool UpdatesQarn::run(Session* session)
{
    if (!isValid()) {
        return false;
    }
    // Any word but "check" ends the command here, with no child started and nothing logged by this
    // method.
    if (token(1) != "check") {
        return false;
    }
    return checkUpdates(session);
}

bool UpdatesQarn::checkUpdates(Session* session)
{
    Log::infoMsg(objectName(), "Check updates of QARN package");
    return runAsync({Platform::updateScriptPath()}, session);
}

} // namespace Qarnet::Daemon
