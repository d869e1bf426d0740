#pragma once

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
}

/** A Mordatrone bank file read whole into memory, with its header and index
    checked before any slot is filled: the tag, version and flag are valid and
    count index entries fit in the bytes after the header. Records are then
    taken only where holds() says they lie inside the file. */
class MordaBankImage
{
public:
    MordaBankImage() = default;

    /** Reads the stream (at most the largest bank file) and checks header and
        index; false refuses the file. A stream over memory is not copied: the
        image refers to its bytes, which must outlive the image. */
    bool read (juce::InputStream& in, const char* tag, int entryBytes);

    uint8_t getFlag() const noexcept  { return flag; }
    int getCount() const noexcept     { return count; }

    /** Field f (0-based int32) of index entry i. */
    int32_t indexField (int i, int f) const noexcept;

    /** True when the record [data base + offset, + length) lies inside the file. */
    bool holds (juce::int64 offset, juce::int64 length) const noexcept;

    /** The first byte of a record that holds() accepted. Every call counts
        as one record read (recordsTaken). */
    const uint8_t* recordAt (juce::int64 offset) const noexcept;

    /** For every slot 0..127, the index of the last entry for that slot that
        isValid (entry index) accepts, or -1. The last valid entry of a slot
        wins anyway, so the readers take only these: a hostile index of many
        entries pointing at one large record costs one record per slot, not
        one per entry. */
    template <class IsValid>
    std::array<int, 128> lastEntryPerSlot (IsValid isValid) const
    {
        std::array<int, 128> chosen;
        chosen.fill (-1);

        for (int i = 0; i < count; ++i)
        {
            const auto slot = indexField (i, 0);

            if (slot >= 0 && slot < 128 && isValid (i))
                chosen[(size_t) slot] = i;
        }

        return chosen;
    }

    /** The extension bytes a record of this length gives its slot: what
        follows the patch beyond the block's header, when that is a block the
        reader keeps (longer than the header, at most the largest block). */
    static juce::int64 extensionBytesIn (juce::int64 recordLength) noexcept;

    /** True when extension blocks of totalBytes in all fit in the file beside
        its header and index. The records of a written bank never overlap, so
        a file whose index gives more than that makes the reader copy the same
        bytes into many slots (one 1 MB block pointed at by every slot would
        cost 128 MB, a backup of such banks gigabytes): it is refused, and
        reading a bank never keeps more extension bytes than the file holds. */
    bool canHoldExtensions (juce::int64 totalBytes) const noexcept;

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
    uint8_t flag = 0;
    int count = 0;
    int entryBytes = 0;
    juce::int64 dataBase = 0;

    const uint8_t* bytes() const noexcept  { return data; }
    juce::int64 size() const noexcept      { return dataSize; }

    JUCE_DECLARE_NON_COPYABLE (MordaBankImage)
};

/** Writes the 29-byte header with the data base that follows count entries
    of entryBytes; false when the stream failed. */
bool writeMordaHeader (juce::OutputStream& out, const char* tag, uint8_t factoryFlag, int count, int entryBytes);

/** Writes a whole Mordatrone bank file: the header, the index (each entry's
    int32 fields in order) and the data area the entries point into; 0 when
    the stream took it all, else -1. The data base is known up front, so the
    file is written once, in order. */
template <size_t fields>
int writeMordaBankFile (juce::OutputStream& out, const char* tag, uint8_t factoryFlag,
                        const std::vector<std::array<int32_t, fields>>& index,
                        const juce::MemoryOutputStream& dataArea)
{
    bool ok = writeMordaHeader (out, tag, factoryFlag, (int) index.size(), (int) (fields * sizeof (int32_t)));

    for (const auto& entry : index)
        for (auto field : entry)
            ok = ok && out.writeInt (field);

    ok = ok && out.write (dataArea.getData(), dataArea.getDataSize());
    out.flush();
    return ok ? 0 : -1;
}
