#pragma once

#include <juce_core/juce_core.h>

/** Index of the first entry named exactly name, compared byte by byte (an
    archive's names need not be valid UTF-8, and JUCE's string code can read
    past the end of one that is not); -1 when there is none. */
int findZipEntry (juce::ZipFile& zip, const juce::String& name);

/** The whole text of the first entry named prefix + name, read as UTF-8
    (a leading byte-order mark is dropped); empty when there is none, or when
    it is longer than maxBytes, cannot be read whole or is not well-formed
    UTF-8. */
juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                               int maxBytes = 1024 * 1024);

/** For every entry named prefix + name, in archive order (the last one
    wins), sets *length to its size and reads it into buffer. An entry longer
    than capacity, or one that cannot be read whole, is skipped and leaves
    both as they were, so the buffer is never overrun. */
void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity);
