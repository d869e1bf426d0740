#include "banks/files/ZipIntegrity.h"

#include "banks/files/BankFileSupport.h"

#include <cstring>

namespace ZipIntegrity
{
namespace
{
    constexpr uint32_t endOfDirectorySignature = 0x06054b50;
    constexpr uint32_t directoryEntrySignature = 0x02014b50;
    constexpr uint32_t localEntrySignature = 0x04034b50;
    constexpr int directoryEntryBytes = 46;

    uint16_t readUInt16LE (const uint8_t* bytes) noexcept
    {
        return (uint16_t) (bytes[0] | (bytes[1] << 8));
    }

    /** Reads up to numBytes at position; fewer when the stream ends. */
    juce::MemoryBlock readAt (juce::InputStream& in, juce::int64 position, juce::int64 numBytes)
    {
        juce::MemoryBlock bytes;
        const auto length = in.getTotalLength();

        if (position < 0 || numBytes <= 0 || ! in.setPosition (position))
            return bytes;

        if (length < 0)
        {
            in.readIntoMemoryBlock (bytes, (ssize_t) numBytes);
            return bytes;
        }

        // One block of the size that can arrive, filled in place.
        bytes.setSize ((size_t) juce::jlimit ((juce::int64) 0, numBytes, length - position));
        size_t filled = 0;

        while (filled < bytes.getSize())
        {
            const auto got = in.read (static_cast<char*> (bytes.getData()) + filled,
                                      (int) juce::jmin ((size_t) 1 << 30, bytes.getSize() - filled));

            if (got <= 0)
                break;

            filled += (size_t) got;
        }

        bytes.setSize (filled);
        return bytes;
    }

    /** Where JUCE's reader takes the central directory to start, and how many
        entries it expects: the end record found scanning back from the end in
        22-byte steps over at most the last megabyte (the lowest match within a
        step wins), with the same allowance for an offset that points just
        past the first entry's signature. */
    juce::int64 findDirectory (juce::InputStream& in, int& numEntries,
                               juce::int64* recordAt = nullptr, juce::int64* recordedOffset = nullptr)
    {
        numEntries = 0;

        if (recordAt != nullptr)
            *recordAt = -1;

        const auto length = in.getTotalLength();
        const auto lowest = juce::jmax ((juce::int64) 0, length - 1048576);

        // The searched part is read in windows from the end; the steps then walk through memory.
        constexpr juce::int64 windowBytes = 65536;
        juce::MemoryBlock window;
        juce::int64 windowStart = 0;
        auto pos = length;
        uint8_t buffer[32] = {};

        while (pos > lowest)
        {
            pos = juce::jmax ((juce::int64) 0, pos - 22);
            std::memcpy (buffer + 22, buffer, 4);

            if (pos < windowStart || pos + 22 > windowStart + (juce::int64) window.getSize())
            {
                windowStart = juce::jmax ((juce::int64) 0, pos + 22 - windowBytes);
                window = readAt (in, windowStart, pos + 22 - windowStart);

                if (pos + 22 > windowStart + (juce::int64) window.getSize())
                    return 0;
            }

            const auto* inWindow = static_cast<const uint8_t*> (window.getData());
            std::memcpy (buffer, inWindow + (pos - windowStart), 22);

            // The signature starts with 'P': a step without one holds no record,
            // and neither does any step down to the one that holds the next 'P'
            // below, so the search goes on there (past bytes with no 'P' at once).
            if (std::memchr (buffer, 0x50, 22) == nullptr)
            {
                const auto* found = static_cast<const uint8_t*> (::memrchr (inWindow, 0x50, (size_t) (pos - windowStart)));
                const auto next = found != nullptr ? windowStart + (found - inWindow) : windowStart - 1;

                if (next < 0)
                    return 0;

                // The step that holds next starts at length - 22 * steps (or at 0);
                // the loop steps down to it from the one above.
                const auto steps = (length - next + 21) / 22;
                const auto above = length - 22 * (steps - 1);

                if (above <= lowest)
                    return 0;

                if (above < pos)
                {
                    pos = above;
                    std::memcpy (buffer, inWindow + (pos - windowStart), 4);
                }

                continue;
            }

            // The lowest match in the step wins; only a 'P' can start one.
            for (auto* p = static_cast<const uint8_t*> (std::memchr (buffer, 0x50, 22)); p != nullptr;
                 p = static_cast<const uint8_t*> (std::memchr (p + 1, 0x50, (size_t) (buffer + 22 - (p + 1)))))
            {
                const auto i = (int) (p - buffer);

                if (readUInt32LE (buffer + i) != endOfDirectorySignature)
                    continue;

                const auto record = readAt (in, pos + i, 22);

                if (record.getSize() < 22)
                    return 0;

                if (recordAt != nullptr)
                    *recordAt = pos + i;

                const auto* r = static_cast<const uint8_t*> (record.getData());
                numEntries = readUInt16LE (r + 10);
                juce::int64 offset = readUInt32LE (r + 16);

                if (recordedOffset != nullptr)
                    *recordedOffset = offset;

                if (offset >= 4)
                {
                    const auto at = readAt (in, offset, 4);
                    const auto before = readAt (in, offset - 4, 4);

                    if ((at.getSize() < 4 || readUInt32LE (static_cast<const uint8_t*> (at.getData())) != directoryEntrySignature)
                         && before.getSize() == 4
                         && readUInt32LE (static_cast<const uint8_t*> (before.getData())) == directoryEntrySignature)
                        offset -= 4;
                }

                return offset;
            }
        }

        return 0;
    }

