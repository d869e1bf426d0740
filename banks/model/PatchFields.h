#pragma once

#include <juce_core/juce_core.h>
#include <cstdint>
#include <string>

/** Byte positions of the fields the program reads and edits inside patch and
    multi records; every other byte is opaque and copied unchanged. */
namespace PatchFields
{
    // Tarqatrone single patch
    constexpr int tarqaCategory = 4;         // index into the single-patch list
    constexpr int tarqaName = 5;             // up to 16 characters and a zero
    constexpr int tarqaNameChars = 16;
    constexpr int tarqaColour = 22;          // 16-bit little-endian

    // Tarqatrone multi record
    constexpr int tarqaMultiName = 2;        // up to 16 characters and a zero; byte 19 follows
    constexpr int tarqaMultiCategory = 19;   // index into the multi list
    constexpr int tarqaMultiColour = 20;

    // Mordatrone single patch and multi record: 20-byte fields whose last byte is 0
    constexpr int mordaName = 4;
    constexpr int mordaDesigner = 24;
    constexpr int mordaCategory = 44;
    constexpr int mordaFieldBytes = 20;
    constexpr int mordaTextBytes = mordaFieldBytes - 1;
    constexpr int mordaColour = 65;

    /** The text up to the first zero, reading no more than width bytes. */
    juce::String readText (const uint8_t* field, int width);

    /** Text from bytes that come from a file or the unit and should be UTF-8.
        Decoded character by character, so malformed bytes (a lone lead byte,
        an overlong form) become characters too: JUCE's plain UTF-8 string
        constructor sizes its copy by the decoded characters but copies the
        raw bytes, and overruns its buffer on such input. */
    juce::String textOf (const char* bytes, std::size_t length);
    juce::String textOf (const std::string& bytes);

    /** Writes text cut to at most maxBytes bytes (never inside a character)
        followed by a zero; the bytes after that zero stay as they were. */
    void writeText (uint8_t* field, const juce::String& text, int maxBytes);

    /** Zero-fills the whole field, then writes text as writeText does. */
    void clearAndWriteText (uint8_t* field, int width, const juce::String& text);

    /** Mordatrone designer: empty when the field's last byte is not 0. */
    juce::String readMordaDesigner (const uint8_t* record);
}
