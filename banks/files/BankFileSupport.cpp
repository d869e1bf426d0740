/*
 * Helpers that the bank file readers share: reading a stream into memory without trusting the
 * length it claims, turning patch bytes and archive entry names into text or slot numbers, bounds
 * checks and little-endian reads, and the sentences shown to the user. readTarqaBankFile ties
 * several together: it resolves the path with bankFileAt, reads through readStreamLimited, refuses
 * empty or non-zip content and hashes only files whose size matches a factory bank record. Its
 * negative results are the BankFileResult codes that the loaders turn into damage texts.
 */
#include "banks/files/BankFileSupport.h"
#include "platform/Utf8Text.h"

#include "banks/model/ConstantTables.h"
#include "platform/RegularFileInputStream.h"

#include <juce_cryptography/juce_cryptography.h>

#include <algorithm>
#include <cstring>
#include <limits>

juce::File bankFileAt (const juce::String& path)
{
    // JUCE's getChildFile keeps an absolute path as it is, so only a relative one is resolved
    // against the working folder.
    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}

bool readStreamLimited (juce::InputStream& in, juce::MemoryBlock& out, juce::int64 limit, juce::int64 expectedBytes)
{
    // The bytes go straight into out: growing a separate stream and copying
    // it at the end cost a file's size in copies and a dozen reallocations.
    out.reset();
    const auto wanted = limit + 1;   // one byte beyond the limit tells whether the stream holds more
    // The first allocation is expectedBytes clamped to 0..limit+1, or 4096 when no length is
    // known: a 10,000-byte file gets 10,000 bytes at once, while a stream claiming 100 MB against
    // a 64 MB limit gets only limit+1.
    auto room = juce::jlimit ((juce::int64) 0, wanted, expectedBytes > 0 ? expectedBytes : (juce::int64) 4096);
    juce::int64 have = 0;
    out.setSize ((size_t) room);

    for (;;)
    {
        // The loop ends when the stream delivers nothing more or once limit+1 bytes have arrived.
        if (have == room)
        {
            if (room >= wanted)
                break;

            // Full as expected: a read into a small buffer tells whether more follows,
            // so a stream that holds what it claimed needs no reallocation.
            char probe[4096];
            const auto got = in.read (probe, (int) juce::jmin ((juce::int64) sizeof (probe), wanted - have));

            if (got <= 0)
                break;

            // Doubles the room, but by at least 4096 bytes and never past limit+1: a full
            // 10,000-byte block whose probe got 100 bytes grows to 20,000.
            room = juce::jmin (wanted, juce::jmax (room * 2, have + 4096));
            out.setSize ((size_t) room);
            std::memcpy (static_cast<char*> (out.getData()) + have, probe, (size_t) got);
            have += got;
            continue;
        }

        // InputStream::read takes an int count, so a single read asks for at most INT_MAX bytes.
        const auto got = in.read (static_cast<char*> (out.getData()) + have,
                                  (int) juce::jmin ((juce::int64) std::numeric_limits<int>::max(), room - have));

        if (got <= 0)
            break;

        have += got;
    }

    // The extra byte arrived, so the stream holds more than limit: out keeps the first limit bytes
    // and false tells the caller.
    if (have > limit)
    {
        out.setSize ((size_t) limit);
        return false;
    }

    // Trims the block to the bytes that really arrived when the stream delivered less than it
    // claimed.
    if (have != room)
        out.setSize ((size_t) have);

    return true;
}

juce::String entryNameText (const uint8_t* patch, int patchLength, int nameOffset, int maxChars)
{
    juce::String text;

    // Stops at maxChars, at a zero byte or at the patch's end, whichever comes first.
    for (int i = 0; i < maxChars && nameOffset + i < patchLength; ++i)
    {
        const auto c = patch[nameOffset + i];

        if (c == 0)
            break;

        const bool safe = c >= 0x20 && c < 0x7f && c != '/' && c != '\\' && c != ':';
        text += juce::String::charToString (safe ? (juce::juce_wchar) c : (juce::juce_wchar) '_');
    }

    return text;
}

int slotFromEntryName (const juce::String& entryName, const juce::String& prefix, const char* kind)
{
    const auto* name = entryName.toRawUTF8();
    const auto* start = prefix.toRawUTF8();
    const auto nameBytes = std::strlen (name), prefixBytes = std::strlen (start), kindBytes = std::strlen (kind);

    // The length test makes sure two bytes follow prefix and kind, so digits[0] and digits[1] lie
    // inside the name; anything after the two digits is ignored. With prefix "x" and kind "Pad",
    // "xPad7f" gives 127 and "xPad80" gives -1.
    if (nameBytes < prefixBytes + kindBytes + 2
         || std::memcmp (name, start, prefixBytes) != 0
         || std::memcmp (name + prefixBytes, kind, kindBytes) != 0)
        return -1;

    const auto* digits = name + prefixBytes + kindBytes;
    const auto high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) digits[0]);
    const auto low = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (uint8_t) digits[1]);

    if (high < 0 || low < 0)
        return -1;

    const auto slot = high * 16 + low;
    return slot < 128 ? slot : -1;
}

