#include "banks/files/CheckedZip.h"

#include "banks/files/BankFileSupport.h"

#include <zlib.h>

namespace
{
    constexpr uint32_t localEntrySignature = 0x04034b50;
    constexpr juce::int64 localHeaderBytes = 30;

    uint16_t readUInt16LE (const uint8_t* bytes) noexcept
    {
        return (uint16_t) (bytes[0] | (bytes[1] << 8));
    }
}

CheckedZip::CheckedZip (const void* archive, size_t archiveSize, juce::int64 maxTotal)
    : data (static_cast<const uint8_t*> (archive)), size (archiveSize), maxTotalBytes (maxTotal)
{
    zip = ZipIntegrity::openInMemory (archive, archiveSize);

    if (zip == nullptr)
        return;

    juce::MemoryInputStream in (archive, archiveSize, false);
    directory = ZipIntegrity::readDirectory (in);

    // Both readers must list the same entries, or what is checked is not what is read.
    bool matches = (int) directory.size() == zip->getNumEntries();

    for (int i = 0; matches && i < zip->getNumEntries(); ++i)
        matches = directory[(size_t) i].uncompressedSize == zip->getEntry (i)->uncompressedSize;

    if (! matches)
        damage = Damage::directory;
}

CheckedZip::~CheckedZip() = default;

std::atomic<juce::int64> CheckedZip::bytesInflated { 0 };

CheckedZip::Taken CheckedZip::take (int index, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();

    if (zip == nullptr || isDamaged() || index < 0 || index >= (int) directory.size())
        return Taken::damaged;

    const auto size = directory[(size_t) index].uncompressedSize;

    if (size > maxBytes)
        return Taken::tooLong;

    out.setSize ((size_t) size);
    size_t length = 0;
    const auto taken = take (index, size, static_cast<uint8_t*> (out.getData()), length);

    if (taken != Taken::whole)
        out.reset();

    return taken;
}

CheckedZip::Taken CheckedZip::take (int index, juce::int64 maxBytes, uint8_t* buffer, size_t& length)
{
    length = 0;

    // Once damaged, the file is refused whole: nothing more is inflated for it.
    if (zip == nullptr || isDamaged() || index < 0 || index >= (int) directory.size())
        return Taken::damaged;

    const auto& entry = directory[(size_t) index];

    if (entry.uncompressedSize > maxBytes)
        return Taken::tooLong;

    if (bytesTaken + entry.uncompressedSize > maxTotalBytes)
    {
        damage = Damage::tooMuch;
        return Taken::damaged;
    }

    bytesTaken += entry.uncompressedSize;

    if (! readEntry (entry, buffer))
    {
        damage = Damage::entry;
        const auto* name = data + entry.nameOffset;

        // The name is shown to the user, so only well-formed text is taken.
        if (isWellFormedUtf8 (name, entry.nameBytes))
            damagedEntry = textOfWellFormedUtf8 (name, entry.nameBytes);

        return Taken::damaged;
    }

    length = (size_t) entry.uncompressedSize;
    return Taken::whole;
}

bool CheckedZip::readEntry (const ZipIntegrity::DirectoryEntry& entry, uint8_t* out) const
{
    // The data lies where JUCE's reader takes it from: behind a sound local
    // header, at most the compressed size and never past the archive's end.
    const auto archiveBytes = (juce::int64) size;
    const auto offset = entry.localOffset;

    if (offset + localHeaderBytes > archiveBytes || readUInt32LE (data + offset) != localEntrySignature)
        return false;

    const auto start = offset + localHeaderBytes + readUInt16LE (data + offset + 26) + readUInt16LE (data + offset + 28);
    const auto available = juce::jlimit ((juce::int64) 0, entry.compressedSize, archiveBytes - start);
    const auto length = (size_t) entry.uncompressedSize;

    if (entry.method == 0)
    {
        // Stored: exactly the directory's size; any byte more is not what it says.
        if (available != entry.uncompressedSize)
            return false;

        if (length > 0)
            std::memcpy (out, data + start, length);

        bytesInflated += (juce::int64) length;
    }
    else
    {
        // Inflated into the directory's size and one byte more: that byte
        // tells the data goes on, and nothing beyond it is inflated.
        z_stream stream {};

        if (inflateInit2 (&stream, -MAX_WBITS) != Z_OK)
            return false;

        stream.next_in = const_cast<Bytef*> (available > 0 ? data + start : data);
        stream.avail_in = (uInt) available;
        stream.next_out = out;
        stream.avail_out = (uInt) length;
        int result = Z_OK;

        while (stream.avail_out > 0 && result == Z_OK)
            result = inflate (&stream, Z_NO_FLUSH);

        const bool filled = stream.avail_out == 0;
        bool goesOn = false;
        Bytef probe = 0;

        if (filled && result == Z_OK)
        {
            stream.next_out = &probe;
            stream.avail_out = 1;
            inflate (&stream, Z_NO_FLUSH);
            goesOn = stream.avail_out == 0;
        }

        bytesInflated += (juce::int64) stream.total_out;
        inflateEnd (&stream);

        if (! filled || goesOn)
            return false;
    }

    return (uint32_t) crc32 (crc32 (0L, Z_NULL, 0), length > 0 ? out : Z_NULL, (uInt) length) == entry.crc;
}

juce::String CheckedZip::damageText (const juce::String& path) const
{
    switch (damage)
    {
        case Damage::none:      return {};
        case Damage::directory: return ZipIntegrity::damagedFileReasonText (path, "its directory does not match its entries");
        case Damage::tooMuch:   return ZipIntegrity::damagedFileReasonText (path, "its entries hold more than a file of its kind can");
        case Damage::entry:     return ZipIntegrity::damagedFileText (path, damagedEntry);
    }

    return {};
}
