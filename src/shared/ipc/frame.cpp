// Type words and the encoding of daemon-link frames.
#include "shared/ipc/frame.h"

#include <cstdlib>

namespace Qarnet::Ipc {

namespace {
struct Word
{
    FrameType type;
    const char* word;
};
// Both lookups below read this one table. Unknown has no row, so its word is the empty string.
const Word kWords[] = {
    {FrameType::Version, "VERSION"}, {FrameType::Cmd, "CMD"},     {FrameType::Ack, "ACK"},
    {FrameType::Nak, "NAK"},         {FrameType::Reply, "REPLY"},
};
} // namespace

const char* frameTypeWord(FrameType type)
{
    for (const auto& w : kWords) {
        if (w.type == type) {
            return w.word;
        }
    }
    return "";
}

FrameType frameTypeFromWord(const std::string& word)
{
    // The match is exact and case-sensitive: "CMD" is found, "cmd" gives Unknown.
    for (const auto& w : kWords) {
        if (word == w.word) {
            return w.type;
        }
    }
    return FrameType::Unknown;
}

bool isValidPayload(const std::string& payload)
{
    // The length 3 is needed because the set contains a NUL; without it the string would end there
    // and NUL would go unchecked.
    return payload.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
}

std::string encodeFrame(FrameType type, const std::string& payload)
{
    if (type == FrameType::Unknown || !isValidPayload(payload)) {
        return {};
    }
    std::string frame = frameTypeWord(type);
    if (!payload.empty()) {
        frame += ' ';
        frame += payload;
    }
    // The limit covers the word and the blank but not the LF, as in the decoder: after "CMD " a
    // payload may have 65532 bytes.
    if (frame.size() > kMaxFrameSize) {
        return {};
    }
    frame += '\n';
    return frame;
}

std::string nakPayload(int code, const std::string& text)
{
    return std::to_string(code) + " " + text;
}

bool parseNakPayload(const std::string& payload, int& code, std::string& text)
{
    const auto blank = payload.find(' ');
    // Without a blank, substr up to npos takes the whole payload: "500" gives code 500 and an
    // empty text. On failure, code and text are left as they were.
    const std::string number = payload.substr(0, blank);
    if (number.empty() || number.find_first_not_of("-0123456789") != std::string::npos) {
        return false;
    }
    code = std::atoi(number.c_str());
    text = blank == std::string::npos ? std::string() : payload.substr(blank + 1);
    return true;
}

} // namespace Qarnet::Ipc
