/*
 * Pins down SysExFrame's codec. A frame is a fixed six-byte header, base64 text of the payload
 * together with its CRC, and F7. Hand-computed frames fix the CRC and text exactly. Other tests
 * check the CRC variant against its check string, the status given for each malformed text, NUL
 * and padding handling, the decode-area limit, and the header check. A last test requires
 * byte-for-byte agreement with SimFrameCodec for payload lengths 2 to 39. textOfFrame and decode
 * only adapt vectors and strings to the codec's pointer calls.
 */
#include "link/protocol/SysExFrame.h"
#include "sim/SimFrameCodec.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

std::string textOfFrame (const Bytes& frame)
{
    return SysExFrame::textOf (frame.data(), frame.size());
}

SysExFrame::DecodeStatus decode (const std::string& text, Bytes& payload)
{
    return SysExFrame::decodeText (text.data(), text.size(), payload);
}
}

// Worked out by hand from the frame rules; a codec wrong on both sides of a
// round trip would still fail these.
struct KnownFrame { Bytes payload; uint32_t crc; std::string text; std::size_t frameBytes; };

class KnownFrames : public ::testing::TestWithParam<KnownFrame> {};

TEST_P (KnownFrames, EncodeToTheExactTextAndDecodeBack)
{
    const auto& known = GetParam();
    // The CRC covers the payload alone.
    EXPECT_EQ (SysExFrame::crc32 (known.payload.data(), known.payload.size()), known.crc);

    const auto frame = SysExFrame::build (known.payload);
    // 2 payload + 4 CRC bytes = 6 bytes, which is 8 base64 characters: 6 + 8 + 1 = 15. Seven or
    // eight bytes need 12 characters, giving 19.
    ASSERT_EQ (frame.size(), known.frameBytes);
    EXPECT_EQ (Bytes (frame.begin(), frame.begin() + 6), Bytes ({ 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F }));
    EXPECT_EQ (frame.back(), 0xF7);
    EXPECT_EQ (textOfFrame (frame), known.text);

    Bytes payload;
    EXPECT_EQ (decode (known.text, payload), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (payload, known.payload);
}

INSTANTIATE_TEST_SUITE_P (HandComputed, KnownFrames, ::testing::Values (
    KnownFrame { { 0x00, 0x00 }, 0xBE26ED00u, "AO0mvgAA", 15 },
    KnownFrame { { 0x28, 0x00 }, 0xE37B43AAu, "qkN74ygA", 15 },
    KnownFrame { { 0x02, 0x00, 0x03 }, 0x9A33A339u, "OaMzmgIAAw==", 19 },
    KnownFrame { { 0x17, 0x00, 0x01, 0x03 }, 0x93672F3Eu, "Pi9nkxcAAQM=", 19 }));

TEST (SysExFrame, CrcIsJamCrcOfTheCheckString)
{
    const std::string check = "123456789";
    // 0x340BC6D9 is the complement of the usual CRC-32 check value 0xCBF43926.
    EXPECT_EQ (SysExFrame::crc32 (reinterpret_cast<const uint8_t*> (check.data()), check.size()), 0x340BC6D9u);
}

TEST (SysExFrame, FrameWithTheCommonCrc32IsRejected)
{
    // CRC-32 with the final inversion: the complement of the right value.
    const Bytes checked { 0xFF, 0x12, 0xD9, 0x41, 0x00, 0x00 };
    const auto text = SysExFrame::base64Encode (checked.data(), checked.size());
    Bytes payload;
    EXPECT_EQ (decode (text, payload), SysExFrame::DecodeStatus::crcMismatch);
    // Rejected text leaves the payload empty.
    EXPECT_TRUE (payload.empty());
}

struct BadText { const char* name; std::string text; SysExFrame::DecodeStatus status; };

class BadTexts : public ::testing::TestWithParam<BadText> {};

TEST_P (BadTexts, AreRejected)
{
    Bytes payload;
    EXPECT_EQ (decode (GetParam().text, payload), GetParam().status) << GetParam().name;
    EXPECT_TRUE (payload.empty());
}

// The CRC and a two-byte payload, six decoded bytes, are the least accepted, so five bytes count
// as too short. Text whose length is not a multiple of 4 fails on length. Bad characters and
// misplaced padding pass that check and fail only on the CRC. One group past 21848 characters is
// too long.
INSTANTIATE_TEST_SUITE_P (Decoding, BadTexts, ::testing::Values (
    BadText { "empty", "", SysExFrame::DecodeStatus::tooShort },
    BadText { "five bytes", "AAAAAAA=", SysExFrame::DecodeStatus::tooShort },
    BadText { "partial group", "AO0mvgA", SysExFrame::DecodeStatus::badTextLength },
    BadText { "partial group after a whole one", "AO0mvgAAA", SysExFrame::DecodeStatus::badTextLength },
    BadText { "not in the alphabet", "AO0mvg*A", SysExFrame::DecodeStatus::crcMismatch },
    BadText { "padding first in a group", "AO0m=gAA", SysExFrame::DecodeStatus::crcMismatch },
    BadText { "longer than the decode area", std::string (21848 + 4, 'A'), SysExFrame::DecodeStatus::tooLong }));

TEST (SysExFrame, DecodingStopsAtTheFirstNul)
{
    // A NUL inside a group makes the text's length odd: refused, nothing read past it.
    const std::string text ("AO0mvgAA\0AAAA", 13);
    Bytes payload;
    // Decoding stops at the NUL, so only the first 8 characters count.
    EXPECT_EQ (decode (text, payload), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (payload, Bytes ({ 0x00, 0x00 }));

    const std::string cut ("AO0mvg\0AAAAA", 12);
    // The NUL leaves 6 characters, not a multiple of 4.
    EXPECT_EQ (decode (cut, payload), SysExFrame::DecodeStatus::badTextLength);
}

TEST (SysExFrame, PaddingEndsDecodingOfTheGroup)
{
    Bytes out;
    // Each call replaces out rather than appending to it, as the next check shows.
    ASSERT_EQ (SysExFrame::base64Decode ("QQ==", 4, out), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (out, Bytes ({ 'A' }));
    ASSERT_EQ (SysExFrame::base64Decode ("QUI=", 4, out), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (out, Bytes ({ 'A', 'B' }));
    // Text after the padding group is not read.
    ASSERT_EQ (SysExFrame::base64Decode ("QQ==QUJD", 8, out), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (out, Bytes ({ 'A' }));
}

TEST (SysExFrame, LargestTextThatFitsTheDecodeAreaIsAccepted)
{
    // The largest payload that fits once the CRC is added. One more byte is refused.
    Bytes payload (SysExFrame::maxDecodedBytes - SysExFrame::crcBytes, 0x5A);
    const auto frame = SysExFrame::build (payload);
    Bytes decoded;
    EXPECT_EQ (decode (textOfFrame (frame), decoded), SysExFrame::DecodeStatus::ok);
    EXPECT_EQ (decoded, payload);

    payload.push_back (0x5A);
    EXPECT_EQ (decode (textOfFrame (SysExFrame::build (payload)), decoded), SysExFrame::DecodeStatus::tooLong);
}

TEST (SysExFrame, HeaderCheckNeedsMoreThanSevenBytes)
{
    const Bytes seven { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F, 0xF7 };
    const Bytes eight { 0xF0, 0x00, 0x20, 0x2B, 0x00, 0x6F, 'A', 0xF7 };
    const Bytes foreign { 0xF0, 0x00, 0x20, 0x2C, 0x00, 0x6F, 'A', 0xF7 };
    // Header and F7 with no text between them is not enough.
    EXPECT_FALSE (SysExFrame::hasHeader (seven.data(), seven.size()));
    EXPECT_TRUE (SysExFrame::hasHeader (eight.data(), eight.size()));
    // textOf gives the bytes between the header and F7.
    EXPECT_EQ (SysExFrame::textOf (eight.data(), eight.size()), "A");
    // Differs from the header in the fourth byte only.
    EXPECT_FALSE (SysExFrame::hasHeader (foreign.data(), foreign.size()));
}

TEST (SysExFrame, AgreesWithTheInstrumentsOwnCodecAtEveryRemainder)
{
    // Lengths 2 to 39 cover every remainder of payload plus CRC modulo 3 many times, so every
    // padding case appears.
    for (std::size_t length = 2; length < 40; ++length)
    {
        Bytes payload (length);
        for (std::size_t i = 0; i < length; ++i)
            payload[i] = static_cast<uint8_t> (i * 37 + length);

        const auto ours = SysExFrame::build (payload);
        EXPECT_EQ (ours, SimFrameCodec::encodeFrame (payload)) << length;
        // The simulated side must also read the program's frames.
        EXPECT_EQ (SimFrameCodec::decodeFrame (ours), payload);
    }
}
