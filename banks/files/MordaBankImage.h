#pragma once

#include "banks/model/PatchSlots.h"

#include <juce_core/juce_core.h>
#include <array>
#include <atomic>
#include <cstdint>
#include <vector>

/** Layout of the Mordatrone bank files: a 29-byte header (16-byte tag,
    int32 version, flag byte, int32 count, int32 data base), the index and the
    data area. All integers are little-endian. */
namespace MordaBankFormat
{
    constexpr int tagBytes = 16;
    constexpr int versionOffset = 16;
    constexpr int flagOffset = 20;
    constexpr int countOffset = 21;
    constexpr int dataBaseOffset = 25;
    constexpr int headerBytes = 29;

    constexpr int singleEntryBytes = 12;   // slot, offset, length
    constexpr int multiEntryBytes = 28;    // slot, then offset and length of multi, upper and lower

    constexpr const char* singleTag = "MORDASINGLEBANK";
    constexpr const char* multiTag = "MORDAMULTIBANK";

    constexpr int patchBytes = 5120;           // patch data before an extension block
    constexpr int extensionHeaderBytes = 12;   // block length, word1, word2

    /** What a bank allows each of its patches for an extension block on
        average: room for a block of some kilobytes (6060 bytes, say) on
        every patch, or for one block of up to a megabyte among patches
        without. It sets the largest bank files (and bank entries of a
        backup), and through them what a backup can hold, so that any backup
        file, however it inflates, is read within bounded time and memory:
        every byte of a block is copied into memory of its own, which is the
        largest cost of reading a bank. A single block has no bound of its
        own: every block a bank file holds is kept, and a bank that would be
        larger than this allows is refused whole, never written short. */
    constexpr juce::int64 extensionAllowanceBytes = 8 * 1024;

    /** Largest bank files: the header, 128 index entries and 128 patches (or
        multis of a record and two patches), each patch with the allowance
        for its block: 1,705,501 and 3,444,253 bytes. A full bank without
        blocks is 656,925 and 1,347,101 bytes. No larger bank is written or
        read. */
    constexpr juce::int64 maxSingleBankBytes
        = headerBytes + SlotSize::slotsPerBank * (singleEntryBytes + patchBytes + extensionAllowanceBytes);
    constexpr juce::int64 maxMultiBankBytes
        = headerBytes + SlotSize::slotsPerBank * (multiEntryBytes + SlotSize::mordaMulti + 2 * (patchBytes + extensionAllowanceBytes));
}

/** A Mordatrone bank file read whole into memory, with its header and index
    checked before any slot is filled: the tag, version and flag are valid and
    count index entries fit in the bytes after the header. Records are then
    taken only from entries the readers take and the file holds. */
class MordaBankImage
{
public:
    MordaBankImage() = default;

    /** Reads the stream (at most the largest bank file of the kind) and
        checks header and index; false refuses the file. A stream over memory
        is not copied: the image refers to its bytes, which must outlive the
        image. */
    bool read (juce::InputStream& in, bool isMultiBank);

    uint8_t getFlag() const noexcept  { return flag; }
    int getCount() const noexcept     { return count; }

    /** Field f (0-based int32) of index entry i. */
    int32_t indexField (int i, int f) const noexcept;

    /** The records of an index entry: a single bank's patch record, or a
        multi bank's multi record followed by its upper and lower part's
        patch records. Record r's offset and length are fields 1 + 2r and 2 + 2r. */
    int recordsPerEntry() const noexcept   { return multi ? 3 : 1; }
    int firstPatchRecord() const noexcept  { return multi ? 1 : 0; }

    /** True when the readers take index entry i: its slot is 0..127 and, in
        a multi bank, its multi record is 1 to 256 bytes long. The readers
        skip every other entry. */
    bool takesEntry (int i) const noexcept;

    /** True when every record of entry i lies inside the file. */
    bool holdsEntry (int i) const noexcept;

    /** For every slot 0..127, the last entry for that slot that the readers
        take and the file holds, or -1. The last such entry of a slot wins
        anyway, so the readers read only these: a hostile index of many
        entries pointing at one large record costs one record per slot, not
        one per entry. */
    std::array<int, 128> entriesToRead() const;

    /** True when the extension blocks of those entries' patch records fit in
        the file beside its header and index. The records of a written bank
        never overlap, so a file whose index gives more has patches that share
        their blocks, which would make the reader copy the same bytes into
        many slots (one 60 KB block pointed at by every slot would cost 7.5 MB,
        a backup of such banks a hundred): it is damaged, and reading a bank
        never keeps more extension bytes than the file holds. */
    bool extensionsFit (const std::array<int, 128>& entries) const noexcept;

