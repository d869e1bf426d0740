/*
 * Reads a Mordatrone bank file into memory and checks its 29-byte header and index before any
 * record is used. It then answers what the readMordaBankFile template asks in turn: which entry to
 * read for each slot, whether their extension blocks and rebuilt size fit, and where each record's
 * bytes lie. read must succeed first, because indexField, holds and record reach the bytes through
 * the data, count, entryBytes and dataBase it sets. writeMordaHeader writes the same header layout
 * back.
 */
#include "banks/files/MordaBankImage.h"

#include "banks/files/BankFileSupport.h"

using namespace MordaBankFormat;

bool MordaBankImage::read (juce::InputStream& in, bool isMultiBank)
{
    multi = isMultiBank;
    entryBytes = multi ? multiEntryBytes : singleEntryBytes;
    const auto* tag = multi ? multiTag : singleTag;
    const auto limit = multi ? maxMultiBankBytes : maxSingleBankBytes;
    count = 0;

    // Cleared before any check, so a refused read leaves no pointer or block from an earlier read;
    // count is already 0.
    data = nullptr;
    dataSize = 0;
    file.reset();

    // The stream is a regular file or a block in memory, whose remaining length is real.
    const auto remaining = in.getNumBytesRemaining();

    // An oversized stream is refused before any of it is copied.
    if (remaining > limit)
        return false;

    // Bank files and backup entries are read into memory first: a copy of
    // megabytes per bank would be the largest cost of reading one.
    if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (&in))
    {
        // The image points into the stream's own buffer from its current position, and the stream
        // is moved past those bytes as if they had been read.
        data = static_cast<const uint8_t*> (memory->getData()) + memory->getPosition();
        dataSize = remaining;
        memory->setPosition (memory->getPosition() + remaining);
    }
    else
    {
        if (! readStreamLimited (in, file, limit, remaining))
            return false;

        data = static_cast<const uint8_t*> (file.getData());
        dataSize = (juce::int64) file.getSize();
    }

    // Without a whole header, the fixed offsets below would read past the bytes.
    if (dataSize < headerBytes)
        return false;

    // The tag is the text up to the first zero byte, or all 16 bytes.
    size_t tagLength = 0;

    // "MORDAMULTIBANK" has 14 characters, so a multi file needs those bytes and then a zero within
    // the 16; the 15-character single tag can never match it.
    while (tagLength < (size_t) tagBytes && data[tagLength] != 0)
        ++tagLength;

    if (tagLength != std::strlen (tag) || std::memcmp (data, tag, tagLength) != 0)
        return false;

    // Any version of 1 or more is refused.
    if (readInt32LE (data + versionOffset) >= 1)
        return false;

    flag = data[flagOffset];

    if (flag > 1)
        return false;

    const auto entries = readInt32LE (data + countOffset);

    // The whole index must be there: a negative or oversized count is refused
    // before it can size anything.
    if (entries < 0 || (juce::int64) entries * entryBytes > dataSize - headerBytes)
        return false;

    // count is set only once the index is known to fit, so every earlier refusal leaves it at 0.
    count = entries;
    dataBase = readInt32LE (data + dataBaseOffset);
    return true;
}

int32_t MordaBankImage::indexField (int i, int f) const noexcept
{
    // For example, field 3 of multi entry 2 is at 29 + 2 * 28 + 3 * 4 = 97.
    jassert (i >= 0 && i < count && f >= 0 && f * 4 + 4 <= entryBytes);
    return readInt32LE (data + headerBytes + (juce::int64) i * entryBytes + f * 4);
}

bool MordaBankImage::holds (juce::int64 offset, juce::int64 length) const noexcept
{
    // Index offsets are counted from dataBase, which record also adds, so both go into the check
    // against dataSize.
    return regionFits (dataBase, offset, length, dataSize);
}

