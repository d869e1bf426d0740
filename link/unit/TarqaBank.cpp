/*
 * Mirrors one single bank of the connected instrument in two slot arrays, one for each instrument
 * line. The line in use picks which array carries the name and colour record. Edit calls are
 * forwarded to the free unit functions, with this bank as the object to update. The confirmation
 * handlers change slots only when the bank number matches, then notify the listeners once.
 * requestFromUnit clears both arrays before it asks, so names from an earlier bank don't linger.
 */
#include "link/unit/TarqaBank.h"

#include "link/protocol/UnitNameFields.h"
#include "link/unit/UnitOperations.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"
#include "banks/model/RecordLayout.h"

#include <algorithm>
#include <cstring>

namespace
{
// Null data or a length of 0 or less marks the slot unused and returns 0. Otherwise the bytes are
// copied, capped at capacity: 400 bytes into a 300-byte slot keeps 300 and returns 300. memmove
// allows data to overlap the slot.
template <int capacity>
int storeCapped (PatchSlot<capacity>& slot, const void* data, int length)
{
    if (data == nullptr || length <= 0)
    {
        slot.used = 0;
        return 0;
    }

    length = std::min (length, capacity);
    std::memmove (slot.data, data, (size_t) length);
    slot.length = length;
    slot.used = 1;
    return length;
}
}

BankInfo TarqaBank::getBankInfo() const
{
    return { BankInfo::unitSingle, bankNumber, {} };
}

juce::String TarqaBank::getPatchName (int slot)
{
    // An invalid slot gives an empty name, not an out-of-range read.
    if (! isSlot (slot))
        return {};

    const auto& line = LinePolicy::current();
    return UnitNameFields::read (nameRecord (slot, line), UnitNameFields::singleName (line));
}

std::string TarqaBank::getPatchCategory (int slot)
{
    if (! isSlot (slot))
        return {};

    // Mordatrone records give their category text; Tarqatrone records give an index into
    // g_tarqaSingleCategories.
    return categoryOf (mordaSlots[slot].data, tarqaSlots[slot].data, PatchFields::tarqaCategory, g_tarqaSingleCategories);
}

uint16_t TarqaBank::getPatchColour (int slot)
{
    // Outside 0..127 the colour is 1 rather than a read from a nonexistent slot.
    if (! isSlot (slot))
        return 1;

    const auto& line = LinePolicy::current();
    return RecordLayout::single (line.recordSet()).readColour (nameRecord (slot, line));
}

int TarqaBank::getMordaPatchData (int slot, void* out)
{
    // An invalid slot copies nothing and reports 0 bytes.
    return isSlot (slot) ? readFromSlot (mordaSlots[slot], out) : 0;
}

int TarqaBank::getTarqaPatchData (int slot, void* out)
{
    return isSlot (slot) ? readFromSlot (tarqaSlots[slot], out) : 0;
}

int TarqaBank::setMordaPatchData (int slot, const void* data, int length)
{
    if (! isSlot (slot))
        return 0;

    const auto stored = storeCapped (mordaSlots[slot], data, length);

    // A zero is written just past the category text, so a text that filled its field still ends
    // before the next field.
    if (stored > 0)
        mordaSlots[slot].data[PatchFields::mordaCategory + PatchFields::mordaTextBytes] = 0;

    return stored;
}

int TarqaBank::setTarqaPatchData (int slot, const void* data, int length)
{
    return isSlot (slot) ? storeCapped (tarqaSlots[slot], data, length) : 0;
}

//==============================================================================
void TarqaBank::postRename (int slot, juce::String name)
{
    // Only posts the request; the name changes here when the unit confirms it through
    // updatePatchName.
    unitRenamePatch (bankNumber, slot, std::move (name), this);
}

void TarqaBank::insertPatches (int target, juce::SparseSet<int> selection)
{
    unitInsertPatches (bankNumber, target, selection, this);
}

void TarqaBank::swapPatches (int target, juce::SparseSet<int> selection)
{
    unitSwapPatches (bankNumber, target, selection, this);
}

