// The daemon link's frame codec: framing across reads, the size limit, refused payloads.
#include "shared/ipc/frame.h"
#include "shared/ipc/framedecoder.h"

#include <gtest/gtest.h>

using namespace Qarnet::Ipc;

namespace {

// These tests check the encoder by comparing its strings and the decoder by feeding it byte
// streams. A FrameDecoder keeps the bytes it has not yet turned into frames, so feed() and next()
// can alternate on one object. decodeAll() drains the complete frames and stops at the first other
// result, be it a lack of bytes or an error. Tests that care which of these it was call next()
// themselves.
std::vector<Frame> decodeAll(FrameDecoder& decoder)
{
    std::vector<Frame> frames;
    Frame frame;
    while (decoder.next(frame) == FrameDecoder::Result::Frame) {
        frames.push_back(frame);
    }
    return frames;
}

TEST(FrameCodec, EncodesTypeWordBlankPayloadAndLf)
{
    EXPECT_EQ(encodeFrame(FrameType::Version), "VERSION\n");
    EXPECT_EQ(encodeFrame(FrameType::Version, kDaemonVersion), "VERSION 1.0\n");
    EXPECT_EQ(encodeFrame(FrameType::Cmd, "1,cleaner \"/a b\""), "CMD 1,cleaner \"/a b\"\n");
    EXPECT_EQ(encodeFrame(FrameType::Nak, nakPayload(500, kNoCallbackText)),
              "NAK 500 There is no callback to process command\n");
    // What cannot travel is refused by the sender.
    for (const std::string& bad : {std::string("1,a\nCMD 2,b"), std::string("1,a\r"), std::string("1,a\0b", 5)}) {
        // A refusal is an empty string, which no real frame can be. The third payload has an
        // explicit length of 5, since otherwise it would end at its NUL and become the valid
        // "1,a".
        EXPECT_EQ(encodeFrame(FrameType::Cmd, bad), "");
    }
    EXPECT_EQ(encodeFrame(FrameType::Cmd, std::string(kMaxFrameSize, 'x')), "");
    // "CMD " takes 4 bytes, so this payload makes a line of exactly kMaxFrameSize; the closing LF
    // is not counted.
    EXPECT_NE(encodeFrame(FrameType::Cmd, std::string(kMaxFrameSize - 4, 'x')), "");
}

TEST(FrameCodec, DecodesFramesSplitAnywhereAcrossReads)
{
    const std::string stream = "VERSION 1.0\nACK\nREPLY 7,killqarn::STARTED::status::0\nNAK 500 no\n";
    // Both ends are included, so one of the two reads is empty at the first and last cut.
    for (size_t cut = 0; cut <= stream.size(); ++cut) {
        FrameDecoder decoder;
        decoder.feed(stream.data(), cut);
        auto frames = decodeAll(decoder);
        decoder.feed(stream.data() + cut, stream.size() - cut);
        auto rest = decodeAll(decoder);
        frames.insert(frames.end(), rest.begin(), rest.end());
        // Fatal, because the checks below index four frames.
        ASSERT_EQ(frames.size(), 4u) << cut;
        EXPECT_EQ(frames[0].type, FrameType::Version);
        EXPECT_EQ(frames[0].payload, "1.0");
        EXPECT_EQ(frames[1].type, FrameType::Ack);
        EXPECT_EQ(frames[2].payload, "7,killqarn::STARTED::status::0");
        int code = 0;
        std::string text;
        EXPECT_TRUE(parseNakPayload(frames[3].payload, code, text));
        EXPECT_EQ(code, 500);
        EXPECT_EQ(text, "no");
        EXPECT_EQ(decoder.pending(), 0u);
    }
}

TEST(FrameCodec, UnknownTypesDecodeAsUnknownAndMalformedFramesAreDroppedAlone)
{
    FrameDecoder decoder;
    // The length 8 + 10 + 9 = 27 carries the embedded NUL into the string.
    const std::string stream = std::string("HELLO x\nCMD 1,a\0b\nCMD 2,ok\n", 27);
    decoder.feed(stream.data(), stream.size());
    Frame frame;
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.type, FrameType::Unknown);
    EXPECT_EQ(frame.word, "HELLO");
    // The bad frame is consumed and still reports its type, so the next call goes on with the
    // frame after it.
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Malformed);
    EXPECT_EQ(frame.type, FrameType::Cmd);
    ASSERT_EQ(decoder.next(frame), FrameDecoder::Result::Frame);
    EXPECT_EQ(frame.payload, "2,ok");
    EXPECT_EQ(decoder.next(frame), FrameDecoder::Result::NeedMore);
}

TEST(FrameCodec, AFrameOver64KiBIsTooLongEvenBeforeItsEnd)
{
    FrameDecoder exact;
    const std::string limit = "CMD " + std::string(kMaxFrameSize - 4, 'x') + "\n";
    exact.feed(limit.data(), limit.size());
    Frame frame;
    EXPECT_EQ(exact.next(frame), FrameDecoder::Result::Frame);

    FrameDecoder endless;
    const std::string chunk(4096, 'y');
    FrameDecoder::Result result = FrameDecoder::Result::NeedMore;
    // No LF is ever sent: 20 chunks of 4096 are 81920 bytes, enough to pass 64 KiB, and the bound
    // ends the loop if the decoder never objects.
    for (int i = 0; i < 20 && result == FrameDecoder::Result::NeedMore; ++i) {
        endless.feed(chunk.data(), chunk.size());
        result = endless.next(frame);
    }
    EXPECT_EQ(result, FrameDecoder::Result::TooLong);
    // A complete VERSION frame follows, yet the error must stay.
    endless.feed("\nVERSION\n", 9);
    EXPECT_EQ(endless.next(frame), FrameDecoder::Result::TooLong) << "the stream is not resumed";
}

} // namespace
