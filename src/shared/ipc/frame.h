// One frame of the daemon link: a type word, a blank and a payload, ending in LF.
#pragma once

#include <cstddef>
#include <string>

namespace Qarnet::Ipc {

enum class FrameType
{
    Version, // GUI: ask for the version; daemon: "VERSION <version>"
    Cmd,     // GUI: "CMD <request line>"
    Ack,     // daemon: the CMD was taken
    Nak,     // daemon: "NAK <code> <text>", the CMD was refused
    Reply,   // daemon: "REPLY <reply line>"
    Unknown,
};

struct Frame
{
    FrameType type = FrameType::Unknown;
    std::string word; // the type word as received
    std::string payload;
};

// The longest frame a receiver takes, LF not counted; a longer one drops the connection.
constexpr std::size_t kMaxFrameSize = 64 * 1024;
// What the daemon answers to VERSION.
constexpr const char* kDaemonVersion = "1.0";
// NAK code and text of a CMD the daemon has no handler for.
constexpr int kNoCallbackCode = 500;
constexpr const char* kNoCallbackText = "There is no callback to process command";
// NAK code of a CMD whose payload holds CR or NUL.
constexpr int kMalformedCode = 400;
constexpr const char* kMalformedText = "Malformed command";

const char* frameTypeWord(FrameType type);
FrameType frameTypeFromWord(const std::string& word);

// True when the payload can travel: no CR, LF or NUL.
bool isValidPayload(const std::string& payload);

// The frame's bytes, LF included; empty when the payload cannot travel or the frame is too long.
std::string encodeFrame(FrameType type, const std::string& payload = std::string());

// "NAK <code> <text>" payload parts.
std::string nakPayload(int code, const std::string& text);
bool parseNakPayload(const std::string& payload, int& code, std::string& text);

} // namespace Qarnet::Ipc
