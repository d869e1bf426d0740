/*
 * Finds and reads archive entries by exact byte-wise name, building on readZipEntryLimited.
 * findZipEntry returns the first match. readZipTextEntry reads that match as text, but only when
 * it is within maxBytes and is well-formed UTF-8. readZipEntryToBuffer visits every match, so the
 * buffer ends up holding the last one that could be read whole.
 */
#include "ZipReaders.h"

#include "BankFileSupport.h"
#include "ZipHelpers.h"

namespace
{
    // A null entry never matches.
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

juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip, int maxBytes)
{
    const auto index = findZipEntry (zip, prefix + name);
    juce::MemoryBlock bytes;

    // JUCE's string code is only safe on well-formed UTF-8, so other text is not taken.
    if (index < 0 || ! readZipEntryLimited (zip, index, maxBytes, bytes)
         || ! isWellFormedUtf8 (bytes.getData(), bytes.getSize()))
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity)
{
    if (length == nullptr || buffer == nullptr)
        return;

    const auto fullName = prefix + name;
    // The capacity is clamped to the int range because readZipEntryLimited takes an int limit; a
    // capacity of 2808 stays 2808.
    const auto limit = (int) juce::jmin (capacity, (unsigned) std::numeric_limits<int>::max());

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        juce::MemoryBlock bytes;

        // Read whole before copying: a short or oversized entry never touches the buffer.
        if (! entryIsNamed (zip, i, fullName.toRawUTF8()) || ! readZipEntryLimited (zip, i, limit, bytes))
            continue;

        // An empty entry copies nothing but still sets *length to 0. A later match that fails
        // keeps the values set by an earlier one.
        if (bytes.getSize() > 0)
            std::memcpy (buffer, bytes.getData(), bytes.getSize());

        *length = (unsigned) bytes.getSize();
    }
}
