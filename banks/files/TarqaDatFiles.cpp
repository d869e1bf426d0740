// The file forms of a single bank: the Tarqatrone zip archive and the
// Mordatrone bank file, and load / saveToFile that pick one by the line.

#include "banks/model/TarqaDat.h"

#include "banks/files/BankFileForms.h"
#include "banks/files/BankFileSupport.h"
#include "banks/files/MordaBankImage.h"
#include "banks/files/ZipHelpers.h"

namespace
{
    constexpr int tarqaNameOffset = 5;   // patch bytes 5-21: up to 16 characters and a zero
    constexpr int tarqaNameChars = 16;

    // Appends value low byte first: 0x01020304 gives 04 03 02 01, the order readMordaRecord reads
    // back with readUInt32LE.
    void appendUInt32LE (std::vector<uint8_t>& out, uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            out.push_back ((uint8_t) (value >> (8 * i)));
    }
}

//==============================================================================
int TarqaDat::load (juce::String newPath)
{
    // Hands the bank and a way to clear its slots to BankFileForms, which chooses the file form
    // for the line.
    return BankFileForms::load (*this, newPath, [this] { clearSlots(); });
}

bool TarqaDat::saveToFile (juce::String newPath)
{
    return BankFileForms::write (*this, newPath);
}

//==============================================================================
void TarqaDat::addZipEntries (juce::ZipFile::Builder& builder, juce::String prefix)
{
    // list.xml names each written entry with its slot, one patch element per entry.
    juce::XmlElement list ("list");

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        const auto& patch = tarqaSlots[slot];
        // A stored length above the slot's capacity is capped, so the entry never copies past
        // data.
        const auto length = juce::jmin ((int) patch.length, TarqaPatchSlot::capacityBytes);

        // Unused or empty slots give neither an entry nor a list element.
        if (patch.used == 0 || length <= 0)
            continue;

        // The name starts with the slot as two lowercase hex digits, so slot 10 gives "0a"
        // followed by the patch's name text.
        const auto name = juce::String::formatted ("%02x", slot)
                        + entryNameText (patch.data, length, tarqaNameOffset, tarqaNameChars);

        addZipEntry (prefix, name + ".patch", length, builder, patch.data);

        auto* element = list.createNewChildElement ("patch");
        element->setAttribute ("name", name);
        element->setAttribute ("id", slot);
    }

    addZipTextEntry (builder, prefix, "list.xml", list.toString());
}

int TarqaDat::readZipEntries (juce::ZipFile& zip, juce::String prefix, CheckedZip* checked,
                              const std::vector<int>* folderEntries)
{
    // entries holds one entry index per slot, negative where the slot has none.
    const auto entries = lastEntryPerSlot (zip, prefix, "", SlotSize::tarqaFilePatch, folderEntries);

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        // A fresh block per slot, so one slot's bytes never carry into the next.
        juce::MemoryBlock bytes;

        // An empty entry leaves the slot empty rather than used with no bytes.
        if (entries[(size_t) slot] >= 0 && readZipEntryLimited (zip, entries[(size_t) slot], SlotSize::tarqaFilePatch, bytes, checked))
            storeInSlot (tarqaSlots[slot], bytes.getData(), (int) bytes.getSize());
    }

    // Always 0: an entry that fails to read leaves its slot as it was rather than failing the
    // bank.
    return 0;
}

//==============================================================================
std::vector<uint8_t> TarqaDat::getMordaRecord (int slot)
{
    // An invalid or unused slot gives an empty record, which writeMordaBank skips.
    if (! isValidSlot (slot) || mordaSlots[slot].used == 0)
        return {};

    const auto& patch = mordaSlots[slot];
    const auto length = juce::jlimit (0, MordaPatchSlot::capacityBytes, (int) patch.length);

    if (length == 0)
        return {};

    std::vector<uint8_t> record (patch.data, patch.data + length);
    const auto& extension = extensions[slot];

    // Readers split a record at 5120 bytes, so a block after a patch of any
    // other length would come back as patch bytes: it is left out.
    if (extension.isPresent() && length == MordaBankFormat::patchBytes)
    {
        // The block follows the patch in the order readMordaRecord takes it: blockLength at
        // patchBytes, word1 at +4, word2 at +8, then the extra bytes.
        appendUInt32LE (record, extension.blockLength);
        appendUInt32LE (record, extension.word1);
        appendUInt32LE (record, extension.word2);
        record.insert (record.end(), extension.extra.get(), extension.extra.get() + extension.extraLength);
    }

    return record;
}