    /** Walks the directory at start as JUCE's reader lists it: at most
        numEntries entries of 46 bytes and a name each, up to the first that
        does not fit. visit gets each entry, its place in the directory and
        its name's length. False when there is no directory to read there. */
    template <class Visit>
    bool forEachListedEntry (juce::InputStream& in, juce::int64 start, int numEntries, Visit&& visit)
    {
        const auto length = in.getTotalLength();

        if (start < 0 || start >= length)
            return false;

        const auto directory = readAt (in, start, length - start);

        if ((juce::int64) directory.getSize() != length - start)
            return false;

        const auto* bytes = static_cast<const uint8_t*> (directory.getData());
        const auto size = directory.getSize();
        size_t pos = 0;

        for (int i = 0; i < numEntries; ++i)
        {
            if (pos + directoryEntryBytes > size)
                break;

            const auto* entry = bytes + pos;
            const auto nameBytes = readUInt16LE (entry + 28);

            if (pos + directoryEntryBytes + nameBytes > size)
                break;

            visit (entry, pos, nameBytes);
            pos += (size_t) directoryEntryBytes + nameBytes + readUInt16LE (entry + 30) + readUInt16LE (entry + 32);
        }

        return true;
    }

    /** How far into the archive JUCE's reader must see, so that it reads the
        directory at start (with numEntries entries) and the entries it lists
        as it does in the whole archive, or -1 when only the whole archive
        will do. Follows JUCE's parse: 46 bytes and the name of each listed
        entry, then each entry's 30-byte local header and, behind a sound one,
        its compressed bytes. A read that starts past the archive's end finds
        nothing either way; one that runs past it must see all of it. */
    juce::int64 endOfListedParts (juce::InputStream& in, juce::int64 start, int numEntries)
    {
        const auto length = in.getTotalLength();

        if (start < 0 || start >= length)
            return 0;

        auto end = start + 1;

        const auto listed = forEachListedEntry (in, start, numEntries, [&] (const uint8_t* entry, size_t pos, uint16_t nameBytes)
        {
            end = juce::jmax (end, start + (juce::int64) (pos + directoryEntryBytes + nameBytes));

            const juce::int64 offset = readUInt32LE (entry + 42);
            const juce::int64 compressedSize = readUInt32LE (entry + 20);

            // A header cut off by the end fails to read either way; data that
            // starts past the end is not read at all.
            if (offset + 30 > length)
                return;

            end = juce::jmax (end, offset + 30);

            // Read in place: an archive may list tens of thousands of entries.
            uint8_t header[30];

            if (in.setPosition (offset) && in.read (header, 30) == 30 && readUInt32LE (header) == localEntrySignature)
            {
                const auto dataStart = offset + 30 + readUInt16LE (header + 26) + readUInt16LE (header + 28);

                if (dataStart < length)
                    end = juce::jmax (end, dataStart + compressedSize);
            }
        });

        return listed ? end : -1;
    }
}

std::vector<DirectoryEntry> readDirectory (juce::InputStream& archive)
{
    std::vector<DirectoryEntry> entries;
    int numEntries = 0;
    const auto start = findDirectory (archive, numEntries);
    entries.reserve ((size_t) numEntries);

    forEachListedEntry (archive, start, numEntries, [&entries, start] (const uint8_t* entry, size_t at, uint16_t nameBytes)
    {
        DirectoryEntry found;
        found.nameOffset = start + (juce::int64) at + directoryEntryBytes;
        found.nameBytes = nameBytes;
        found.method = readUInt16LE (entry + 10);
        found.crc = readUInt32LE (entry + 16);
        found.compressedSize = readUInt32LE (entry + 20);
        found.uncompressedSize = readUInt32LE (entry + 24);
        found.localOffset = readUInt32LE (entry + 42);
        entries.push_back (std::move (found));
    });

    return entries;
}

bool mayHaveDirectory (juce::InputStream& archive)
{
    const auto length = archive.getTotalLength();
    const auto startPosition = archive.getPosition();

    if (length < 0)
        return true;

    // JUCE's search starts at most 22 bytes below its last megabyte.
    const auto lowest = juce::jmax ((juce::int64) 0, length - 1048576 - 22);
    constexpr int chunkBytes = 16384, overlap = 3;
    juce::HeapBlock<uint8_t> chunk (chunkBytes + overlap);
    bool found = false;

    for (auto end = length; end > lowest && ! found;)
    {
        const auto start = juce::jmax (lowest, end - chunkBytes);
        const auto wanted = (int) juce::jmin ((juce::int64) chunkBytes + overlap, length - start);

        // A part that cannot be read is left to the readers to judge.
        if (! archive.setPosition (start) || archive.read (chunk, wanted) != wanted)
            found = true;

        // memchr jumps to each 'P' that could start the signature.
        const auto* candidate = chunk.get();
        const auto* last = chunk.get() + juce::jmax (0, wanted - 3);

        while (! found && candidate < last
                && (candidate = static_cast<const uint8_t*> (std::memchr (candidate, 0x50, (size_t) (last - candidate)))) != nullptr)
            found = readUInt32LE (candidate++) == endOfDirectorySignature;

        end = start;
    }

    archive.setPosition (startPosition);
    return found;
}

namespace
{
    /** Where JUCE's reader would find the archive's directory. */
    struct FoundDirectory
    {
        juce::int64 start = 0;
        int numEntries = 0;
        juce::int64 record = -1;            // the end record, or -1 when there is none
        juce::int64 recordedOffset = 0;     // the directory offset the record gives
    };

