#pragma once

#include <juce_core/juce_core.h>

/** The whole text of the first entry named prefix + name, decoded as the
    framework reads text files; empty when there is none, or when it is
    longer than maxBytes or cannot be read whole. */
juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                               int maxBytes = 1024 * 1024);

/** For every entry named prefix + name, in archive order (the last one
    wins), sets *length to its size and reads it into buffer. An entry longer
    than capacity, or one that cannot be read whole, is skipped and leaves
    both as they were, so the buffer is never overrun. */
void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity);
