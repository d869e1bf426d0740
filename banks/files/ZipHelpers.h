#pragma once

#include <juce_core/juce_core.h>

/** The zip operations shared by the Tarqatrone bank files and the backup
    files. Every entry is stored uncompressed with the file time zero; entry
    names are the prefix (empty, or a folder name and a slash) followed by the
    entry's own name. */

/** Adds entry prefix + name holding a copy of length bytes of data. */
void addZipEntry (juce::String prefix, juce::String name, int length,
                  juce::ZipFile::Builder& builder, const void* data);

/** Adds entry prefix + name holding the text's UTF-8 bytes (no terminating
    zero); an empty text adds no entry. */
void addZipTextEntry (juce::ZipFile::Builder& builder, juce::String prefix,
                      juce::String name, juce::String text);

/** Builds the archive in memory and replaces the file at path with it
    atomically, creating missing parent folders first. True when the file was
    written; on false the old file is untouched. */
bool writeZipFile (juce::String path, juce::ZipFile::Builder& builder);

/** Reads one entry whole when its length is at most maxBytes. False when the
    entry is longer, cannot be opened or delivers fewer bytes than it claims;
    out is then empty. The length comes from the archive's directory, so the
    limit is checked before anything is allocated.

    checked, when given, holds the entries' bytes as ZipIntegrity::checkEntries
    read them from this archive: an entry kept there is taken from there
    instead of being inflated again. */
bool readZipEntryLimited (juce::ZipFile& zip, int index, int maxBytes, juce::MemoryBlock& out,
                          const std::vector<juce::MemoryBlock>* checked = nullptr);

/** The entry's bytes as checked holds them (see readZipEntryLimited), or
    nullptr when they are not kept there. */
const juce::MemoryBlock* checkedZipEntry (juce::ZipFile& zip, int index, const std::vector<juce::MemoryBlock>* checked);

/** Index of the first entry named exactly name, compared byte by byte (an
    archive's names need not be valid UTF-8, and JUCE's string code can read
    past the end of one that is not); -1 when there is none. */
int findZipEntry (juce::ZipFile& zip, const juce::String& name);

/** The whole text of the first entry named prefix + name, read as UTF-8
    (a leading byte-order mark is dropped); empty when there is none, or when
    it is longer than maxBytes, cannot be read whole or is not well-formed
    UTF-8. checked as for readZipEntryLimited. */
juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                               int maxBytes = 1024 * 1024, const std::vector<juce::MemoryBlock>* checked = nullptr);

/** For every entry named prefix + name, in archive order (the last one
    wins), sets *length to its size and reads it into buffer. An entry longer
    than capacity, or one that cannot be read whole, is skipped and leaves
    both as they were, so the buffer is never overrun. checked as for
    readZipEntryLimited. */
void readZipEntryToBuffer (juce::String prefix, juce::String name, unsigned* length,
                           juce::ZipFile& zip, void* buffer, unsigned capacity,
                           const std::vector<juce::MemoryBlock>* checked = nullptr);
