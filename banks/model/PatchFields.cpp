/*
 * Reads and writes zero-terminated UTF-8 text fields inside fixed-width record bytes.
 */
#include "banks/model/PatchFields.h"

#include "platform/Utf8Text.h"

#include <cstring>

namespace PatchFields
{
juce::String readText (const uint8_t* field, int width)
{
    int length = 0;

    // Without a zero the text ends after width bytes.
    while (length < width && field[length] != 0)
        ++length;

    return textOf (reinterpret_cast<const char*> (field), (std::size_t) length);
}

juce::String textOf (const char* bytes, std::size_t length)
{
    return Utf8Text::decode (bytes, length);
}

juce::String textOf (const std::string& bytes)
{
    return textOf (bytes.data(), bytes.size());
}

// The field must hold maxBytes + 1 bytes for the zero. If "é" (two bytes) is cut at maxBytes 1,
// its second byte is a continuation byte, so the length steps back to 0 and an empty text is
// written.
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
    // Writing at most width - 1 bytes leaves room for the zero inside the field.
    writeText (field, text, width - 1);
}

juce::String readMordaDesigner (const uint8_t* record)
{
    const auto* field = record + mordaDesigner;

    // A nonzero last byte means the field is not terminated within its 20 bytes.
    if (field[mordaFieldBytes - 1] != 0)
        return {};

    return readText (field, mordaFieldBytes);
}
}
