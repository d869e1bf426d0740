/*
 * A single bank in memory keeps, for each slot, a Tarqatrone record, a Mordatrone record and an
 * extension, and every per-patch call works on the current line's record, chosen through
 * LinePolicy::current(). Name, designer, category and colour go through a LineRecord built from
 * that record's bytes and the line's single-record layout. Copies, inserts and swaps all run
 * through copySlot, which moves the line's patch bytes and, when the line's patches carry
 * extensions, the extension as well. Direct stores of patch data and extensions notify listeners.
 */
#include "banks/model/TarqaDat.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/LineRecord.h"
#include "banks/model/PatchFields.h"
#include "banks/model/RecordLayout.h"
#include "banks/model/SlotMoves.h"

#include <algorithm>
#include <iterator>

using namespace PatchFields;

TarqaDat::TarqaDat() = default;
TarqaDat::~TarqaDat() = default;

BankInfo TarqaDat::getBankInfo() const
{
    return { BankInfo::singleFile, -1, path };
}

SlotView TarqaDat::lineSlot (int slot, const LinePolicy& line)
{
    // Both views are built, and the policy picks one by its record set: index 0 is the Tarqatrone
    // record, index 1 the Mordatrone record.
    const SlotView perLine[2] { viewOf (tarqaSlots[slot]), viewOf (mordaSlots[slot]) };
    return line.pick (perLine);
}

uint8_t* TarqaDat::usedRecord (int slot, const LinePolicy& line)
{
    if (! isValidSlot (slot))
        return nullptr;

    const auto view = lineSlot (slot, line);
    // An unused slot gives null just as an invalid one does, so callers treat the two alike.
    return view.isUsed() ? view.data : nullptr;
}

LineRecord TarqaDat::lineRecord (int slot)
{
    const auto& line = LinePolicy::current();
    // The line is read once, so the record pointer and the layout always belong to the same line
    // even if the flag changes during the call.
    return { usedRecord (slot, line), RecordLayout::single (line.recordSet()) };
}

void TarqaDat::setPatchColour (std::set<int> slots, int colour)
{
    // Each colour is written slot by slot, and listeners are told only once, after all of them.
    for (auto slot : slots)
        lineRecord (slot).writeColour (colour);

    notifyListeners();
}

int TarqaDat::setPatchName (int slot, juce::String name)            { return editResult (lineRecord (slot).writeName (name)); }
int TarqaDat::setPatchDesigner (int slot, juce::String designer)    { return editResult (lineRecord (slot).writeDesigner (designer)); }
int TarqaDat::setPatchCategory (int slot, std::string category)     { return editResult (lineRecord (slot).writeCategory (category)); }
juce::String TarqaDat::getPatchName (int slot)                       { return lineRecord (slot).readName(); }
std::string TarqaDat::getPatchCategory (int slot)                    { return lineRecord (slot).readCategory(); }
uint16_t TarqaDat::getPatchColour (int slot)                         { return lineRecord (slot).readColour(); }
juce::String TarqaDat::getPatchDesigner (int slot)                   { return lineRecord (slot).readDesigner(); }

int TarqaDat::getMordaPatchData (int slot, void* out)
{
    // An invalid slot answers 0 and leaves out untouched.
    return isValidSlot (slot) ? readFromSlot (mordaSlots[slot], out) : 0;
}

int TarqaDat::getTarqaPatchData (int slot, void* out)
{
    return isValidSlot (slot) ? readFromSlot (tarqaSlots[slot], out) : 0;
}

int TarqaDat::setMordaPatchData (int slot, const void* data, int length)
{
    if (! isValidSlot (slot))
        return 0;

    auto& target = mordaSlots[slot];

    if (! storeInSlot (target, data, length))
        return 0;

    // After storeInSlot, used tells whether the slot now holds a patch; a slot left empty gets no
    // terminators.
    if (target.used != 0)
    {
        // The three text fields always end in a zero.
        target.data[mordaName + mordaTextBytes] = 0;
        target.data[mordaDesigner + mordaTextBytes] = 0;
        target.data[mordaCategory + mordaTextBytes] = 0;
    }

    notifyListeners();
    // A store that leaves the slot empty answers 0, just as a refused one does, but it still
    // notifies.
    return target.used != 0 ? target.length : 0;
}

int TarqaDat::setTarqaPatchData (int slot, const void* data, int length)
{
    if (! isValidSlot (slot))
        return 0;

    auto& target = tarqaSlots[slot];

    if (! storeInSlot (target, data, length))
        return 0;

    notifyListeners();
    return target.used != 0 ? target.length : 0;
}

void TarqaDat::copySlotFrom (TarqaDat& source, int from, int to)
{
    copySlot (source, from, to, LinePolicy::current());
}

