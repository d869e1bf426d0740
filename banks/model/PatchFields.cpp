#include "banks/model/PatchFields.h"

#include <cstring>
#include <vector>

namespace PatchFields
{
juce::String readText (const uint8_t* field, int width)
{
    int length = 0;

    while (length < width && field[length] != 0)
        ++length;

    return textOf (reinterpret_cast<const char*> (field), (std::size_t) length);
}

juce::String textOf (const char* bytes, std::size_t length)
{
    if (bytes == nullptr || length == 0)
        return {};

    // JUCE reads UTF-8 leniently and keeps malformed bytes in the string, where
    // a later copy of it sizes by characters but copies bytes. Only well-formed
    // sequences are taken; anything else becomes U+FFFD, one byte at a time.
    constexpr juce::juce_wchar replacement = 0xFFFD;
    constexpr uint32_t smallest[] { 0, 0x80, 0x800, 0x10000 };

    const auto* p = reinterpret_cast<const uint8_t*> (bytes);
    const auto* const end = p + length;
    std::vector<juce::juce_wchar> chars;
    chars.reserve (length + 1);

    while (p < end && *p != 0)
    {
        const auto lead = *p;
        const int extra = lead < 0x80 ? 0
                        : (lead >= 0xC2 && lead <= 0xDF) ? 1
                        : (lead >= 0xE0 && lead <= 0xEF) ? 2
                        : (lead >= 0xF0 && lead <= 0xF4) ? 3
                        : -1;
        auto c = replacement;
        int used = 1;

        if (extra >= 0 && end - p > extra)
        {
            uint32_t value = extra == 0 ? lead : (uint32_t) (lead & (0x3F >> extra));
            int i = 1;

            for (; i <= extra && (p[i] & 0xC0) == 0x80; ++i)
                value = (value << 6) | (uint32_t) (p[i] & 0x3F);

            if (i > extra && value >= smallest[extra] && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
            {
                c = (juce::juce_wchar) value;
                used = extra + 1;
            }
        }

        chars.push_back (c);
        p += used;
    }

    chars.push_back (0);
    return juce::String (juce::CharPointer_UTF32 (chars.data()));
}

juce::String textOf (const std::string& bytes)
{
    return textOf (bytes.data(), bytes.size());
}

void writeText (uint8_t* field, const juce::String& text, int maxBytes)
{
    const auto* bytes = text.toRawUTF8();
    auto length = (int) std::strlen (bytes);

    if (length > maxBytes)
    {
        length = maxBytes;

        // Stepping back over continuation bytes drops a character cut in two.
        while (length > 0 && (static_cast<uint8_t> (bytes[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy (field, bytes, (size_t) length);
    field[length] = 0;
}

void clearAndWriteText (uint8_t* field, int width, const juce::String& text)
{
    std::memset (field, 0, (size_t) width);
    writeText (field, text, width - 1);
}

juce::String readMordaDesigner (const uint8_t* record)
{
    const auto* field = record + mordaDesigner;

    if (field[mordaFieldBytes - 1] != 0)
        return {};

    return readText (field, mordaFieldBytes);
}
}
