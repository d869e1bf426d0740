/*
 * Checks and decodes UTF-8 from outside strictly: nextCharacter reads one sequence and rejects bad
 * leads, cut-off tails, overlong forms, surrogates and values above U+10FFFF. isWellFormed runs it
 * over every byte that is not in an eight-byte plain ASCII run, and refuses zero bytes. decode
 * stops at the first zero byte and turns each malformed byte into U+FFFD, building a UTF-32 buffer
 * for the juce::String.
 */
#include "Utf8Text.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
    constexpr juce::juce_wchar noCharacter = -1;

    /** The character at p (p < end, *p != 0) and how many bytes it takes;
        noCharacter with 1 byte when the sequence there is malformed. */
    juce::juce_wchar nextCharacter (const uint8_t* p, const uint8_t* end, int& used)
    {
        constexpr uint32_t smallest[] { 0, 0x80, 0x800, 0x10000 };

        const auto lead = *p;
        // C0 and C1 can only start overlong forms, F5 and up exceed U+10FFFF, and 80 to BF are
        // continuation bytes, so all of them get -1.
        const int extra = lead < 0x80 ? 0
                        : (lead >= 0xC2 && lead <= 0xDF) ? 1
                        : (lead >= 0xE0 && lead <= 0xEF) ? 2
                        : (lead >= 0xF0 && lead <= 0xF4) ? 3
                        : -1;
        used = 1;

        // Too few bytes left, e.g. E2 as the second-to-last byte, is malformed.
        if (extra < 0 || end - p <= extra)
            return noCharacter;

        // 0x3F >> extra gives the lead's payload mask: 0x1F, 0x0F or 0x07.
        uint32_t value = extra == 0 ? lead : (uint32_t) (lead & (0x3F >> extra));
        int i = 1;

        for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i)
            value = (value << 6) | (uint32_t) (p[i] & 0x3F);

        // E0 80 80 gives 0, below 0x800 (overlong); ED A0 80 gives D800 (surrogate); F4 90 80 80
        // gives 0x110000.
        if (i <= extra || value < smallest[extra] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return noCharacter;

        used = extra + 1;
        return (juce::juce_wchar) value;
    }
}

namespace Utf8Text
{
bool isWellFormed (const char* bytes, std::size_t length)
{
    if (bytes == nullptr)
        return length == 0;

    const auto* p = reinterpret_cast<const uint8_t*> (bytes);
    const auto* const end = p + length;

    while (p < end)
    {
        // Most text is ASCII: eight such bytes, none of them zero, pass at once.
        if (end - p >= 8)
        {
            uint64_t word;
            std::memcpy (&word, p, sizeof (word));
            constexpr uint64_t lows = 0x0101010101010101ull, highs = 0x8080808080808080ull;

            // word - lows sets a byte's high bit where that byte was zero, so the result is zero
            // only when no byte is zero or has its high bit.
            if (((word | ((word - lows) & ~word)) & highs) == 0)
            {
                p += 8;
                continue;
            }
        }

        int used = 1;

        // The zero check also keeps nextCharacter's precondition.
        if (*p == 0 || nextCharacter (p, end, used) == noCharacter)
            return false;

        p += used;
    }

    return true;
}

juce::String decode (const char* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};

    const auto* p = reinterpret_cast<const uint8_t*> (bytes);
    const auto* const end = p + length;
    std::vector<juce::juce_wchar> chars;
    // Each byte yields at most one character, plus the terminator.
    chars.reserve (length + 1);

    while (p < end && *p != 0)
    {
        int used = 1;
        const auto c = nextCharacter (p, end, used);
        // used stays 1 on failure: E2 82 41 gives U+FFFD, U+FFFD, 'A'.
        chars.push_back (c == noCharacter ? (juce::juce_wchar) 0xFFFD : c);
        p += used;
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}
}
