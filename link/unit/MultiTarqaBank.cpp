/*
 * Stands for one multi bank on the unit in a browser pane. Each slot keeps two entries, one for
 * each line, and each entry has a record area and upper and lower part name areas;
 * LinePolicy::current decides which entry every read and write uses. Edits do not change local
 * data directly: they post requests to the unit with this object as the target. The unit's
 * confirmations come back through setPatchNames, updatePatchName, the set*MultiData and store*
 * methods, and applyCopiedNames, and each of these acts only on its own bank number and then
 * notifies listeners.
 */
#include "link/unit/MultiTarqaBank.h"

#include "link/protocol/SysExCodes.h"
#include "link/protocol/UnitNameFields.h"
#include "link/unit/UnitOperations.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"
#include "banks/model/RecordLayout.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// Field values 1 and 2 select the upper and lower part areas; any other value selects the multi
// record.
template <typename Entry>
uint8_t* fieldBytes (Entry& entry, int which)
{
    switch (which)
    {
        case 1:  return entry.upper;
        case 2:  return entry.lower;
        default: return entry.record;
    }
}
}

BankInfo MultiTarqaBank::getBankInfo() const
{
    return { BankInfo::unitMulti, bankNumber, {} };
}

juce::String MultiTarqaBank::getPatchName (int slot)
{
    return isSlot (slot) ? readName (slot, Field::multi, LinePolicy::current()) : juce::String();
}

juce::String MultiTarqaBank::getPartName (int slot, bool lower)
{
    return isSlot (slot) ? readName (slot, lower ? Field::lower : Field::upper, LinePolicy::current()) : juce::String();
}

std::string MultiTarqaBank::getPatchCategory (int slot)
{
    if (! isSlot (slot))
        return {};

    return categoryOf (mordaEntries[slot].record, tarqaEntries[slot].record, PatchFields::tarqaMultiCategory,
                       g_tarqaMultiCategories);
}

uint16_t MultiTarqaBank::getPatchColour (int slot)
{
    // An out-of-range slot gets colour 1, not a value read from a record.
    if (! isSlot (slot))
        return 1;

    const auto& line = LinePolicy::current();
    return RecordLayout::multi (line.recordSet()).readColour (entryBytes (slot, Field::multi, line));
}

//==============================================================================
void MultiTarqaBank::postRename (int slot, juce::String name)
{
    unitRenameMultiPatch (bankNumber, slot, std::move (name), this);
}

void MultiTarqaBank::insertPatches (int target, juce::SparseSet<int> selection)
{
    unitInsertMultiPatches (bankNumber, target, selection, this);
}

void MultiTarqaBank::swapPatches (int target, juce::SparseSet<int> selection)
{
    unitSwapMultiPatches (bankNumber, target, selection, this);
    // After the swap the lists are requested again, so the names shown for the swapped slots come
    // from the unit.
    unitRequestMultiPatchLists (bankNumber, this);
}

void MultiTarqaBank::coverPatches (int targetIndex, int targetStart, const juce::SparseSet<int>& selection,
                                   int sourceIndex, BankDatBase& unitSource)
{
    unitCoverMultiPatches (targetIndex, targetStart, selection, sourceIndex, this, &unitSource);
}

void MultiTarqaBank::writeMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                                        int start, bool burn)
{
    unitWriteMultiPatches (multiIndex, selection, &source, start, burn, this);
}

void MultiTarqaBank::pasteMultiPatches (int multiIndex, const juce::SparseSet<int>& selection, MultiTarqaDat& source,
                                        int start, int fillCount, bool burn)
{
    unitPasteMultiPatches (multiIndex, selection, &source, start, fillCount, burn, this);
}

void MultiTarqaBank::requestMultiPatchLists (int multiIndex)
{
    unitRequestMultiPatchLists (multiIndex, this);
}

void MultiTarqaBank::renameMultiPatchParts (int multiIndex, int slot, const juce::StringArray& names)
{
    unitRenameMultiPatchParts (multiIndex, slot, names, this);
}

int MultiTarqaBank::setTarqaMultiData (int slot, const void* data, int length)
{
    if (! isSlot (slot) || data == nullptr || length <= 0)
        return 0;

    auto& entry = tarqaEntries[slot];
    // Copies at most one record's worth of bytes; shorter data leaves the rest of the record as it
    // was. The result is 0 on every path, including rejected input.
    std::memmove (entry.record, data, (size_t) std::min (length, SlotSize::tarqaMulti));
    entry.used = 1;
    notifyListeners();
    return 0;
}

int MultiTarqaBank::setMordaMultiData (int slot, const void* data, int length)
{
    if (! isSlot (slot) || data == nullptr || length <= 0)
        return 0;

    auto& entry = mordaEntries[slot];
    std::memmove (entry.record, data, (size_t) std::min (length, SlotSize::mordaMulti));
    // A zero byte is written at mordaCategory + mordaTextBytes, whatever the data held at that
    // offset.
    entry.record[PatchFields::mordaCategory + PatchFields::mordaTextBytes] = 0;
    entry.used = 1;
    notifyListeners();
    return 0;
}

