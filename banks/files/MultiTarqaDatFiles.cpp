// The file forms of a multi bank: the Tarqatrone zip archive (U_, L_ and M_
// entries per multi) and the Mordatrone multi bank file.

#include "banks/model/MultiTarqaDat.h"

#include "banks/files/BankFileForms.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/ZipHelpers.h"

namespace
{
    constexpr int tarqaPatchNameOffset = 5;
    constexpr int tarqaMultiNameOffset = 2;   // record bytes 2-18; byte 19 is the category
    constexpr int tarqaNameChars = 16;

    void addPartEntry (juce::ZipFile::Builder& builder, const juce::String& prefix,
                       const char* kind, int slot, const TarqaPatchSlot& patch)
    {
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
    clear();
    path = newPath;
    return BankFileForms::read (*this, newPath);
}

bool MultiTarqaDat::saveToFile (juce::String newPath)
{
    return BankFileForms::write (*this, newPath);
}

//==============================================================================
void MultiTarqaDat::addZipEntries (juce::ZipFile::Builder& builder, juce::String prefix)
{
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

int MultiTarqaDat::readZipEntries (juce::ZipFile& zip, juce::String prefix,
                                  const std::vector<juce::MemoryBlock>* checked)
{
    for (int i = 0; i < zip.getNumEntries(); ++i)
    {
        const auto* entry = zip.getEntry (i);

        if (entry == nullptr)
            continue;

        // The name only picks the kind and slot; it is never used as a path.
        const auto upper = slotFromEntryName (entry->filename, prefix, "U_");
        const auto lower = slotFromEntryName (entry->filename, prefix, "L_");
        const auto record = slotFromEntryName (entry->filename, prefix, "M_");
        juce::MemoryBlock bytes;

        if (upper >= 0 || lower >= 0)
        {
            if (readZipEntryLimited (zip, i, SlotSize::tarqaFilePatch, bytes, checked))
                getPart (lower >= 0)->setTarqaPatchData (upper >= 0 ? upper : lower, bytes.getData(), (int) bytes.getSize());
        }
        else if (record >= 0)
        {
            // An empty entry leaves the multi empty rather than used with no bytes.
            if (readZipEntryLimited (zip, i, SlotSize::tarqaMulti, bytes, checked))
                storeInSlot (tarqaMultiSlots[record], bytes.getData(), (int) bytes.getSize());
        }
    }

    return 0;
}

//==============================================================================
int MultiTarqaDat::writeMordaBank (juce::OutputStream& out)
{
    using namespace MordaBankFormat;

    juce::MemoryOutputStream dataArea;
    std::vector<std::array<int32_t, 7>> index;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        const auto& multi = mordaMultiSlots[slot];
        const auto multiLength = juce::jmin ((int) multi.length, MordaMultiSlot::capacityBytes);

        if (multi.used == 0 || multiLength <= 0)
            continue;

        const auto upper = upperPart.getMordaRecord (slot);
        const auto lower = lowerPart.getMordaRecord (slot);

        // Only complete multis are stored.
        if (upper.empty() || lower.empty())
            continue;

        const auto start = (juce::int64) dataArea.getDataSize();

        if (start + multiLength + (juce::int64) upper.size() + (juce::int64) lower.size() > std::numeric_limits<int32_t>::max())
            return -1;

        index.push_back ({ slot,
                           (int32_t) start, multiLength,
                           (int32_t) (start + multiLength), (int32_t) upper.size(),
                           (int32_t) (start + multiLength + (juce::int64) upper.size()), (int32_t) lower.size() });

        dataArea.write (multi.data, (size_t) multiLength);
        dataArea.write (upper.data(), upper.size());
        dataArea.write (lower.data(), lower.size());
    }

    return writeMordaBankFile (out, multiTag, factoryFlag, index, dataArea);
}

int MultiTarqaDat::readMordaBank (juce::InputStream& in)
{
    using namespace MordaBankFormat;

    MordaBankImage image;

    if (! image.read (in, multiTag, multiEntryBytes))
        return -1;

    // An entry with any piece outside the file is skipped whole, like one
    // with a bad slot or multi length.
    const auto chosen = image.lastEntryPerSlot ([&image] (int i)
    {
        const auto multiLength = image.indexField (i, 2);

        return multiLength > 0 && multiLength <= MordaMultiSlot::capacityBytes
            && image.holds (image.indexField (i, 1), multiLength)
            && image.holds (image.indexField (i, 3), image.indexField (i, 4))
            && image.holds (image.indexField (i, 5), image.indexField (i, 6));
    });

    juce::int64 extensionBytes = 0;

    for (auto i : chosen)
        if (i >= 0)
            extensionBytes += MordaBankImage::extensionBytesIn (image.indexField (i, 4))
                            + MordaBankImage::extensionBytesIn (image.indexField (i, 6));

    if (! image.canHoldExtensions (extensionBytes))
        return -1;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        const auto i = chosen[(size_t) slot];

        if (i < 0)
            continue;

        const auto multiOffset = image.indexField (i, 1);
        const auto multiLength = image.indexField (i, 2);
        const auto upperOffset = image.indexField (i, 3);
        const auto upperLength = image.indexField (i, 4);
        const auto lowerOffset = image.indexField (i, 5);
        const auto lowerLength = image.indexField (i, 6);

        auto& multi = mordaMultiSlots[slot];
        std::memcpy (multi.data, image.recordAt (multiOffset), (size_t) multiLength);
        multi.length = multiLength;
        multi.used = 1;

        juce::MemoryInputStream upper (image.recordAt (upperOffset), (size_t) upperLength, false);
        readMordaRecord (upper, upperPart.mordaSlots[slot], upperPart.extensions[slot]);

        juce::MemoryInputStream lower (image.recordAt (lowerOffset), (size_t) lowerLength, false);
        readMordaRecord (lower, lowerPart.mordaSlots[slot], lowerPart.extensions[slot]);
    }

    factoryFlag = image.getFlag();
    return 0;
}
