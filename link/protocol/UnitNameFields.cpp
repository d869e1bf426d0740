/*
 * Maps each line's patch and multi records to the offset and width of their name and category
 * fields, and reads and writes text inside those bounds. The bool overloads hold the field
 * choices. The LinePolicy overloads build a two-entry table, false then true, and let the policy
 * pick one entry.
 */
#include "link/protocol/UnitNameFields.h"

#include "banks/model/PatchFields.h"

#include <cstring>

namespace UnitNameFields
{
Field singleName (bool morda) noexcept
{
    return morda ? Field { PatchFields::mordaName, PatchFields::mordaFieldBytes }
                 : Field { PatchFields::tarqaName, PatchFields::tarqaNameChars };
}

Field multiName (bool morda) noexcept
{
    // On the Mordatrone line, singles and multis share one name field; only the Tarqatrone line
    // uses a separate multi name field.
    return morda ? Field { PatchFields::mordaName, PatchFields::mordaFieldBytes }
                 : Field { PatchFields::tarqaMultiName, PatchFields::tarqaNameChars };
}

Field singleName (const LinePolicy& line) noexcept
{
    const Field perLine[2] { singleName (false), singleName (true) };
    return line.pick (perLine);
}

Field multiName (const LinePolicy& line) noexcept
{
    const Field perLine[2] { multiName (false), multiName (true) };
    return line.pick (perLine);
}

Field mordaCategory() noexcept
{
    return { PatchFields::mordaCategory, PatchFields::mordaFieldBytes };
}

juce::String read (const uint8_t* record, Field field)
{
    return PatchFields::readText (record + field.offset, field.width);
}

void write (uint8_t* record, Field field, const juce::String& name)
{
    auto* target = record + field.offset;
    // Zero-filling first supplies the padding, so a name shorter than the field always ends in
    // zeros.
    std::memset (target, 0, (size_t) field.width);

    const auto* bytes = name.toRawUTF8();
    auto length = (int) std::strlen (bytes);

    if (length > field.width)
    {
        length = field.width;

        // A character whose bytes would not all fit is left out whole.
        while (length > 0 && (static_cast<uint8_t> (bytes[length]) & 0xc0) == 0x80)
            --length;
    }

    std::memcpy (target, bytes, (size_t) length);
}
}
