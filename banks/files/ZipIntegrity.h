#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <memory>
#include <vector>

/** How the program finds its way in zip archives that come from outside:
    their central directory as JUCE's reader lists it, and the part of an
    archive that reader needs. Entries are read and checked by CheckedZip. */
namespace ZipIntegrity
{
    /** One entry of an archive's central directory. */
    struct DirectoryEntry
    {
        juce::int64 nameOffset = 0;           // of its name's bytes in the archive
        uint16_t nameBytes = 0;
        uint16_t method = 0;                  // 0 stored; JUCE inflates any other
        uint32_t crc = 0;
        juce::int64 compressedSize = 0;
        juce::int64 uncompressedSize = 0;
        juce::int64 localOffset = 0;          // of the entry's local header
    };

    /** The entries of the archive's central directory, found and listed as
        JUCE's reader finds and lists them (the end record searched back from
        the end, at most as many entries as it gives, up to the first that
        does not fit). */
    std::vector<DirectoryEntry> readDirectory (juce::InputStream& archive);

    /** False when the archive cannot have a central directory for JUCE's
        reader: no end-of-directory signature lies in the part of it that the
        reader searches (its last megabyte), so the reader would find no
        entries. That search refills an 8 KB buffer for every 22 bytes, a
        copy of 400 MB for a file of a megabyte; this one reads the part
        once. The stream's position is kept. */
    bool mayHaveDirectory (juce::InputStream& archive);

    /** How much of the archive JUCE's reader reads when it opens it and its
        entries: the whole archive, or, when bytes lie after its end record
        (as in a damaged or made-up file), the part that ends after the
        record, the directory and the entries it lists. Opened over that part,
        JUCE's reader finds the same entries with the same bytes, without its
        search back through the bytes after the record (see mayHaveDirectory).
        The stream's position is kept. */
    juce::int64 lengthToOpen (juce::InputStream& archive);

    /** JUCE's reader over an archive in memory (which must outlive it), opened
        over the part lengthToOpen gives; null when no end record lies where
        JUCE's reader searches (see mayHaveDirectory), so the archive has no
        entries, or when the record lists entries but no directory entry
        begins where it puts them (a damaged archive). */
    std::unique_ptr<juce::ZipFile> openInMemory (const void* data, size_t size);

    /** The sentence that names a damaged file and its bad entry, when known:
        "The file x.tarqa is damaged (its entry "0aPad.patch" fails its checksum)." */
    juce::String damagedFileText (const juce::String& path, const juce::String& damagedEntry);

    /** The same with what is wrong in words: "The file x.tarqa is damaged (reason)." */
    juce::String damagedFileReasonText (const juce::String& path, const juce::String& reason);
}