bool MordaBankImage::takesEntry (int i) const noexcept
{
    const auto slot = indexField (i, 0);

    // The slot indexes the 128-element array in entriesToRead, so refusing it here keeps that
    // index in range.
    if (slot < 0 || slot >= SlotSize::slotsPerBank)
        return false;

    if (! multi)
        return true;

    const auto multiLength = indexField (i, 2);
    return multiLength > 0 && multiLength <= SlotSize::mordaMulti;
}

bool MordaBankImage::holdsEntry (int i) const noexcept
{
    // Single entry: fields 1 and 2; multi entry: (1,2), (3,4) and (5,6).
    for (int r = 0; r < recordsPerEntry(); ++r)
        if (! holds (indexField (i, 1 + 2 * r), indexField (i, 2 + 2 * r)))
            return false;

    return true;
}

std::array<int, 128> MordaBankImage::entriesToRead() const
{
    std::array<int, 128> chosen;
    chosen.fill (-1);

    // A later entry overwrites an earlier one for the same slot, so the last accepted one wins.
    for (int i = 0; i < count; ++i)
        if (takesEntry (i) && holdsEntry (i))
            chosen[(size_t) indexField (i, 0)] = i;

    return chosen;
}

juce::int64 MordaBankImage::extensionBytesIn (juce::int64 recordLength) noexcept
{
    // Records of up to 5132 bytes carry none; 5120 + 12 + 6060 = 11192 gives 6060.
    const auto block = recordLength - patchBytes;
    return block > extensionHeaderBytes ? block - extensionHeaderBytes : 0;
}

bool MordaBankImage::extensionsFit (const std::array<int, 128>& entries) const noexcept
{
    juce::int64 totalBytes = 0;

    // In a multi bank r starts at 1, which skips the multi record; i >= 0 skips slots with no
    // entry.
    for (auto i : entries)
        for (int r = firstPatchRecord(); i >= 0 && r < recordsPerEntry(); ++r)
            totalBytes += extensionBytesIn (indexField (i, 2 + 2 * r));

    // The room left after the header and the index; if the blocks sum to more, some patches share
    // their bytes.
    return totalBytes <= dataSize - headerBytes - (juce::int64) count * entryBytes;
}

bool MordaBankImage::bankFits (const std::array<int, 128>& entries) const noexcept
{
    // The size a rewrite of these entries would have: the header, plus one index entry and every
    // record length for each chosen entry.
    juce::int64 totalBytes = headerBytes;

    for (auto i : entries)
    {
        if (i < 0)
            continue;

        totalBytes += entryBytes;

        for (int r = 0; r < recordsPerEntry(); ++r)
            totalBytes += indexField (i, 2 + 2 * r);
    }

    return totalBytes <= (multi ? maxMultiBankBytes : maxSingleBankBytes);
}

std::atomic<juce::int64> MordaBankImage::recordsTaken { 0 };
std::atomic<juce::int64> MordaBankImage::extensionBytesRead { 0 };

MordaBankImage::Record MordaBankImage::record (int i, int r) const noexcept
{
    ++recordsTaken;
    // Valid only for an entry holdsEntry accepted.
    return { data + dataBase + indexField (i, 1 + 2 * r), indexField (i, 2 + 2 * r) };
}

bool writeMordaHeader (juce::OutputStream& out, const char* tag, uint8_t factoryFlag, int count, int entryBytes)
{
    // Zero-filled, so a shorter tag ends with the zero byte that read looks for.
    char tagField[tagBytes] = {};
    std::memcpy (tagField, tag, std::strlen (tag));

    // Writes version 0 and a flag of 0 or 1, then the data base just past the index: with 128
    // multi entries that is 29 + 128 * 28 = 3613.
    return out.write (tagField, tagBytes)
        && out.writeInt (0)
        && out.writeByte ((char) (factoryFlag == 1 ? 1 : 0))
        && out.writeInt (count)
        && out.writeInt (headerBytes + count * entryBytes);
}