    /** True when the bank those entries make, written again, is no larger
        than a bank file of the kind. For a file whose records do not overlap
        it is never larger than the file; one whose patches share their bytes
        could be read into a bank that no save or backup can write back. */
    bool bankFits (const std::array<int, 128>& entries) const noexcept;

    /** The extension bytes a record of this length carries: what follows the
        patch beyond the block's header. */
    static juce::int64 extensionBytesIn (juce::int64 recordLength) noexcept;

    /** Record r of entry i (see recordsPerEntry), which holdsEntry accepted.
        Every call counts as one record read (recordsTaken). */
    struct Record
    {
        const uint8_t* bytes;
        int length;
    };

    Record record (int i, int r) const noexcept;

    /** Records taken out of bank images since the program started; lets
        tests and the benchmark see what reading a bank costs. */
    static std::atomic<juce::int64> recordsTaken;

    /** Extension bytes the record reader has allocated since the program
        started (readMordaRecord); the same for memory. */
    static std::atomic<juce::int64> extensionBytesRead;

private:
    juce::MemoryBlock file;                    // the bytes, when read from a stream not in memory
    const uint8_t* data = nullptr;             // the file's bytes: file's own or the memory stream's
    juce::int64 dataSize = 0;
    bool multi = false;
    uint8_t flag = 0;
    int count = 0;
    int entryBytes = 0;
    juce::int64 dataBase = 0;

    bool holds (juce::int64 offset, juce::int64 length) const noexcept;

    JUCE_DECLARE_NON_COPYABLE (MordaBankImage)
};

/** Reads a Mordatrone bank file of either kind into a bank that load has
    emptied: fill (slot, image, entry) is called for the entry to read of
    every slot (MordaBankImage::entriesToRead), and factoryFlag is set from
    the header. 0 when the file was read; -1, with nothing filled, when its
    header or index is refused or its patches would share extension bytes
    (or, with their patch bytes, make a bank larger than a bank file). */
template <class Fill>
int readMordaBankFile (juce::InputStream& in, bool isMulti, uint8_t& factoryFlag, Fill&& fill)
{
    MordaBankImage image;

    if (! image.read (in, isMulti))
        return -1;

    const auto entries = image.entriesToRead();

    if (! image.extensionsFit (entries) || ! image.bankFits (entries))
        return -1;

    for (int slot = 0; slot < (int) entries.size(); ++slot)
        if (entries[(size_t) slot] >= 0)
            fill (slot, image, entries[(size_t) slot]);

    factoryFlag = image.getFlag();
    return 0;
}

/** Writes the 29-byte header with the data base that follows count entries
    of entryBytes; false when the stream failed. */
bool writeMordaHeader (juce::OutputStream& out, const char* tag, uint8_t factoryFlag, int count, int entryBytes);

/** What writeMordaBank gives for a bank that would be larger than the
    readers take (maxSingleBankBytes, maxMultiBankBytes): nothing is written,
    and the caller can say why. Any other failure is -1. */
constexpr int mordaBankTooLarge = -2;

/** Writes a whole Mordatrone bank file: the header, the index (each entry's
    int32 fields in order) and the data area the entries point into; 0 when
    the stream took it all, else -1. The data base is known up front, so the
    file is written once, in order. A file larger than the readers take is
    not written at all: mordaBankTooLarge. */
template <size_t fields>
int writeMordaBankFile (juce::OutputStream& out, const char* tag, uint8_t factoryFlag,
                        const std::vector<std::array<int32_t, fields>>& index,
                        const juce::MemoryOutputStream& dataArea)
{
    using namespace MordaBankFormat;
    const auto limit = fields * sizeof (int32_t) == (size_t) multiEntryBytes ? maxMultiBankBytes : maxSingleBankBytes;

    if (headerBytes + (juce::int64) (index.size() * fields * sizeof (int32_t)) + (juce::int64) dataArea.getDataSize() > limit)
        return mordaBankTooLarge;

    bool ok = writeMordaHeader (out, tag, factoryFlag, (int) index.size(), (int) (fields * sizeof (int32_t)));

    for (const auto& entry : index)
        for (auto field : entry)
            ok = ok && out.writeInt (field);

    ok = ok && out.write (dataArea.getData(), dataArea.getDataSize());
    out.flush();
    return ok ? 0 : -1;
}
