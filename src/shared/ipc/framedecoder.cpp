// Line framing with the size limit of the daemon link.
#include "shared/ipc/framedecoder.h"

namespace Qarnet::Ipc {

void FrameDecoder::feed(const char* data, std::size_t size)
{
    if (m_tooLong) {
        return;
    }
    // Consumed bytes are dropped once they make up about half the buffer, so small frames do not
    // each cause a move of the rest. With 60 of 100 bytes consumed, 40 are moved.
    if (m_start > 0 && m_start >= m_buffer.size() / 2) {
        m_buffer.erase(0, m_start);
        m_start = 0;
    }
    m_buffer.append(data, size);
}

FrameDecoder::Result FrameDecoder::next(Frame& frame)
{
    if (m_tooLong) {
        return Result::TooLong;
    }
    const auto lf = m_buffer.find('\n', m_start);
    if (lf == std::string::npos) {
        // An unfinished frame is refused as soon as it passes the limit, without waiting for its
        // LF, so a peer that never sends one cannot grow the buffer forever.
        if (m_buffer.size() - m_start > kMaxFrameSize) {
            m_tooLong = true;
            return Result::TooLong;
        }
        return Result::NeedMore;
    }
    const std::size_t length = lf - m_start;
    if (length > kMaxFrameSize) {
        m_tooLong = true;
        return Result::TooLong;
    }
    const std::string line = m_buffer.substr(m_start, length);
    m_start = lf + 1;
    if (m_start == m_buffer.size()) {
        m_buffer.clear();
        m_start = 0;
    }
    // The line ends before the first LF, so what can fail here is a CR or a NUL. The type is still
    // filled in for the caller, the payload is not.
    if (!isValidPayload(line)) {
        const auto blank = line.find(' ');
        frame.word = line.substr(0, blank);
        frame.type = frameTypeFromWord(frame.word);
        frame.payload.clear();
        return Result::Malformed;
    }
    const auto blank = line.find(' ');
    frame.word = line.substr(0, blank);
    frame.type = frameTypeFromWord(frame.word);
    // The first blank alone separates: "NAK 400 Malformed command" gives the payload "400
    // Malformed command", and "ACK" gives an empty one.
    frame.payload = blank == std::string::npos ? std::string() : line.substr(blank + 1);
    return Result::Frame;
}

} // namespace Qarnet::Ipc
