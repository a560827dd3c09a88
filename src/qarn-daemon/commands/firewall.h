// The firewall command: runs the kill-switch script, or records the persistent kill-switch mode.
#pragma once

#include "qarn-daemon/command.h"

namespace Qarnet::Daemon {

class FireWall : public Command
{
public:
    FireWall(std::uint64_t messageId, const std::string& commandLine);
    bool run(Session* session) override;

private:
    // The address and port tokens of a line for the script, in the form the GUI and the daemon's
    // own kill switch send them: nothing else reaches the root script.
    bool scriptTokensValid() const;
    void changeMode();
};

} // namespace Qarnet::Daemon
