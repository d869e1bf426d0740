// The file forms of a multi bank: the Tarqatrone zip archive (U_, L_ and M_
// entries per multi) and the Mordatrone multi bank file.

#include "banks/model/MultiTarqaDat.h"

#include "banks/files/BankFileForms.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/ZipHelpers.h"

namespace
{
    // Where the name text starts in each record kind, and its width, for entryNameText.
    constexpr int tarqaPatchNameOffset = 5;
    constexpr int tarqaMultiNameOffset = 2;   // record bytes 2-18; byte 19 is the category
    constexpr int tarqaNameChars = 16;

    // For example, slot 10 of the upper part gives "U_0a", then the name text, then ".patch". An
    // unused or empty slot adds nothing.
    void addPartEntry (juce::ZipFile::Builder& builder, const juce::String& prefix,
                       const char* kind, int slot, const TarqaPatchSlot& patch)
    {
        // The length is clamped to the slot's capacity, so a stored length larger than the buffer
        // is never read past.
        const auto length = juce::jmin ((int) patch.length, TarqaPatchSlot::capacityBytes);

        if (patch.used == 0 || length <= 0)
            return;

        addZipEntry (prefix, kind + juce::String::formatted ("%02x", slot)
                               + entryNameText (patch.data, length, tarqaPatchNameOffset, tarqaNameChars) + ".patch",
                     length, builder, patch.data);
    }
}

//==============================================================================
int MultiTarqaDat::load (juce::String newPath)
{
    // The lambda empties the bank, since readMordaBankFile expects one that load has emptied.
    return BankFileForms::load (*this, newPath, [this] { clear(); });
}

bool MultiTarqaDat::saveToFile (juce::String newPath)
{
    return BankFileForms::write (*this, newPath);
}

//==============================================================================
void MultiTarqaDat::addZipEntries (juce::ZipFile::Builder& builder, juce::String prefix)
{
    // For each slot the entries are added in order: upper, lower, then the multi.
    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        addPartEntry (builder, prefix, "U_", slot, upperPart.tarqaSlots[slot]);
        addPartEntry (builder, prefix, "L_", slot, lowerPart.tarqaSlots[slot]);

        const auto& multi = tarqaMultiSlots[slot];
        const auto length = juce::jmin ((int) multi.length, TarqaMultiSlot::capacityBytes);

        if (multi.used != 0 && length > 0)
            addZipEntry (prefix, "M_" + juce::String::formatted ("%02x", slot)
                                   + entryNameText (multi.data, length, tarqaMultiNameOffset, tarqaNameChars) + ".patch",
                         length, builder, multi.data);
    }
}

int MultiTarqaDat::readZipEntries (juce::ZipFile& zip, juce::String prefix, CheckedZip* checked,
                                   const std::vector<int>* folderEntries)
{
    // Each array is indexed by slot; a negative value means there is no entry to read for that
    // slot.
    const auto uppers = lastEntryPerSlot (zip, prefix, "U_", SlotSize::tarqaFilePatch, folderEntries);
    const auto lowers = lastEntryPerSlot (zip, prefix, "L_", SlotSize::tarqaFilePatch, folderEntries);
    const auto records = lastEntryPerSlot (zip, prefix, "M_", SlotSize::tarqaMulti, folderEntries);

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        // One buffer is reused for all three reads of a slot; readZipEntryLimited refills it each
        // time.
        juce::MemoryBlock bytes;

        for (auto* part : { &upperPart, &lowerPart })
        {
            const auto entry = (part == &upperPart ? uppers : lowers)[(size_t) slot];

            // A failed or oversized read leaves that part's slot as it was.
            if (entry >= 0 && readZipEntryLimited (zip, entry, SlotSize::tarqaFilePatch, bytes, checked))
                part->setTarqaPatchData (slot, bytes.getData(), (int) bytes.getSize());
        }

        // An empty entry leaves the multi empty rather than used with no bytes.
        if (records[(size_t) slot] >= 0 && readZipEntryLimited (zip, records[(size_t) slot], SlotSize::tarqaMulti, bytes, checked))
            storeInSlot (tarqaMultiSlots[slot], bytes.getData(), (int) bytes.getSize());
    }

    // Always 0: a slot whose entry cannot be read is skipped, and the rest of the bank is still
    // read.
    return 0;
}

//==============================================================================
int MultiTarqaDat::writeMordaBank (juce::OutputStream& out)
{
    using namespace MordaBankFormat;

    // Holds the multi, upper and lower records of each stored slot in turn. Index offsets count
    // from its start, which lands at the data base writeMordaHeader computes, because the area
    // follows the index directly.
    juce::MemoryOutputStream dataArea;
    // The 7 int32 fields make 28 bytes, which is how writeMordaBankFile chooses the multi size
    // limit.
    std::vector<std::array<int32_t, 7>> index;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        const auto& multi = mordaMultiSlots[slot];
        const auto multiLength = juce::jmin ((int) multi.length, MordaMultiSlot::capacityBytes);

        if (multi.used == 0 || multiLength <= 0)
            continue;

        // An empty record means the part has nothing for this slot.
        const auto upper = upperPart.getMordaRecord (slot);
        const auto lower = lowerPart.getMordaRecord (slot);

        // Only complete multis are stored.
        if (upper.empty() || lower.empty())
            continue;

        // If earlier slots took 10000 bytes and this multi is 256 bytes with an upper of 5120, the
        // offsets are 10000, 10256 and 15376.
        const auto start = (juce::int64) dataArea.getDataSize();

        // The field order must match the write order below, or the offsets point at the wrong
        // records.
        index.push_back ({ slot,
                           (int32_t) start, multiLength,
                           (int32_t) (start + multiLength), (int32_t) upper.size(),
                           (int32_t) (start + multiLength + (juce::int64) upper.size()), (int32_t) lower.size() });

        dataArea.write (multi.data, (size_t) multiLength);
        dataArea.write (upper.data(), upper.size());
        dataArea.write (lower.data(), lower.size());
    }

    // Gives mordaBankTooLarge, with nothing written, when the bank exceeds maxMultiBankBytes.
    return writeMordaBankFile (out, multiTag, factoryFlag, index, dataArea);
}

int MultiTarqaDat::readMordaBank (juce::InputStream& in)
{
    // Called only for the one entry chosen for each slot, and only after extensionsFit and
    // bankFits have passed.
    return readMordaBankFile (in, true, factoryFlag, [this] (int slot, const MordaBankImage& image, int entry)
    {
        // Record 0 is the multi record; takesEntry has already held its length to 1 to 256 bytes.
        const auto multi = image.record (entry, 0);
        storeInSlot (mordaMultiSlots[slot], multi.bytes, multi.length);

        // Records 1 and 2 are the upper and lower parts, in the order writeMordaBank writes them.
        TarqaDat* const parts[] { &upperPart, &lowerPart };

        for (int r = 1; r <= 2; ++r)
        {
            const auto patch = image.record (entry, r);
            // With false, the stream reads the image's bytes in place instead of copying them.
            juce::MemoryInputStream record (patch.bytes, (size_t) patch.length, false);
            readMordaRecord (record, parts[r - 1]->mordaSlots[slot], parts[r - 1]->extensions[slot]);
        }
    });
}
