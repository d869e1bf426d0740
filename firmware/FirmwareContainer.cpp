/*
 * Checks a firmware container and returns its index entries. readFirmwareContainer wraps
 * readContainer and turns a thrown Malformed or bad_alloc into nullopt and a message.
 * readContainer checks the file length against the data length in the 72-byte header and sums
 * every byte after it. It then walks two sections: the index, whose table of 8-byte offsets marks
 * out each entry, and the items section, which must end with the file. An entry is kept only when
 * its MD5, over its covered bytes plus containerCheckValue, matches the digest it stores, and at
 * least one entry must be kept.
 */
#include "FirmwareContainer.h"

#include "MD5Context.h"

#include <cstring>

// readEntry hashes these 4 bytes after each entry's covered bytes, so a digest made without them
// does not match.
const juce::uint8 containerCheckValue[4] = { 0x4F, 0x52, 0x56, 0x4B };

namespace
{
    constexpr juce::int64 minContainerBytes = 100;
    constexpr int sumChunkBytes = 256;

    // Thrown with a fixed message anywhere in the read and caught only in readFirmwareContainer.
    struct Malformed
    {
        const char* text;
    };

    struct SectionHeader
    {
        juce::uint32 count = 0;
        // Read from bytes 8..15 of the section header; the count comes from bytes 4..7, and bytes
        // 0..3 are not read.
        juce::uint64 length = 0;   // bytes after the 16-byte header
    };

    void readExactly (juce::InputStream& stream, juce::int64 position, void* dest, int count, const char* text)
    {
        // Each read seeks first, so callers can read at absolute positions in any order; a short
        // read throws with the caller's message.
        if (! stream.setPosition (position) || stream.read (dest, count) != count)
            throw Malformed { text };
    }

    SectionHeader readSectionHeader (juce::InputStream& stream, juce::int64 position)
    {
        juce::uint8 bytes[containerSectionHeaderBytes];
        readExactly (stream, position, bytes, containerSectionHeaderBytes, "The firmware file is damaged (a section header is missing).");
        return { juce::ByteOrder::littleEndianInt (bytes + 4), juce::ByteOrder::littleEndianInt64 (bytes + 8) };
    }

    juce::uint64 readOffset (juce::InputStream& stream, juce::int64 position)
    {
        juce::uint8 bytes[8];
        readExactly (stream, position, bytes, 8, "The firmware file is damaged (its index cannot be read).");
        return juce::ByteOrder::littleEndianInt64 (bytes);
    }

    void checkByteSum (juce::InputStream& stream, juce::uint64 dataLength, juce::uint32 byteSum)
    {
        // Reads from where the stream stands, which is just past the 72-byte header that
        // readContainer read last; later reads seek again, so the buffering ahead does no harm.
        juce::BufferedInputStream buffered (stream, 64 * 1024);
        juce::uint8 chunk[sumChunkBytes];
        juce::uint32 sum = 0;
        auto left = dataLength;

        while (left > 0)
        {
            const auto want = (int) juce::jmin<juce::uint64> (sumChunkBytes, left);

            if (buffered.read (chunk, want) != want)
                throw Malformed { "The firmware file is damaged (it ends early)." };

            // The sum wraps modulo 2^32; bytes 0xFF and 0x01 add to 0x100.
            for (int i = 0; i < want; ++i)
                sum += chunk[i];

            left -= (juce::uint64) want;
        }

        if (sum != byteSum)
            throw Malformed { "The firmware file is damaged (its check sum does not match)." };
    }

    /** Reads the entry that fills [start, end) of the section and checks its
        digest; false when the digest does not hold. */
    bool readEntry (juce::InputStream& stream, juce::int64 start, juce::uint64 size, ContainerEntry& entry)
    {
        // 92 bytes is an entry with no item pairs: 60 fixed bytes, then the digest and the bytes
        // after it.
        if (size < (juce::uint64) containerEntryFixedBytes)
            throw Malformed { "The firmware file is damaged (an index entry is too short)." };

        juce::uint8 fixed[60];
        readExactly (stream, start, fixed, 60, "The firmware file is damaged (an index entry cannot be read).");
        // The pair count is the little-endian 32-bit value at bytes 56..59.
        const juce::uint64 pairCount = juce::ByteOrder::littleEndianInt (fixed + 56);

        // Both readings of an entry (its first 60 + 8n bytes, or all but its
        // last 32) must cover the same bytes.
        if ((juce::uint64) containerEntryFixedBytes + 8 * pairCount != size)
            throw Malformed { "The firmware file is damaged (an index entry has the wrong size)." };

        // The size is at most the index length, which is within the 1 GiB limit, so the int cast
        // below fits. The block is zero-filled.
        juce::HeapBlock<juce::uint8, true> bytes ((size_t) size);
        readExactly (stream, start, bytes, (int) size, "The firmware file is damaged (an index entry cannot be read).");

        // With 2 pairs the hash covers bytes 0..75, the digest sits at 76..91, and the entry is
        // 108 bytes long.
        const auto covered = (size_t) (60 + 8 * pairCount);
        MD5Context md5;
        md5.update (bytes, covered);
        md5.update (containerCheckValue, sizeof (containerCheckValue));

        if (std::memcmp (md5.getDigest().data(), bytes + covered, 16) != 0)
            return false;

        const auto* name = reinterpret_cast<const char*> (bytes.get());
        // strnlen stops at 16 bytes, so a name field with no NUL still yields at most 16
        // characters.
        entry.unitName.assign (name, strnlen (name, 16));
        entry.itemPairs.clear();
        entry.itemPairs.reserve ((size_t) pairCount);

        // Pair i is two little-endian 32-bit values at 60 + 8i and 64 + 8i.
        for (size_t i = 0; i < (size_t) pairCount; ++i)
            entry.itemPairs.emplace_back (juce::ByteOrder::littleEndianInt (bytes + 60 + 8 * i),
                                          juce::ByteOrder::littleEndianInt (bytes + 64 + 8 * i));

        return true;
    }

