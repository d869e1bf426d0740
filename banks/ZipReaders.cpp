#include "ZipReaders.h"

#include "ZipHelpers.h"

juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip, int maxBytes)
{
    const auto index = zip.getIndexOfFileName (prefix + name);
    juce::MemoryBlock bytes;

    if (index < 0 || ! readZipEntryLimited (zip, index, maxBytes, bytes))
        return {};

    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity)
{
    if (length == nullptr || buffer == nullptr)
        return;

    const auto fullName = prefix + name;
    const auto limit = (int) juce::jmin (capacity, (unsigned) std::numeric_limits<int>::max());

    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);
        juce::MemoryBlock bytes;

        // Read whole before copying: a short or oversized entry never touches the buffer.
        if (entry == nullptr || entry->filename != fullName || ! readZipEntryLimited (zip, i, limit, bytes))
            continue;

        if (bytes.getSize() > 0)
            std::memcpy (buffer, bytes.getData(), bytes.getSize());

        *length = (unsigned) bytes.getSize();
    }
}
