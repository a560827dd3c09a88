// The daemon's side of the link to the GUI, as the session sees it.
#pragma once

#include <cstdint>

namespace Qarnet::Daemon {

// Who sent a request line: the peer's user id and the accepted connection it came over.
struct IPCPeer
{
    std::uint32_t uid = 0;
    std::uint64_t connectionId = 0;
};

class IPCBase
{
public:
    // Called with one NUL-terminated UTF-8 request line; the result is not looked at.
    using MessageCallback = bool (*)(void* context, const char* text, const IPCPeer& peer);

    virtual ~IPCBase() = default;
    virtual bool start(void* context, MessageCallback callback) = 0;
    virtual bool stop() = 0;
    // One reply line to the most recently accepted connection; false when there is none.
    virtual bool sendReply(const char* text) = 0;
};

} // namespace Qarnet::Daemon
