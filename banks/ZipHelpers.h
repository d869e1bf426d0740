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
    limit is checked before anything is allocated. */
bool readZipEntryLimited (juce::ZipFile& zip, int index, int maxBytes, juce::MemoryBlock& out);
