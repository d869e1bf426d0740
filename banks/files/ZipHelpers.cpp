/*
 * Builds and writes the zip archives of bank and backup files, and reads their entries within byte
 * limits. The writers add entries from memory with a zero time stamp, and writeZipFile encodes the
 * whole archive in memory before handing the bytes to replaceFileAtomically. The readers check an
 * entry's size in the directory against a limit before reading anything. When a CheckedZip is
 * given, the bytes come through it rather than through the archive's own stream. Lookup helpers
 * pick entries by exact name, by top folder or by numbered slot.
 */
#include "banks/files/ZipHelpers.h"

#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/CheckedZip.h"

#include <cstring>

void addZipEntry (juce::String prefix, juce::String name, int length,
                  juce::ZipFile::Builder& builder, const void* data)
{
    // A null pointer or a length of zero or less gives an empty entry, so the stream never reads
    // from null.
    const auto numBytes = (data != nullptr && length > 0) ? (size_t) length : 0;
    builder.addEntry (new juce::MemoryInputStream (data, numBytes, true), 0, prefix + name, juce::Time (0));
}

void addZipTextEntry (juce::ZipFile::Builder& builder, juce::String prefix,
                      juce::String name, juce::String text)
{
    // Empty text adds no entry at all, so a reader's findZipEntry finds nothing and treats the
    // entry as missing.
    if (text.isEmpty())
        return;

    builder.addEntry (new juce::MemoryInputStream (text.toRawUTF8(), text.getNumBytesAsUTF8(), true),
                      0, prefix + name, juce::Time (0));
}

bool writeZipFile (juce::String path, juce::ZipFile::Builder& builder)
{
    if (path.isEmpty())
        return false;

    const auto target = bankFileAt (path);

    // The parent folder is only made for a new file, since an existing target already has its
    // folder.
    if (! target.exists() && target.getParentDirectory().createDirectory().failed())
        return false;

    // The archive is encoded fully in memory first, so an encoding failure returns before the
    // target is touched.
    juce::MemoryOutputStream archive (256);

    if (! builder.writeToStream (archive, nullptr))
        return false;

    return replaceFileAtomically (target, archive.getData(), archive.getDataSize());
}

bool readZipEntryLimited (juce::ZipFile& zip, int index, int maxBytes, juce::MemoryBlock& out, CheckedZip* checked)
{
    out.reset();
    const auto* entry = zip.getEntry (index);

    // A negative size or one above maxBytes is refused before anything is allocated.
    if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > maxBytes)
        return false;

    // Sized by the directory, which was just checked against the limit.
    juce::MemoryBlock bytes ((size_t) entry->uncompressedSize);
    size_t length = 0;

    if (! readZipEntryInto (zip, index, (int) entry->uncompressedSize, static_cast<uint8_t*> (bytes.getData()), length, checked))
        return false;

    // out was reset at the start and gets the bytes only on success, so a failed read leaves it
    // empty.
    out.swapWith (bytes);
    return true;
}

bool readZipEntryInto (juce::ZipFile& zip, int index, int maxBytes, uint8_t* buffer, size_t& length, CheckedZip* checked)
{
    length = 0;
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > maxBytes)
        return false;

    // Only a whole take counts as success; a partial one fails like a short stream.
    if (checked != nullptr)
        return checked->take (index, maxBytes, buffer, length) == CheckedZip::Taken::whole;

    const auto size = (size_t) entry->uncompressedSize;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    size_t filled = 0;

    // Decompressing streams may hand out less than asked for in one call.
    while (filled < size)
    {
        const auto got = in->read (buffer + filled, (int) (size - filled));

        // A read of zero or less before size bytes means the entry ended early, so it is treated
        // as damaged.
        if (got <= 0)
            return false;

        filled += (size_t) got;
    }

    length = size;
    return true;
}

std::array<int, 128> lastEntryPerSlot (juce::ZipFile& zip, const juce::String& prefix, const char* kind, int maxBytes,
                                       const std::vector<int>* candidates)
{
    std::array<int, 128> chosen;
    // -1 marks a slot that has no usable entry.
    chosen.fill (-1);

    const auto look = [&] (int i)
    {
        const auto* entry = zip.getEntry (i);

        // The name only picks the slot; it is never used as a path.
        const auto slot = entry != nullptr ? slotFromEntryName (entry->filename, prefix, kind) : -1;

        // A later entry for the same slot overwrites an earlier one: entries 4 and 9 naming slot 3
        // leave chosen[3] = 9.
        if (slot >= 0 && entry->uncompressedSize >= 0 && entry->uncompressedSize <= maxBytes)
            chosen[(size_t) slot] = i;
    };

    if (candidates != nullptr)
    {
        for (auto i : *candidates)
            look (i);
    }
    else
    {
        for (int i = 0; i < zip.getNumEntries(); ++i)
            look (i);
    }

    return chosen;
}

std::map<std::string, std::vector<int>> entriesByFolder (juce::ZipFile& zip)
{
    std::map<std::string, std::vector<int>> folders;

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        // Only names with a slash are grouped, under the text before the first slash:
        // "microtuning/5" goes to "microtuning", and top-level entries are left out.
        const auto* name = zip.getEntry (i)->filename.toRawUTF8();

        if (const auto* slash = std::strchr (name, '/'))
            folders[std::string (name, (size_t) (slash - name))].push_back (i);
    }

    return folders;
}

namespace
{
    bool entryIsNamed (juce::ZipFile& zip, int index, const char* name)
    {
        const auto* entry = zip.getEntry (index);
        // Names are compared byte for byte, so the match is case-sensitive.
        return entry != nullptr && std::strcmp (entry->filename.toRawUTF8(), name) == 0;
    }
}

int findZipEntry (juce::ZipFile& zip, const juce::String& name)
{
    // With duplicate names, the first matching index is returned.
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (entryIsNamed (zip, i, name.toRawUTF8()))
            return i;

    return -1;
}

juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip, int maxBytes, CheckedZip* checked)
{
    const auto index = findZipEntry (zip, prefix + name);
    juce::MemoryBlock bytes;

    // JUCE's string code is only safe on well-formed UTF-8, so other text is not taken.
    if (index < 0 || ! readZipEntryLimited (zip, index, maxBytes, bytes, checked)
         || ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    return textOfWellFormedUtf8 (bytes.getData(), bytes.getSize());
}

void readZipEntryToBuffer (juce::ZipFile& zip, int index, unsigned* length, void* buffer, unsigned capacity,
                           CheckedZip* checked)
{
    // The capacity is clamped because the readers take int limits; a larger capacity would
    // otherwise turn negative.
    const auto limit = (int) juce::jmin (capacity, (unsigned) std::numeric_limits<int>::max());

    if (length == nullptr || buffer == nullptr)
        return;

    juce::MemoryBlock bytes;

    // Read whole before copying: a short entry never touches the buffer.
    if (! readZipEntryLimited (zip, index, limit, bytes, checked))
        return;

    if (bytes.getSize() > 0)
        std::memcpy (buffer, bytes.getData(), bytes.getSize());

    *length = (unsigned) bytes.getSize();
}