    std::vector<ContainerEntry> readContainer (juce::InputStream& stream)
    {
        const auto total = stream.getTotalLength();

        if (total < minContainerBytes)
            throw Malformed { "The file is too short to be a firmware file." };

        if (total > maxContainerBytes)
            throw Malformed { "The file is too large to be a firmware file." };

        juce::uint8 header[containerHeaderBytes];
        readExactly (stream, 0, header, containerHeaderBytes, "The firmware file cannot be read.");
        const auto byteSum = juce::ByteOrder::littleEndianInt (header + 60);
        const auto dataLength = juce::ByteOrder::littleEndianInt64 (header + 64);

        // A 5000-byte file must declare 4928 data bytes.
        if (dataLength != (juce::uint64) (total - containerHeaderBytes))
            throw Malformed { "The firmware file is damaged (its length does not match)." };

        checkByteSum (stream, dataLength, byteSum);

        // Every sum below stays far from overflow: each term is first checked
        // against the file's length, which is at most maxContainerBytes.
        const auto utotal = (juce::uint64) total;
        const juce::uint64 indexStart = containerHeaderBytes;
        const auto index = readSectionHeader (stream, (juce::int64) indexStart);

        // The index must fit between its own header and the file's end; subtracting here rather
        // than adding keeps a huge length from wrapping.
        if (index.length > utotal - indexStart - containerSectionHeaderBytes)
            throw Malformed { "The firmware file is damaged (its index runs past the end)." };

        const auto itemStart = indexStart + containerSectionHeaderBytes + index.length;

        if (itemStart + containerSectionHeaderBytes > utotal)
            throw Malformed { "The firmware file is damaged (its items are missing)." };

        const auto items = readSectionHeader (stream, (juce::int64) itemStart);

        // The items section must run exactly to the last byte of the file.
        if (items.length != utotal - itemStart - containerSectionHeaderBytes)
            throw Malformed { "The firmware file is damaged (its items do not end with the file)." };

        // Table offsets count from the start of the index section, its header included. With 3
        // entries the table ends at 16 + 24 = 40, and no entry may start before that.
        const auto indexEnd = (juce::uint64) containerSectionHeaderBytes + index.length;   // in section offsets
        const auto tableEnd = (juce::uint64) containerSectionHeaderBytes + 8 * (juce::uint64) index.count;

        if (tableEnd > indexEnd)
            throw Malformed { "The firmware file is damaged (its index table runs past its section)." };

        std::vector<ContainerEntry> accepted;
        // Each entry runs from its offset to the next entry's offset, and the last one runs to the
        // end of the index section.
        auto start = index.count > 0 ? readOffset (stream, (juce::int64) (indexStart + containerSectionHeaderBytes)) : 0;

        for (juce::uint32 i = 0; i < index.count; ++i)
        {
            const auto end = (i + 1 < index.count)
                ? readOffset (stream, (juce::int64) (indexStart + containerSectionHeaderBytes + 8 * ((juce::uint64) i + 1)))
                : indexEnd;

            // Rejects an entry that overlaps the offset table, offsets that go backwards and an
            // end past the section; a zero-length entry then throws in readEntry.
            if (start < tableEnd || start > end || end > indexEnd)
                throw Malformed { "The firmware file is damaged (an index entry lies outside its section)." };

            ContainerEntry entry;

            // An entry whose digest fails is skipped rather than thrown, so one bad entry does not
            // refuse the file.
            if (readEntry (stream, (juce::int64) (indexStart + start), end - start, entry))
                accepted.push_back (std::move (entry));

            start = end;
        }

        if (accepted.empty())
            throw Malformed { "The firmware file is damaged (no entry passed its check)." };

        return accepted;
    }
}

std::optional<std::vector<ContainerEntry>> readFirmwareContainer (std::shared_ptr<juce::InputStream> stream,
                                                                  juce::String* whyNot)
{
    const auto refuse = [whyNot] (const char* text) -> std::optional<std::vector<ContainerEntry>>
    {
        if (whyNot != nullptr)
            *whyNot = text;

        return std::nullopt;
    };

    if (stream == nullptr)
        return refuse ("The file could not be opened.");

    try
    {
        // The stream is only borrowed here; the shared_ptr parameter lets it go when this function
        // returns.
        return readContainer (*stream);
    }
    catch (const Malformed& malformed)
    {
        return refuse (malformed.text);
    }
    catch (const std::bad_alloc&)
    {
        return refuse ("There is not enough memory to read the firmware file.");
    }
}