int MultiTarqaBank::requestFromUnit (int multiIndex)
{
    // Both lines' entries are emptied before the new request, so names from the previous bank
    // cannot linger in slots the reply does not fill.
    for (auto& entry : tarqaEntries)
        entry = {};

    for (auto& entry : mordaEntries)
        entry = {};

    // Set before the request goes out, because replies are accepted only when their bank matches
    // bankNumber.
    bankNumber = multiIndex;
    unitRequestMultiPatchLists (multiIndex, this);
    return 0;
}

//==============================================================================
bool MultiTarqaBank::fieldOf (int bank, Field& field) const noexcept
{
    // The multi bank itself maps to the record names, and the two part banks derived from it map
    // to the part names; any other bank returns false and leaves field untouched.
    if (bank == bankNumber)
        field = Field::multi;
    else if (bank == SysExBank::upperPartBank (bankNumber))
        field = Field::upper;
    else if (bank == SysExBank::lowerPartBank (bankNumber))
        field = Field::lower;
    else
        return false;

    return true;
}

void MultiTarqaBank::setPatchNames (int bank, const juce::StringArray& names)
{
    Field field;
    if (! fieldOf (bank, field))
        return;

    const auto& line = LinePolicy::current();
    // Names beyond one bank's slots are ignored, and a shorter list leaves the remaining slots
    // unchanged.
    const auto count = std::min (names.size(), SlotSize::slotsPerBank);

    for (int slot = 0; slot < count; ++slot)
        writeName (slot, field, names[slot], line);

    // The part lists come with the multi list of the same request sequence; one notice is enough.
    if (field == Field::multi)
        notifyListeners();
}

void MultiTarqaBank::updatePatchName (int bank, int slot, const juce::String& name)
{
    Field field;
    if (! fieldOf (bank, field) || ! isSlot (slot))
        return;

    writeName (slot, field, name, LinePolicy::current());
    notifyListeners();
}

void MultiTarqaBank::storeMordaPatchData (int bank, int, const void*, int)
{
    // The stored data is not kept here; the call only refreshes listeners for this bank.
    if (bank == bankNumber)
        notifyListeners();
}

void MultiTarqaBank::storeTarqaPatchData (int bank, int, const void*, int)
{
    if (bank == bankNumber)
        notifyListeners();
}

void MultiTarqaBank::applyCopiedNames (BankDatBase* source, int bank, int target, int, const juce::SparseSet<int>& selection)
{
    if (bank != bankNumber)
        return;

    const auto& line = LinePolicy::current();
    auto* multiSource = dynamic_cast<MultiTarqaBank*> (source);

    // Read before written: the unit copies from the multis as they were.
    struct Names { juce::String multi, upper, lower; };
    std::vector<Names> copied;

    // Without a source every multi name stays empty, so no slot is written, though listeners are
    // still told.
    for (auto slot : slotsOf (selection))
    {
        Names names;
        if (source != nullptr)
            names.multi = source->getPatchName (slot);
        if (multiSource != nullptr)
        {
            names.upper = multiSource->getPartName (slot, false);
            names.lower = multiSource->getPartName (slot, true);
        }
        copied.push_back (names);
    }

    for (size_t i = 0; i < copied.size(); ++i)
    {
        // Targets follow the order of the selection, not the source slot numbers: selection {2, 5}
        // with target 10 writes slots 10 and 11.
        const auto to = target + (int) i;
        // Slots past the end of the bank are skipped, as are entries whose copied multi name is
        // empty.
        if (! isSlot (to) || copied[i].multi.isEmpty())
            continue;

        writeName (to, Field::multi, copied[i].multi, line);

        // The unit copies the part patches along with the record.
        if (multiSource != nullptr)
        {
            writeName (to, Field::upper, copied[i].upper, line);
            writeName (to, Field::lower, copied[i].lower, line);
        }
    }

    notifyListeners();
}

//==============================================================================
juce::String MultiTarqaBank::readNameField (int slot, int field)
{
    // The int is cast to Field without a range check; values other than the part fields read the
    // multi record.
    return readName (slot, (Field) field, LinePolicy::current());
}

void MultiTarqaBank::writeNameField (int slot, int field, const juce::String& name)
{
    writeName (slot, (Field) field, name, LinePolicy::current());
}

// Does not check the slot: callers must pass a valid one.
uint8_t* MultiTarqaBank::entryBytes (int slot, Field field, const LinePolicy& line)
{
    const auto which = (int) field;
    // Both lines' areas are gathered in a fixed order, tarqa first, and line.pick returns the one
    // for the current line.
    uint8_t* const perLine[2] { fieldBytes (tarqaEntries[slot], which), fieldBytes (mordaEntries[slot], which) };
    return line.pick (perLine);
}

juce::String MultiTarqaBank::readName (int slot, Field field, const LinePolicy& line)
{
    // The multi record keeps its name at a different position from the part areas, which use the
    // single patch name position.
    const auto position = field == Field::multi ? UnitNameFields::multiName (line) : UnitNameFields::singleName (line);
    return UnitNameFields::read (entryBytes (slot, field, line), position);
}

void MultiTarqaBank::writeName (int slot, Field field, const juce::String& name, const LinePolicy& line)
{
    const auto position = field == Field::multi ? UnitNameFields::multiName (line) : UnitNameFields::singleName (line);
    UnitNameFields::write (entryBytes (slot, field, line), position, name);
}
