#pragma once

#include "banks/state/LinePolicy.h"

#include <juce_core/juce_core.h>
#include <cstdint>

/** The name fields as the instrument fills them in the banks that mirror it:
    a name is copied into its field and padded with zeros, and a name as long
    as the field fills it with no zero after it. Every read therefore stops at
    the field's end. */
namespace UnitNameFields
{
    struct Field
    {
        int offset = 0;
        int width = 0;
    };

    /** The name field of a single (or part) patch of the line. */
    Field singleName (bool morda) noexcept;

    /** The name field of a multi record of the line. */
    Field multiName (bool morda) noexcept;

    /** The same fields of the line the policy names. */
    Field singleName (const LinePolicy& line) noexcept;
    Field multiName (const LinePolicy& line) noexcept;

    /** The Mordatrone category text, in single patches and multi records alike. */
    Field mordaCategory() noexcept;

    /** The text up to the first zero or the end of the field. */
    juce::String read (const uint8_t* record, Field field);

    /** Zero-fills the field and copies as much of the name as fits, never
        cutting a character in two. */
    void write (uint8_t* record, Field field, const juce::String& name);
}
