// What the daemon offers its client over the link (GUI to daemon): the version and one command line.
#pragma once

#include <string>

namespace Qarnet::Ipc {

class QARNServiceProtocol
{
public:
    virtual ~QARNServiceProtocol() = default;
    // Answered with kDaemonVersion ("VERSION" frame).
    virtual std::string getVersion() = 0;
    // One request line ("CMD" frame); ACK when taken, NAK with a code and text when refused.
    virtual bool processQarnCommand(const std::string& requestLine, int& errorCode, std::string& errorText) = 0;
};

} // namespace Qarnet::Ipc
