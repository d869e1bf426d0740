/*
 * Parameterised tests pin down two string helpers: limitUtf8Length, which cuts a string to a byte
 * budget without splitting a multi-byte UTF-8 sequence, and splitString, which cuts text at a
 * delimiter into the pieces between.
 */
#include "banks/model/StringFunctions.h"

#include <gtest/gtest.h>

namespace
{
struct LimitCase
{
    const char* utf8Text;
    int maxBytes;
    const char* expected;
};

class LimitUtf8Length : public ::testing::TestWithParam<LimitCase> {};

TEST_P (LimitUtf8Length, DropsWholeCharactersFromTheEnd)
{
    const auto& c = GetParam();
    const auto result = limitUtf8Length (juce::String::fromUTF8 (c.utf8Text), c.maxBytes);
    EXPECT_EQ (result, juce::String::fromUTF8 (c.expected));
    // Besides the exact text, the UTF-8 byte count must stay within the budget; jmax clamps a
    // negative budget to 0 so the size_t cast cannot wrap.
    EXPECT_LE (result.getNumBytesAsUTF8(), (size_t) juce::jmax (0, c.maxBytes));
}

INSTANTIATE_TEST_SUITE_P (Edges, LimitUtf8Length, ::testing::Values (
    LimitCase { "ABCDEFGHIJKLMNOPQ", 16, "ABCDEFGHIJKLMNOP" },          // 17 ASCII letters
    LimitCase { "ABCDEFGHIJKLMNO\xc3\xa9", 16, "ABCDEFGHIJKLMNO" },     // 15 letters + a 2-byte one
    LimitCase { "ABCDEFGHIJKLMN\xc3\xa9", 16, "ABCDEFGHIJKLMN\xc3\xa9" },   // exactly 16 bytes: unchanged
    LimitCase { "AB\xe2\x82\xac", 4, "AB" },                            // a 3-byte character goes whole
    LimitCase { "A\xf0\x9f\x8e\xb9", 4, "A" },                          // and a 4-byte one
    LimitCase { "", 0, "" },
    LimitCase { "Name", 0, "" },
    LimitCase { "Name", -3, "" }));                                     // below 0 counts as 0

struct SplitCase
{
    std::string text, delimiter;
    std::vector<std::string> expected;
};

class SplitString : public ::testing::TestWithParam<SplitCase> {};

TEST_P (SplitString, GivesThePiecesBetweenDelimiters)
{
    EXPECT_EQ (splitString (GetParam().text, GetParam().delimiter), GetParam().expected);
}

// The cases fix the edge rules: a delimiter at the end adds no empty piece ("1.5." gives two
// pieces), yet a lone "." gives one empty piece, empty text gives none, and an empty delimiter
// leaves the text whole.
INSTANTIATE_TEST_SUITE_P (Edges, SplitString, ::testing::Values (
    SplitCase { "1.5.6", ".", { "1", "5", "6" } },
    SplitCase { "1..6", ".", { "1", "", "6" } },
    SplitCase { "1.5.", ".", { "1", "5" } },
    SplitCase { ".5", ".", { "", "5" } },
    SplitCase { "", ".", {} },
    SplitCase { ".", ".", { "" } },
    SplitCase { "156", ".", { "156" } },
    SplitCase { "1::5::6", "::", { "1", "5", "6" } },
    SplitCase { "1.5", "", { "1.5" } }));
} // namespace
