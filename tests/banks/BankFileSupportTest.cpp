#include "banks/files/BankFileSupport.h"
#include "platform/Utf8Text.h"

#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

struct Utf8Case
{
    const char* name;
    std::string bytes;
    bool wellFormed;
};

void PrintTo (const Utf8Case& c, std::ostream* os)  { *os << c.name; }

class Utf8Check : public ::testing::TestWithParam<Utf8Case> {};

TEST_P (Utf8Check, AcceptsOnlyWellFormedText)
{
    EXPECT_EQ (isWellFormedUtf8 (GetParam().bytes.data(), GetParam().bytes.size()), GetParam().wellFormed);

    // Long ASCII runs are passed in steps of eight bytes: the sequence must be
    // judged the same wherever it falls in such a step.
    for (size_t before = 0; before <= 9; ++before)
    {
        const auto padded = std::string (before, 'a') + GetParam().bytes + std::string (11, 'b');
        EXPECT_EQ (isWellFormedUtf8 (padded.data(), padded.size()), GetParam().wellFormed) << before << " bytes before";
    }
}

// A zero byte is never part of a character: the shared check refuses it in
// any position, also inside a long ASCII run.
TEST (Utf8Text, AZeroByteIsRefusedWhereverItFalls)
{
    for (size_t at = 0; at < 20; ++at)
    {
        auto text = std::string (20, 'x');
        EXPECT_TRUE (Utf8Text::isWellFormed (text.data(), text.size()));
        text[at] = 0;
        EXPECT_FALSE (Utf8Text::isWellFormed (text.data(), text.size())) << "zero at " << at;
        EXPECT_TRUE (isWellFormedUtf8 (text.data(), text.size())) << "file text may hold zeros";
    }
}

INSTANTIATE_TEST_SUITE_P (Sequences, Utf8Check, ::testing::Values (
    Utf8Case { "Empty", "", true },
    Utf8Case { "Ascii", "<list/>", true },
    Utf8Case { "TwoBytes", "\xc3\xa9", true },
    Utf8Case { "ThreeBytes", "\xe2\x82\xac", true },
    Utf8Case { "FourBytes", "\xf0\x9f\x98\x80", true },
    Utf8Case { "Highest", "\xf4\x8f\xbf\xbf", true },
    Utf8Case { "OverlongZero", "\xc0\x80", false },
    Utf8Case { "OverlongA", "\xc1\x81", false },
    Utf8Case { "OverlongThree", "\xe0\x80\x80", false },
    Utf8Case { "OverlongFour", "\xf0\x80\x80\x80", false },
    Utf8Case { "Surrogate", "\xed\xa0\x80", false },
    Utf8Case { "AboveUnicode", "\xf4\x90\x80\x80", false },
    Utf8Case { "LeadF5", "\xf5\x80\x80\x80", false },
    Utf8Case { "CutOff", "ab\xe2\x82", false },
    Utf8Case { "LoneContinuation", "a\x80", false },
    Utf8Case { "MissingContinuation", "\xc3" "a", false }),
    [] (const auto& info) { return std::string (info.param.name); });

// A buffer that holds nothing but a byte-order mark made JUCE's conversion
// read past its end; the mark is dropped and the rest read as it stands.
TEST (FileText, ByteOrderMarkIsDroppedAndAnEmptyRestIsEmpty)
{
    struct Case { std::string bytes; juce::String text; };

    for (const auto& c : { Case { "\xef\xbb\xbf", "" },
                           Case { "\xef\xbb\xbf" "a", "a" },
                           Case { "\xef\xbb\xbf\xef\xbb\xbf", juce::String::charToString (0xFEFF) },
                           Case { "", "" },
                           Case { "x", "x" },
                           Case { "\xc3\xa9t\xc3\xa9", juce::String::fromUTF8 ("\xc3\xa9t\xc3\xa9") } })
    {
        // An exactly sized copy, so a read past the end is seen by the sanitizer.
        std::vector<char> exact (c.bytes.begin(), c.bytes.end());
        EXPECT_EQ (textOfWellFormedUtf8 (exact.data(), exact.size()), c.text) << c.bytes;
    }
}

struct LimitedReadCase
{
    const char* name;
    int streamBytes;
    juce::int64 limit;
    juce::int64 expectedBytes;
};

void PrintTo (const LimitedReadCase& c, std::ostream* os)  { *os << c.name; }

class LimitedRead : public ::testing::TestWithParam<LimitedReadCase> {};

// The length a caller expects only sizes the first block: what the stream
// really holds decides what is read, whether it holds less or more.
TEST_P (LimitedRead, ReadsWhatTheStreamHoldsUpToTheLimit)
{
    const auto& c = GetParam();
    juce::MemoryBlock source ((size_t) c.streamBytes);

    for (int i = 0; i < c.streamBytes; ++i)
        source[i] = (char) (i * 7 + i / 251);

    juce::MemoryInputStream in (source, false);
    juce::MemoryBlock out ("stale", 5);
    const bool whole = readStreamLimited (in, out, c.limit, c.expectedBytes);
    const auto kept = (size_t) juce::jmin ((juce::int64) c.streamBytes, c.limit);

    EXPECT_EQ (whole, c.streamBytes <= c.limit);
    ASSERT_EQ (out.getSize(), kept);
    EXPECT_TRUE (kept == 0 || std::memcmp (out.getData(), source.getData(), kept) == 0);
}

INSTANTIATE_TEST_SUITE_P (Lengths, LimitedRead, ::testing::Values (
    LimitedReadCase { "Empty", 0, 1000, 0 },
    LimitedReadCase { "SmallWithoutExpectation", 300, 1000, 0 },
    LimitedReadCase { "LargeWithoutExpectation", 300000, 1000000, 0 },
    LimitedReadCase { "AsExpected", 300000, 1000000, 300000 },
    LimitedReadCase { "ShorterThanExpected", 1000, 1000000, 300000 },
    LimitedReadCase { "LongerThanExpected", 300000, 1000000, 1000 },
    LimitedReadCase { "ExactlyTheLimit", 4096, 4096, 4096 },
    LimitedReadCase { "OverTheLimit", 300000, 70000, 0 },
    LimitedReadCase { "OverTheLimitAsExpected", 300000, 70000, 300000 },
    LimitedReadCase { "OneOverTheLimit", 4097, 4096, 4096 }),
    [] (const auto& info) { return std::string (info.param.name); });
