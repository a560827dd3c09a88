// What the client takes from the daemon over the link (daemon to GUI): one reply line at a time.
#pragma once

#include <string>

namespace Qarnet::Ipc {

class QARNAppProtocol
{
public:
    virtual ~QARNAppProtocol() = default;
    // One reply line ("REPLY" frame), sent to the most recently accepted connection.
    virtual void qarnCommandReply(const std::string& replyLine) = 0;
};

} // namespace Qarnet::Ipc
