#pragma once

#include "banks/model/RecordLayout.h"

#include <cstdint>
#include <string>

/** One slot's record in a line's set, with that line's layout: what the name,
    designer, category and colour operations of the banks held in memory read
    and write. A slot that is empty or outside the bank has no record: reads
    give the empty value, writes change nothing and return false. */
struct LineRecord
{
    uint8_t* record;   // null: no used record
    const RecordLayout& layout;

    juce::String readName() const       { return record != nullptr ? layout.readName (record) : juce::String(); }
    juce::String readDesigner() const   { return record != nullptr ? layout.readDesigner (record) : juce::String(); }
    std::string readCategory() const    { return record != nullptr ? layout.readCategory (record) : std::string(); }
    uint16_t readColour() const         { return record != nullptr ? layout.readColour (record) : (uint16_t) 0; }

    bool writeName (const juce::String& name) const
    {
        if (record != nullptr)
            layout.writeName (record, name);

        return record != nullptr;
    }

    /** Also false when the line's records hold no designer. */
    bool writeDesigner (const juce::String& designer) const
    {
        return record != nullptr && layout.writeDesigner (record, designer);
    }

    bool writeCategory (const std::string& category) const
    {
        if (record != nullptr)
            layout.writeCategory (record, category);

        return record != nullptr;
    }

    void writeColour (int colour) const
    {
        if (record != nullptr)
            layout.writeColour (record, colour);
    }
};