int TarqaDat::writeMordaBank (juce::OutputStream& out)
{
    using namespace MordaBankFormat;

    juce::MemoryOutputStream dataArea;
    // Each index row is {slot, offset in dataArea, length}; full 5120-byte patches in slots 0 and
    // 3 give {0, 0, 5120} and {3, 5120, 5120}.
    std::vector<std::array<int32_t, 3>> index;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
    {
        // Slots are visited in order, so offsets in the data area grow with the slot number.
        const auto record = getMordaRecord (slot);

        if (record.empty())
            continue;

        index.push_back ({ slot, (int32_t) dataArea.getDataSize(), (int32_t) record.size() });
        dataArea.write (record.data(), record.size());
    }

    return writeMordaBankFile (out, singleTag, factoryFlag, index, dataArea);
}

int TarqaDat::readMordaBank (juce::InputStream& in)
{
    return readMordaBankFile (in, false, factoryFlag, [this] (int slot, const MordaBankImage& image, int entry)
    {
        // Only record 0 of the entry is read, through a stream over the image's bytes rather than
        // a copy.
        const auto patch = image.record (entry, 0);
        juce::MemoryInputStream record (patch.bytes, (size_t) patch.length, false);
        readMordaRecord (record, mordaSlots[slot], extensions[slot]);
    });
}

//==============================================================================
int readMordaRecord (juce::InputStream& record, MordaPatchSlot& slot, PatchExtension& extension)
{
    using namespace MordaBankFormat;

    // Freed first, so a record without a block never keeps an extension from an earlier read.
    extension.freeExtra();

    // No record is longer than the largest bank file; a stream that goes on
    // beyond that keeps its patch bytes but not the block.
    constexpr auto largestRecord = juce::jmax (maxSingleBankBytes, maxMultiBankBytes);
    juce::MemoryBlock bytes;
    const uint8_t* data = nullptr;
    juce::int64 total = 0;
    bool whole = true;

    // A record in memory, as the bank readers hand it over, is taken where it lies.
    if (auto* memory = dynamic_cast<juce::MemoryInputStream*> (&record))
    {
        const auto remaining = memory->getNumBytesRemaining();
        data = static_cast<const uint8_t*> (memory->getData()) + memory->getPosition();
        whole = remaining <= largestRecord;
        total = juce::jmin (remaining, largestRecord);
        // The position moves past the bytes taken, as a read through the stream would have moved
        // it.
        memory->setPosition (memory->getPosition() + total);
    }
    else
    {
        // Other streams are copied, up to largestRecord; whole is false when more remained.
        whole = readStreamLimited (record, bytes, largestRecord, record.getNumBytesRemaining());
        data = static_cast<const uint8_t*> (bytes.getData());
        total = (juce::int64) bytes.getSize();
    }

    // An empty record marks the slot unused and leaves its length and data untouched.
    if (total == 0)
    {
        slot.used = 0;
        return 0;
    }

    // At most patchBytes go into the slot; a shorter record fills only its own length.
    const auto patchLength = (int) juce::jmin (total, (juce::int64) patchBytes);
    std::memcpy (slot.data, data, (size_t) patchLength);
    slot.length = patchLength;
    slot.used = 1;

    // Negative when the record is shorter than a patch; the check below rejects that through
    // remainder <= extensionHeaderBytes.
    const auto remainder = total - patchBytes;

    // The block is taken only from a whole stream, longer than its header, whose first word equals
    // the bytes after the patch: 5120 + 40 bytes with a first word of 40 keeps a block; a first
    // word of 39 keeps only the patch.
    if (! whole || remainder <= extensionHeaderBytes || readUInt32LE (data + patchBytes) != (uint32_t) remainder)
        return 0;

    extension.blockLength = (uint32_t) remainder;
    extension.word1 = readUInt32LE (data + patchBytes + 4);
    extension.word2 = readUInt32LE (data + patchBytes + 8);
    extension.extraLength = (uint32_t) (remainder - extensionHeaderBytes);
    extension.extra.reset (new uint8_t[extension.extraLength]);   // filled at once: not zeroed first
    std::memcpy (extension.extra.get(), data + patchBytes + extensionHeaderBytes, extension.extraLength);
    // A running total across every record read, not reset here.
    MordaBankImage::extensionBytesRead += extension.extraLength;
    return 0;
}
