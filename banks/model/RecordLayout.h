#pragma once

#include "banks/state/LinePolicy.h"

#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>

/** Where one line's single patches or multi records keep the fields the
    program edits (PatchFields), and how those fields are read and written:
    the per-line tables behind the banks' name, designer, category and colour
    operations, chosen by the line policy's record set. */
struct RecordLayout
{
    int nameOffset;
    int readWidth;        // a text field is read up to its first zero or this many bytes
    int writeMaxBytes;    // a text write keeps the bytes after its zero ...
    int clearWidth;       // ... unless this is above 0: then it zero-fills that many bytes first
    int designerOffset;   // -1: the line's records hold no designer
    int categoryOffset;
    const juce::StringArray* categoryIndexList;   // the category is an index into it; null: a text
    const juce::StringArray* categorySpellings;   // a text category shown in the list's spelling; may be null
    int colourOffset;
    int colourBytes;      // 1, or 2 little-endian

    /** The layout of a line's single patches and of its multi records. */
    static const RecordLayout& single (LinePolicy::RecordSet set);
    static const RecordLayout& multi (LinePolicy::RecordSet set);

    bool holdsDesigner() const noexcept { return designerOffset >= 0; }

    juce::String readName (const uint8_t* record) const;
    void writeName (uint8_t* record, const juce::String& name) const;

    /** Empty when the line has no designer. */
    juce::String readDesigner (const uint8_t* record) const;
    /** false (nothing written) when the line has no designer. */
    bool writeDesigner (uint8_t* record, const juce::String& designer) const;

    /** The list's entry for an index (empty when out of range), or the text. */
    std::string readCategory (const uint8_t* record) const;
    /** An index category outside the list leaves the stored index as it was. */
    void writeCategory (uint8_t* record, const std::string& category) const;

    uint16_t readColour (const uint8_t* record) const;
    void writeColour (uint8_t* record, int colour) const;

private:
    void writeTextField (uint8_t* field, const juce::String& text) const;
};
