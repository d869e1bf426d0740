#pragma once

#include <juce_core/juce_core.h>

#include <string>

/** One part of a firmware package: its 44-byte header (tag, name, size)
    and its data. Tag and name are NUL-padded and need not end in a NUL when
    they fill all 20 bytes, so read them through tagText and nameText. */
struct FirmwarePart
{
    static constexpr int textBytes = 20;
    static constexpr int headerBytes = 44;

    char tag[textBytes] {};
    char name[textBytes] {};
    juce::uint32 size = 0;
    juce::MemoryBlock data;   // size bytes

    /** The tag up to its first NUL, at most 20 bytes. */
    std::string tagText() const     { return textOf (tag); }

    /** The name up to its first NUL, at most 20 bytes. */
    std::string nameText() const    { return textOf (name); }

    const juce::uint8* bytes() const { return static_cast<const juce::uint8*> (data.getData()); }

private:
    static std::string textOf (const char (&field)[textBytes])
    {
        size_t length = 0;

        while (length < (size_t) textBytes && field[length] != 0)
            ++length;

        return std::string (field, length);
    }
};
