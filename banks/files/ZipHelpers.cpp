#include "banks/files/ZipHelpers.h"

#include "banks/files/AtomicFile.h"
#include "banks/files/BankFileSupport.h"

void addZipEntry (juce::String prefix, juce::String name, int length,
                  juce::ZipFile::Builder& builder, const void* data)
{
    const auto numBytes = (data != nullptr && length > 0) ? (size_t) length : 0;
    builder.addEntry (new juce::MemoryInputStream (data, numBytes, true), 0, prefix + name, juce::Time (0));
}

void addZipTextEntry (juce::ZipFile::Builder& builder, juce::String prefix,
                      juce::String name, juce::String text)
{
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

    if (! target.exists() && target.getParentDirectory().createDirectory().failed())
        return false;

    juce::MemoryOutputStream archive (256);

    if (! builder.writeToStream (archive, nullptr))
        return false;

    return replaceFileAtomically (target, archive.getData(), archive.getDataSize());
}

bool readZipEntryLimited (juce::ZipFile& zip, int index, int maxBytes, juce::MemoryBlock& out,
                          const std::vector<juce::MemoryBlock>* checked)
{
    out.reset();
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || entry->uncompressedSize < 0 || entry->uncompressedSize > maxBytes)
        return false;

    // An entry the check kept is taken as it was checked; any other is read again.
    if (const auto* kept = checkedZipEntry (zip, index, checked))
    {
        // An empty entry stays as reset: JUCE's copy of an empty block hands memcpy a null pointer.
        if (kept->getSize() > 0)
            out = *kept;

        return true;
    }

    const auto length = (size_t) entry->uncompressedSize;
    std::unique_ptr<juce::InputStream> in (zip.createStreamForEntry (index));

    if (in == nullptr)
        return false;

    juce::MemoryBlock bytes (length);
    size_t filled = 0;

    // Decompressing streams may hand out less than asked for in one call.
    while (filled < length)
    {
        const auto got = in->read (static_cast<char*> (bytes.getData()) + filled, (int) (length - filled));

        if (got <= 0)
            return false;

        filled += (size_t) got;
    }

    out.swapWith (bytes);
    return true;
}

const juce::MemoryBlock* checkedZipEntry (juce::ZipFile& zip, int index, const std::vector<juce::MemoryBlock>* checked)
{
    const auto* entry = zip.getEntry (index);

    if (entry == nullptr || checked == nullptr || checked->size() != (size_t) zip.getNumEntries()
         || (juce::int64) (*checked)[(size_t) index].getSize() != entry->uncompressedSize)
        return nullptr;

    return &(*checked)[(size_t) index];
}

namespace
{
    bool entryIsNamed (juce::ZipFile& zip, int index, const char* name)
    {
        const auto* entry = zip.getEntry (index);
        return entry != nullptr && std::strcmp (entry->filename.toRawUTF8(), name) == 0;
    }
}

int findZipEntry (juce::ZipFile& zip, const juce::String& name)
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
        if (entryIsNamed (zip, i, name.toRawUTF8()))
            return i;

    return -1;
}

juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip, int maxBytes,
                               const std::vector<juce::MemoryBlock>* checked)
{
    const auto index = findZipEntry (zip, prefix + name);
    juce::MemoryBlock bytes;

    // JUCE's string code is only safe on well-formed UTF-8, so other text is not taken.
    if (index < 0 || ! readZipEntryLimited (zip, index, maxBytes, bytes, checked)
         || ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    return textOfWellFormedUtf8 (bytes.getData(), bytes.getSize());
}

void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity,
                           const std::vector<juce::MemoryBlock>* checked)
{
    if (length == nullptr || buffer == nullptr)
        return;

    const auto fullName = prefix + name;
    const auto limit = (int) juce::jmin (capacity, (unsigned) std::numeric_limits<int>::max());

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        juce::MemoryBlock bytes;

        // Read whole before copying: a short or oversized entry never touches the buffer.
        if (! entryIsNamed (zip, i, fullName.toRawUTF8()) || ! readZipEntryLimited (zip, i, limit, bytes, checked))
            continue;

        if (bytes.getSize() > 0)
            std::memcpy (buffer, bytes.getData(), bytes.getSize());

        *length = (unsigned) bytes.getSize();
    }
}