juce::String textOfWellFormedUtf8 (const void* data, size_t numBytes)
{
    const auto* text = static_cast<const char*> (data);

    // A leading byte-order mark is skipped only when all three of its bytes are present.
    if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (text))
    {
        text += 3;
        numBytes -= 3;
    }

    // A buffer that held only the mark becomes the empty string here and never reaches fromUTF8.
    if (numBytes == 0)
        return {};

    return juce::String::fromUTF8 (text, (int) numBytes);
}

bool isWellFormedUtf8 (const void* data, size_t numBytes) noexcept
{
    // File text may hold zero bytes; what lies between them takes the shared check.
    const auto* p = static_cast<const char*> (data);
    const auto* const end = p + numBytes;

    while (p < end)
    {
        // Each run up to a zero byte is checked on its own and the zero is stepped over: "ab\0cd"
        // checks "ab" and then "cd", and a trailing zero ends the loop.
        const auto* zero = static_cast<const char*> (std::memchr (p, 0, (size_t) (end - p)));
        const auto* stop = zero != nullptr ? zero : end;

        if (! Utf8Text::isWellFormed (p, (size_t) (stop - p)))
            return false;

        p = zero != nullptr ? zero + 1 : end;
    }

    return true;
}

uint32_t readUInt32LE (const uint8_t* bytes) noexcept
{
    // The byte at the lowest address is the least significant.
    return (uint32_t) bytes[0] | ((uint32_t) bytes[1] << 8) | ((uint32_t) bytes[2] << 16) | ((uint32_t) bytes[3] << 24);
}

int32_t readInt32LE (const uint8_t* bytes) noexcept
{
    // The cast only reinterprets the bits: FF FF FF FF gives -1.
    return (int32_t) readUInt32LE (bytes);
}

bool regionFits (juce::int64 base, juce::int64 offset, juce::int64 length, juce::int64 totalBytes) noexcept
{
    // Length is never added to the offset sum; it is compared with the room left, so no sum
    // exceeds totalBytes. Base 10, offset 20, length 5 fits 35 bytes; length 6 does not.
    return base >= 0 && offset >= 0 && length >= 0
        && base + offset <= totalBytes
        && length <= totalBytes - (base + offset);
}

int readTarqaBankFile (const juce::String& path, juce::MemoryBlock& bytes, bool& isFactory)
{
    bytes.reset();
    isFactory = false;

    const auto file = bankFileAt (path);

    // A missing file returns 1, which readZipArchive turns into 0, a new empty bank.
    if (! file.exists())
        return 1;

    RegularFileInputStream in (file);

    if (in.isNotRegularFile())
        return BankFileResult::notRegularFile;

    if (in.failedToOpen())
        return -1;

    // The claimed length refuses an oversized file before anything is read; readStreamLimited
    // still catches one that holds more than it claimed.
    if (in.getTotalLength() > BankFileLimits::maxBankFileBytes
         || ! readStreamLimited (in, bytes, BankFileLimits::maxBankFileBytes, in.getTotalLength()))
    {
        bytes.reset();
        return BankFileResult::tooLarge;
    }

    if (bytes.isEmpty())
        return BankFileResult::empty;

    // Every zip archive, even one without entries, starts with a "PK" record;
    // a lone "P" is one cut short.
    const auto* start = static_cast<const char*> (bytes.getData());

    // A one-byte file holding "P" passes here and goes on to the archive checks.
    if (start[0] != 'P' || (bytes.getSize() >= 2 && start[1] != 'K'))
    {
        bytes.reset();
        return BankFileResult::notZip;
    }

    // Only a file of a factory bank's size can have its digest, so most banks are not hashed.
    const auto factorySized = std::any_of (g_tarqaFactoryBanks.begin(), g_tarqaFactoryBanks.end(),
                                           [size = bytes.getSize()] (const FactoryFileRecord& record)
                                           { return record.size > 0 && (size_t) record.size == size; });

    // The digest is computed only for sizes that some factory record has; any other file is never
    // factory.
    isFactory = factorySized && isFactoryDigest (juce::MD5 (bytes.getData(), bytes.getSize()).toHexString());
    return 0;
}

juce::String byteCountText (juce::int64 bytes)
{
    auto digits = juce::String (bytes);

    // Commas go in from the right every three digits: 1705501 becomes "1705,501" and then
    // "1,705,501".
    for (auto at = digits.length() - 3; at > 0; at -= 3)
        digits = digits.substring (0, at) + "," + digits.substring (at);

    return digits + " bytes";
}

juce::String shownFileName (const juce::String& path)
{
    // An absolute path shows only its file name; a relative one is shown as given.
    return juce::File::isAbsolutePath (path) ? juce::File (path).getFileName() : path;
}

juce::String notRegularFileText (const juce::String& path)
{
    return "The file " + shownFileName (path) + " is not a regular file (it may be a pipe or a device) and was not read.";
}
