#pragma once

#include "banks/files/ZipIntegrity.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>
#include <vector>

/** A zip archive from outside, held in memory and opened for readers that
    check every entry they take. JUCE's reader looks neither at an entry's
    CRC-32 nor at how far its data inflates, so a damaged entry would load as
    patch data and a file of a megabyte could inflate to gigabytes. Here an
    entry is inflated only when a reader takes it, only when its directory
    size is within the reader's limit, and never beyond that size (one byte
    more tells that it goes on); and the bytes taken from the whole archive
    stay within what a file of its kind can hold. The first damage found
    stays with the archive, so that its reader can refuse the file whole. */
class CheckedZip
{
public:
    /** Opens the archive in data, which must outlive this; maxTotalBytes is
        the most that the readers of the archive's kind take from it. */
    CheckedZip (const void* data, size_t size, juce::int64 maxTotalBytes);
    ~CheckedZip();

    /** JUCE's reader over the archive; null when no end record lies where
        that reader looks, so that the archive has no entries (one cut short
        has lost its end record). */
    juce::ZipFile* getZip() const noexcept  { return zip.get(); }

    enum class Taken
    {
        whole,      // out holds the entry
        tooLong,    // its directory size is over the reader's limit: skipped, nothing inflated
        damaged     // see isDamaged
    };

    /** Reads entry index whole into out when its directory gives it at most
        maxBytes. It is damaged when its data does not come to exactly that
        size with the directory's CRC-32, or when it would take the archive
        beyond its total. out is empty unless the entry was read whole. */
    Taken take (int index, juce::int64 maxBytes, juce::MemoryBlock& out);

    /** The same into a buffer of the caller's that holds at least maxBytes
        (so that one buffer serves a run of large entries); length gets the
        entry's size. */
    Taken take (int index, juce::int64 maxBytes, uint8_t* buffer, size_t& length);

    /** True once an entry taken was damaged, or from the start when the
        directory does not list what JUCE's reader lists. */
    bool isDamaged() const noexcept  { return damage != Damage::none; }

    /** The sentence that names the file and what is wrong with it, for a
        damaged archive: "The file x.tarqa is damaged (its entry "0aPad.patch"
        fails its checksum)." */
    juce::String damageText (const juce::String& path) const;

    /** Bytes inflated (or copied, for stored entries) for readers since the
        program started; lets the tests see what reading a file costs. */
    static std::atomic<juce::int64> bytesInflated;

private:
    enum class Damage { none, directory, entry, tooMuch };

    const uint8_t* data;
    size_t size;
    juce::int64 maxTotalBytes;
    std::unique_ptr<juce::ZipFile> zip;
    std::vector<ZipIntegrity::DirectoryEntry> directory;
    juce::int64 bytesTaken = 0;
    Damage damage = Damage::none;
    juce::String damagedEntry;

    bool readEntry (const ZipIntegrity::DirectoryEntry& entry, uint8_t* out) const;

    JUCE_DECLARE_NON_COPYABLE (CheckedZip)
};
