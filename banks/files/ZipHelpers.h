#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <map>
#include <string>
#include <vector>

class CheckedZip;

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

    checked, when given, is the archive (opened over the same bytes as zip)
    whose entries are checked as they are taken: the entry is read through
    it, so it is inflated no further than its directory size and a damaged
    one marks the archive damaged (CheckedZip). */
bool readZipEntryLimited (juce::ZipFile& zip, int index, int maxBytes, juce::MemoryBlock& out,
                          CheckedZip* checked = nullptr);

/** The same into a buffer of the caller's that holds at least maxBytes, so
    that one buffer serves a run of large entries (each fresh block of
    memory costs its first touch); length gets the entry's size. */
bool readZipEntryInto (juce::ZipFile& zip, int index, int maxBytes, uint8_t* buffer, size_t& length,
                       CheckedZip* checked = nullptr);

/** For every slot 0..127, the last entry named prefix, kind and two
    hexadecimal digits of that slot (see slotFromEntryName) whose size is at
    most maxBytes, or -1. A later entry for a slot replaces an earlier one,
    so these are the only entries of a bank that are read. candidates, when
    given, are the only entries looked at (in archive order): those of the
    prefix's folder, from entriesByFolder. */
std::array<int, 128> lastEntryPerSlot (juce::ZipFile& zip, const juce::String& prefix, const char* kind, int maxBytes,
                                       const std::vector<int>* candidates = nullptr);

/** The archive's entries by the folder their name starts with (the bytes
    before its first '/'; names without one are left out), each list in
    archive order. Found in one pass, so that each bank of a backup looks at
    its own entries only: an archive may list tens of thousands. */
std::map<std::string, std::vector<int>> entriesByFolder (juce::ZipFile& zip);

/** Index of the first entry named exactly name, compared byte by byte (an
    archive's names need not be valid UTF-8, and JUCE's string code can read
    past the end of one that is not); -1 when there is none. */
int findZipEntry (juce::ZipFile& zip, const juce::String& name);

/** The whole text of the first entry named prefix + name, read as UTF-8
    (a leading byte-order mark is dropped); empty when there is none, or when
    it is longer than maxBytes, cannot be read whole or is not well-formed
    UTF-8. checked as for readZipEntryLimited. */
juce::String readZipTextEntry (juce::String prefix, juce::String name, juce::ZipFile& zip,
                               int maxBytes = 1024 * 1024, CheckedZip* checked = nullptr);

/** Reads the entry at index into buffer when it fits in capacity, and sets
    length to its size. An entry longer than capacity is skipped (so the
    buffer is never overrun); when it is, or cannot be read whole, both stay
    as they were. checked as for readZipEntryLimited. */
void readZipEntryToBuffer (juce::ZipFile& zip, int index, unsigned* length, void* buffer, unsigned capacity,
                           CheckedZip* checked = nullptr);