void TarqaDat::copySlot (TarqaDat& source, int from, int to, const LinePolicy& line)
{
    // Both slot numbers are checked against this bank's range. A copy of a slot onto itself within
    // one bank is skipped.
    if (! isValidSlot (from) || ! isValidSlot (to) || (&source == this && from == to))
        return;

    const auto slot = source.lineSlot (from, line);
    // The length comes from the source's getLinePatchData, called with no buffer.
    setLinePatchData (to, slot.data, source.getLinePatchData (from, nullptr, line), line);

    // Of the two shown policies, only the Mordatrone one reports extensions, so on the Tarqatrone
    // line only the patch bytes move.
    if (line.patchesCarryExtensions())
        setPatchExtension (to, &source.extensions[from]);
}

void TarqaDat::insertPatches (int target, juce::SparseSet<int> selection)
{
    SlotMoves::InsertPlan plan;

    // Returns on an empty or out-of-range selection, and on a refused insert, which
    // planInsertOrReport has already posted.
    if (! SlotMoves::planInsertOrReport (target, selection, plan))
        return;

    const auto& line = LinePolicy::current();
    // For example, selection {5, 6} with target 2 gives spanStart 2 and sources 5, 6, 2, 3, 4.
    const auto spanLength = (int) plan.sources.size();

    // Every slot of the span is read before any is written, so nothing is overwritten early.
    auto moved = std::make_unique<TarqaDat>();

    // Slot k of the scratch bank receives what will end up at spanStart + k.
    for (int k = 0; k < spanLength; ++k)
        moved->copySlot (*this, plan.sources[(size_t) k], k, line);

    for (int k = 0; k < spanLength; ++k)
        copySlot (*moved, k, plan.spanStart + k, line);

    notifyListeners();
}

void TarqaDat::swapPatches (int target, juce::SparseSet<int> selection)
{
    const auto exchanges = SlotMoves::planSwap (target, selection);

    if (exchanges.empty())
        return;

    const auto& line = LinePolicy::current();
    // The scratch bank holds one exchange at a time: slot 0 holds the selected slot's patch and
    // slot 1 holds its partner's.
    auto pair = std::make_unique<TarqaDat>();

    // One after the other: where the ranges overlap, a later exchange sees what an earlier one left.
    for (auto [selected, other] : exchanges)
    {
        pair->copySlot (*this, selected, 0, line);
        pair->copySlot (*this, other, 1, line);
        copySlot (*pair, 1, selected, line);
        copySlot (*pair, 0, other, line);
    }
}

bool TarqaDat::isFactory()
{
    // Only a flag of exactly 1 counts as factory; any other value reads as a user bank.
    return factoryFlag == 1;
}

int TarqaDat::save()
{
    // A bank that was never given a path cannot be saved and answers -1, the same as a failed
    // write.
    if (path.isEmpty())
        return -1;

    return saveToFile (path) ? 0 : -1;
}

uint32_t TarqaDat::getPatchExtension (int slot, PatchExtension* out)
{
    if (! isValidSlot (slot) || out == nullptr)
        return 0;

    // The output's old extra data is freed first, so an absent extension leaves it empty rather
    // than stale.
    out->freeExtra();

    if (! extensions[slot].isPresent())
        return 0;

    out->copyFrom (extensions[slot]);
    return extensions[slot].blockLength;
}

uint32_t TarqaDat::setPatchExtension (int slot, const PatchExtension* in)
{
    if (! isValidSlot (slot))
        return 0;

    auto& extension = extensions[slot];

    // Copying the slot's extension onto itself would free it before the copy, so the current
    // length is returned unchanged.
    if (in == &extension)
        return extension.isPresent() ? extension.blockLength : 0;

    extension.freeExtra();

    // A null or absent extension leaves the slot's extension cleared and answers 0, without
    // notifying.
    if (in == nullptr || ! in->isPresent())
        return 0;

    extension.copyFrom (*in);
    notifyListeners();
    return extension.blockLength;
}

bool TarqaDat::isFull()
{
    // Full means every slot is used on the current line; records of the other line are not
    // counted.
    return countPatches() == SlotSize::slotsPerBank;
}

int TarqaDat::countPatches()
{
    const auto& line = LinePolicy::current();
    int count = 0;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        if (lineSlot (slot, line).isUsed())
            ++count;

    return count;
}

void TarqaDat::clearSlots()
{
    ::clearSlots (tarqaSlots);
    ::clearSlots (mordaSlots);

    // Extensions are shared by both lines, so all of them are reset along with both slot arrays.
    for (auto& extension : extensions)
        extension = PatchExtension();
}
