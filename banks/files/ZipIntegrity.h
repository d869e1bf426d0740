#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Checks that a zip archive's entries are what its central directory says.
    JUCE's reader does not look at an entry's CRC-32, so a damaged entry of a
    bank or backup file would load as patch data and could reach a unit. */
namespace ZipIntegrity
{
    /** Largest total of entry sizes that is checked; a real backup holds a few
        megabytes. An archive that claims more is treated as damaged. */
    constexpr juce::int64 maxContentBytes = 128 * 1024 * 1024;

    /** Most bytes of checked entries handed back to a caller that keeps them. */
    constexpr size_t maxKeptBytes = 16 * 1024 * 1024;

    /** Reads the archive's central directory (as JUCE's reader finds it) and
        reads every entry of zip, which must be opened over the same archive:
        each must deliver as many bytes as the directory says, with the
        directory's CRC-32. True when all entries are sound; otherwise false
        with damagedEntry naming the first bad one (empty when the directory
        itself does not match or the archive claims too much).

        When contents is given it receives the entries' bytes as they were
        checked, one block per entry index, so the caller need not inflate
        them again (see readZipEntryLimited); entries beyond maxKeptBytes are
        left empty there. It is emptied on false. */
    bool checkEntries (juce::InputStream& archive, juce::ZipFile& zip, juce::String& damagedEntry,
                       std::vector<juce::MemoryBlock>* contents = nullptr);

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
        entries. */
    std::unique_ptr<juce::ZipFile> openInMemory (const void* data, size_t size);

    /** The sentence that names a damaged file and its bad entry, when known:
        "The file x.tarqa is damaged (its entry "0aPad.patch" fails its checksum)." */
    juce::String damagedFileText (const juce::String& path, const juce::String& damagedEntry);
}