    FoundDirectory searchDirectory (juce::InputStream& in)
    {
        FoundDirectory found;
        found.start = findDirectory (in, found.numEntries, &found.record, &found.recordedOffset);
        return found;
    }

    /** lengthToOpen for the directory found. */
    juce::int64 partToOpen (juce::InputStream& archive, const FoundDirectory& found)
    {
        const auto length = archive.getTotalLength();

        // JUCE's search meets a record this close to the end within a few steps.
        constexpr juce::int64 nearTheEnd = 22 * 8;

        if (found.record < 0 || length - found.record <= nearTheEnd)
            return length;

        const auto listed = endOfListedParts (archive, found.start, found.numEntries);

        if (listed < 0)
            return length;

        // JUCE checks for the directory's signature at the recorded offset and 4 bytes below it.
        auto needed = juce::jmax (found.record + 22, listed);

        if (found.recordedOffset >= 4)
        {
            if (found.recordedOffset < length)
                needed = juce::jmax (needed, found.recordedOffset + 4);

            if (found.recordedOffset - 4 < length)
                needed = juce::jmax (needed, found.recordedOffset);
        }

        // Whole 22-byte steps below the end keep JUCE's search in step with
        // its search of the whole archive, so it meets the same record first.
        return needed < length ? length - 22 * ((length - needed) / 22) : length;
    }

    /** False when JUCE's search finds no end record, or one that lists
        entries where no directory entry begins (after JUCE's allowance for an
        offset 4 bytes off): a writer always puts the directory where its
        record says, and JUCE would take whatever bytes lie there for entries,
        after a search back through everything behind the record. */
    bool directoryIsWhereRecordSays (juce::InputStream& in, const FoundDirectory& found)
    {
        if (found.record < 0)
            return false;

        if (found.numEntries == 0)
            return true;

        const auto first = readAt (in, found.start, 4);
        return first.getSize() == 4 && readUInt32LE (static_cast<const uint8_t*> (first.getData())) == directoryEntrySignature;
    }
}

juce::int64 lengthToOpen (juce::InputStream& archive)
{
    const auto startPosition = archive.getPosition();
    const auto end = partToOpen (archive, searchDirectory (archive));
    archive.setPosition (startPosition);
    return end;
}

std::unique_ptr<juce::ZipFile> openInMemory (const void* data, size_t size)
{
    juce::MemoryInputStream archive (data, size, false);

    if (! mayHaveDirectory (archive))
        return nullptr;

    const auto found = searchDirectory (archive);

    if (! directoryIsWhereRecordSays (archive, found))
        return nullptr;

    return std::make_unique<juce::ZipFile> (new juce::MemoryInputStream (data, (size_t) partToOpen (archive, found), false), true);
}

juce::String damagedFileText (const juce::String& path, const juce::String& damagedEntry)
{
    return damagedFileReasonText (path, damagedEntry.isNotEmpty() ? "its entry \"" + damagedEntry + "\" fails its checksum"
                                                                  : juce::String ("one of its entries fails its checksum"));
}

juce::String damagedFileReasonText (const juce::String& path, const juce::String& reason)
{
    return "The file " + shownFileName (path) + " is damaged (" + reason + ").";
}
}
