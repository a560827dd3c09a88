// The persistent kill switch: applied and lifted by request lines the daemon queues itself.
#include "qarn-daemon/commands/killswitchcontroller.h"

#include "qarn-daemon/log.h"
#include "qarn-daemon/platform.h"

#include <fstream>

namespace Qarnet::Daemon {

bool KillswitchController::isPersitentRequired()
{
    std::ifstream file(Platform::killswitchModeFile());
    return file.is_open();
}

void KillswitchController::persitentBlock(bool /*save*/)
{
    Log::errorMsg("KillswitchController", "Persistent kill switch not available yet");
}

void KillswitchController::persitentUnblock()
{
    Log::errorMsg("KillswitchController", "Persistent kill switch not available yet");
}

} // namespace Qarnet::Daemon
