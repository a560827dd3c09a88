// The persistent kill switch: applied and lifted by request lines the daemon queues itself.
#include "qarn-daemon/commands/killswitchcontroller.h"

#include "qarn-daemon/commandthread.h"
#include "qarn-daemon/platform.h"
#include "qarn/buildconfig.h"

#include <fstream>
#include <string>

namespace Qarnet::Daemon {

bool KillswitchController::isPersitentRequired()
{
    std::ifstream file(Platform::killswitchModeFile());
    return file.is_open();
}

namespace {
// The daemon's own request lines, numbered apart from the GUI's.
std::string blockFirewallLine()
{
    return std::to_string(KillswitchController::kBlockFirewallId) + ",firewall all enable killswitch " +
           QARN_KILLSWITCH_SERVERS + " 0.0.0.0 -1";
}

std::string blockDnsLine(bool save)
{
    return std::string("100001,setdns set --dns ") + QARN_PROVIDER_DNS + (save ? " --save" : "");
}

std::string unblockFirewallLine()
{
    return "100002,firewall all disable killswitch 0.0.0.0 0.0.0.0 -1";
}

std::string unblockDnsLine()
{
    return "100003,setdns restore";
}
} // namespace

void KillswitchController::persitentBlock(bool save)
{
    if (CommandThread* pump = CommandThread::instance()) {
        pump->pushCommand(blockFirewallLine());
        pump->pushCommand(blockDnsLine(save));
    }
}

void KillswitchController::persitentUnblock()
{
    if (CommandThread* pump = CommandThread::instance()) {
        pump->pushCommand(unblockFirewallLine());
        pump->pushCommand(unblockDnsLine());
    }
}

} // namespace Qarnet::Daemon
