// Cuts a byte stream of the daemon link into frames.
#pragma once

#include "shared/ipc/frame.h"

#include <string>

namespace Qarnet::Ipc {

class FrameDecoder
{
public:
    enum class Result
    {
        Frame,     // a frame was taken
        NeedMore,  // no complete frame yet
        TooLong,   // a frame over kMaxFrameSize: the connection is to be dropped
        Malformed, // a frame whose payload holds CR or NUL; it is dropped, the stream goes on
    };

    void feed(const char* data, std::size_t size);
    // Takes the next frame. After TooLong the decoder stays in that state.
    Result next(Frame& frame);
    // Bytes of an unfinished frame (a peer that vanishes mid-frame leaves some).
    std::size_t pending() const { return m_buffer.size() - m_start; }

private:
    std::string m_buffer;
    std::size_t m_start = 0;
    bool m_tooLong = false;
};

} // namespace Qarnet::Ipc
