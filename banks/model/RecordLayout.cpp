/*
 * Holds the per-line tables of field offsets and widths, and the reads and writes of name,
 * designer, category and colour that the banks run through them.
 */
#include "banks/model/RecordLayout.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"

using namespace PatchFields;

const RecordLayout& RecordLayout::single (LinePolicy::RecordSet set)
{
    static const RecordLayout perLine[2] {
        { tarqaName, tarqaNameChars, tarqaNameChars, 0, -1,
          tarqaCategory, &g_tarqaSingleCategories, nullptr, tarqaColour, 2 },
        // Mordatrone patches are written with their fields zero-filled, as the instrument does.
        { mordaName, mordaFieldBytes, mordaTextBytes, mordaFieldBytes, mordaDesigner,
          mordaCategory, nullptr, &g_mordaCategories, mordaColour, 1 },
    };
    // The record set's value indexes the table, so its first value must name the Tarqatrone set.
    return perLine[static_cast<int> (set)];
}

const RecordLayout& RecordLayout::multi (LinePolicy::RecordSet set)
{
    static const RecordLayout perLine[2] {
        // Bounded so a long name never reaches the category byte (19) or the next field.
        { tarqaMultiName, tarqaNameChars, tarqaNameChars, 0, -1,
          tarqaMultiCategory, &g_tarqaMultiCategories, nullptr, tarqaMultiColour, 1 },
        // At most 19 bytes per text, so the colour at byte 65 stays.
        { mordaName, mordaFieldBytes, mordaTextBytes, 0, mordaDesigner,
          mordaCategory, nullptr, nullptr, mordaColour, 1 },
    };
    return perLine[static_cast<int> (set)];
}

void RecordLayout::writeTextField (uint8_t* field, const juce::String& text) const
{
    // With clearWidth above 0, the field is zero-filled before writing. Otherwise only the text
    // and its zero change: a Tarqatrone multi name at byte 2 writes at most 16 bytes, putting its
    // zero at byte 18 at the latest and leaving the category at 19.
    if (clearWidth > 0)
        clearAndWriteText (field, clearWidth, text);
    else
        writeText (field, text, writeMaxBytes);
}

juce::String RecordLayout::readName (const uint8_t* record) const
{
    return readText (record + nameOffset, readWidth);
}

void RecordLayout::writeName (uint8_t* record, const juce::String& name) const
{
    writeTextField (record + nameOffset, name);
}

juce::String RecordLayout::readDesigner (const uint8_t* record) const
{
    // Reads at the fixed Mordatrone designer offset, which both layouts that hold a designer use.
    return holdsDesigner() ? readMordaDesigner (record) : juce::String();
}

bool RecordLayout::writeDesigner (uint8_t* record, const juce::String& designer) const
{
    if (! holdsDesigner())
        return false;

    writeTextField (record + designerOffset, designer);
    return true;
}

std::string RecordLayout::readCategory (const uint8_t* record) const
{
    if (categoryIndexList != nullptr)
    {
        // The stored byte is an index; an index past the list's end reads as an empty category.
        const int index = record[categoryOffset];
        return index < categoryIndexList->size() ? (*categoryIndexList)[index].toStdString() : std::string();
    }

    const auto stored = readText (record + categoryOffset, readWidth);

    // The instrument stores the text as typed; show the list's spelling when it is one of them.
    if (categorySpellings != nullptr)
        for (auto& entry : *categorySpellings)
            if (entry.equalsIgnoreCase (stored))
                return entry.toStdString();

    return stored.toStdString();
}

void RecordLayout::writeCategory (uint8_t* record, const std::string& category) const
{
    if (categoryIndexList == nullptr)
    {
        writeTextField (record + categoryOffset, juce::String (category));
        return;
    }

    // The name must match a list entry exactly, case included; an unknown name changes nothing.
    const auto index = categoryIndexList->indexOf (juce::String (category), false);

    if (index >= 0)
        record[categoryOffset] = (uint8_t) index;
}

uint16_t RecordLayout::readColour (const uint8_t* record) const
{
    const auto* bytes = record + colourOffset;
    // Two bytes are little-endian: 0x34 then 0x12 read as 0x1234.
    return colourBytes == 2 ? (uint16_t) (bytes[0] | (bytes[1] << 8)) : bytes[0];
}

void RecordLayout::writeColour (uint8_t* record, int colour) const
{
    auto* bytes = record + colourOffset;
    // A one-byte layout keeps only the low byte: colour 0x1234 stores 0x34.
    bytes[0] = (uint8_t) (colour & 0xff);

    if (colourBytes == 2)
        bytes[1] = (uint8_t) ((colour >> 8) & 0xff);
}