void TarqaBank::coverPatches (int targetBank, int targetStart, const juce::SparseSet<int>& selection,
                              int sourceBank, BankDatBase& unitSource)
{
    unitCoverPatches (targetBank, targetStart, selection, sourceBank, this, &unitSource);
}

void TarqaBank::writePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source, int start, bool burn)
{
    unitWritePatches (bank, selection, &source, start, burn, this);
}

void TarqaBank::pastePatches (int bank, const juce::SparseSet<int>& selection, BankDatBase& source,
                              int start, int fillCount, bool burn)
{
    unitPastePatches (bank, selection, &source, start, fillCount, burn, this);
}

int TarqaBank::requestFromUnit (int bank)
{
    // Assigning {} resets data, length and used flag; the extensions array is not touched.
    for (auto& slot : tarqaSlots)
        slot = {};

    for (auto& slot : mordaSlots)
        slot = {};

    // Set before the request goes out, so the replies pass the bank check in the handlers below.
    bankNumber = bank;

    unitRequestPatchList (bank, this);
    return 0;
}

//==============================================================================
void TarqaBank::setPatchNames (int bank, const juce::StringArray& names)
{
    // A late reply for a bank shown earlier is dropped.
    if (bank != bankNumber)
        return;

    // Names beyond the slot count are ignored; fewer names leave the remaining slots as they were.
    const auto count = std::min (names.size(), SlotSize::slotsPerBank);

    for (int slot = 0; slot < count; ++slot)
        writeName (slot, names[slot]);

    notifyListeners();
}

void TarqaBank::updatePatchName (int bank, int slot, const juce::String& name)
{
    if (bank != bankNumber || ! isSlot (slot))
        return;

    writeName (slot, name);
    notifyListeners();
}

void TarqaBank::storeMordaPatchData (int bank, int slot, const void* data, int length)
{
    storeReceived (bank, slot, data, length, true);
}

void TarqaBank::storeTarqaPatchData (int bank, int slot, const void* data, int length)
{
    storeReceived (bank, slot, data, length, false);
}

void TarqaBank::storeReceived (int bank, int slot, const void* data, int length, bool morda)
{
    if (bank != bankNumber || ! isSlot (slot))
        return;

    // Null or empty data changes no bytes, but the listeners are still told.
    if (data != nullptr && length > 0)
    {
        // The write area of a request is larger than a slot; only what fits is mirrored.
        auto* target = morda ? mordaSlots[slot].data : tarqaSlots[slot].data;
        const auto capacity = morda ? MordaPatchSlot::capacityBytes : TarqaPatchSlot::capacityBytes;
        std::memmove (target, data, (size_t) std::min (length, capacity));
    }

    notifyListeners();
}

void TarqaBank::applyCopiedNames (BankDatBase* source, int bank, int target, int, const juce::SparseSet<int>& selection)
{
    if (bank != bankNumber)
        return;

    // All names are read first: a copy inside this bank may overlap itself, and
    // the unit copies from the slots as they were.
    juce::StringArray names;
    // Every name is read before any is written, so overlapping source and target slots copy the
    // old names.
    for (auto slot : slotsOf (selection))
        names.add (source != nullptr ? source->getPatchName (slot) : juce::String());

    for (int i = 0; i < names.size(); ++i)
        if (names[i].isNotEmpty() && isSlot (target + i))
            writeName (target + i, names[i]);

    notifyListeners();
}

//==============================================================================
uint8_t* TarqaBank::nameRecord (int slot, const LinePolicy& line)
{
    // Index 0 is the Tarqatrone record and index 1 the Mordatrone record; the line picks one of
    // the two.
    uint8_t* const perLine[2] { tarqaSlots[slot].data, mordaSlots[slot].data };
    return line.pick (perLine);
}

void TarqaBank::writeName (int slot, const juce::String& name)
{
    const auto& line = LinePolicy::current();
    // The field layout depends on the line, so it is looked up together with the record.
    UnitNameFields::write (nameRecord (slot, line), UnitNameFields::singleName (line), name);
}
