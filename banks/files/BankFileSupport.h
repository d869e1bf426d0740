#pragma once

#include "banks/model/PatchSlots.h"

#include <juce_core/juce_core.h>
#include <cstdint>

/** Limits and small helpers that the bank file readers and writers of both
    lines share. Bank files come from users, other machines and the internet:
    every length in them is checked against these limits and against the bytes
    really present before anything is copied or allocated. */
namespace BankFileLimits
{
    /** Largest file read whole as a bank file. A zip bank may carry entries
        that no reader takes, so this is far above any bank; what is read
        from a file is bounded by the limits below and by those of
        MordaBankFormat. */
    constexpr juce::int64 maxBankFileBytes = 64 * 1024 * 1024;

    /** The most the readers take from a Tarqatrone bank archive: one entry
        of at most 2786 bytes per slot (one per part and a 128-byte record
        per multi). A later entry for a slot replaces an earlier one, so only
        the last is read. */
    constexpr juce::int64 tarqaSingleBankBytes = SlotSize::slotsPerBank * SlotSize::tarqaFilePatch;
    constexpr juce::int64 tarqaMultiBankBytes = SlotSize::slotsPerBank * (2 * SlotSize::tarqaFilePatch + SlotSize::tarqaMulti);
}

/** The file at path: an absolute path, or one relative to the working folder. */
juce::File bankFileAt (const juce::String& path);

/** Reads what the stream still delivers into out, at most limit bytes; false
    when the stream holds more (out then holds the first limit bytes). Memory
    grows only with the bytes that really arrive, never with a length the
    stream merely claims; expectedBytes is a length the caller knows the
    stream holds (a regular file's or a block's size), taken at once so the
    bytes are read in place. */
bool readStreamLimited (juce::InputStream& in, juce::MemoryBlock& out, juce::int64 limit, juce::int64 expectedBytes = 0);

/** A patch name as it appears in entry names: the zero-terminated text at
    nameOffset, at most maxChars long and never past the patch's length.
    Characters that would make a path or are not printable ASCII ('/', '\',
    ':', control characters, bytes from 0x7f) become '_'. */
juce::String entryNameText (const uint8_t* patch, int patchLength, int nameOffset, int maxChars);

/** The slot an archive entry is for: its name must start with prefix and
    kind (both case-sensitive) followed by two hexadecimal digits with a value
    of 0..127; else -1. Works on the name's bytes, so a name that is not valid
    UTF-8 is simply no match (JUCE's string code would read past its end). */
int slotFromEntryName (const juce::String& entryName, const juce::String& prefix, const char* kind);

/** True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
    or code points above U+10FFFF). Text from files must pass this before it
    becomes a juce::String: JUCE's own check lets overlong forms through, and
    its string code then writes past the end of the buffers it sized for them. */
bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept;

/** The text of bytes that passed isWellFormedUtf8, less one leading
    byte-order mark. JUCE's own conversion reads a byte past the end of a
    buffer that holds nothing but the mark, so file text comes through here. */
juce::String textOfWellFormedUtf8 (const void* data, size_t numBytes);

/** Little-endian reads from a buffer whose bounds the caller has checked. */
int32_t readInt32LE (const uint8_t* bytes) noexcept;
uint32_t readUInt32LE (const uint8_t* bytes) noexcept;

/** True when [base + offset, base + offset + length) lies inside a buffer of
    totalBytes; negative values never fit. Computed in 64 bits, so no int32
    sum can wrap around. */
bool regionFits (juce::int64 base, juce::int64 offset, juce::int64 length, juce::int64 totalBytes) noexcept;

/** Reads a Tarqatrone bank file whole for loading. Returns 1 when no file
    exists at the path, notRegularFile when something other than a regular
    file has the name (it is not opened in a way that could block), tooLarge
    when it is larger than any bank file (maxBankFileBytes), empty when it
    holds no bytes, notZip when it does not start as a zip archive does, -1
    when it exists but cannot be read, else 0 with bytes filled and
    isFactory telling whether its MD5 digest is a factory bank's. */
int readTarqaBankFile (const juce::String& path, juce::MemoryBlock& bytes, bool& isFactory);

namespace BankFileResult
{
    constexpr int notRegularFile = -2;
    constexpr int tooLarge = -3;
    constexpr int notZip = -4;
    constexpr int empty = -5;
}

/** A byte count as the user reads it: "1,705,501 bytes". */
juce::String byteCountText (juce::int64 bytes);

/** The file name a sentence to the user shows for path (the path itself when
    it is not absolute). */
juce::String shownFileName (const juce::String& path);

/** The sentence that refuses a name holding a pipe, device, socket or folder
    instead of a file: "The file x.tarqa is not a regular file (...) and was
    not read." */
juce::String notRegularFileText (const juce::String& path);
