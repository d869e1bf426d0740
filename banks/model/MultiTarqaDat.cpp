/*
 * Keeps a bank of multis in memory: per-slot multi records for both lines, plus two part banks
 * whose slot n holds multi n's upper and lower patch. Every read, write and edit goes to the slot
 * set that the current LinePolicy picks. Whole multis travel as MultiPatchRecord through readMulti
 * and writeMulti, which the get/set, insert, swap and copy calls all use. Name, designer, category
 * and colour edits go through lineRecord, which pairs the slot's used bytes with the line's multi
 * layout. Most edits notify listeners once, after all their writes.
 */
#include "banks/model/MultiTarqaDat.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/LineRecord.h"
#include "banks/model/PatchFields.h"
#include "banks/model/RecordLayout.h"
#include "banks/model/SlotMoves.h"

#include <algorithm>
#include <iterator>

using namespace PatchFields;

MultiTarqaDat::MultiTarqaDat() = default;
MultiTarqaDat::~MultiTarqaDat() = default;

BankInfo MultiTarqaDat::getBankInfo() const
{
    return { BankInfo::multiFile, -1, path };
}

// Returns the current line's record bytes for the slot, or null when the slot is invalid or that
// line's slot is unused; viewing both lines' slots through SlotView lets one pick serve either
// capacity.
uint8_t* MultiTarqaDat::usedRecord (int slot, const LinePolicy& line)
{
    if (! isValidSlot (slot))
        return nullptr;

    const SlotView perLine[2] { viewOf (tarqaMultiSlots[slot]), viewOf (mordaMultiSlots[slot]) };
    const auto& view = line.pick (perLine);
    return view.isUsed() ? view.data : nullptr;
}

LineRecord MultiTarqaDat::lineRecord (int slot)
{
    // The layout is chosen from the same line whose slot is picked, so its offsets match the
    // record's bytes.
    const auto& line = LinePolicy::current();
    return { usedRecord (slot, line), RecordLayout::multi (line.recordSet()) };
}

void MultiTarqaDat::setPatchColour (std::set<int> slots, int colour)
{
    // All slots are written first and listeners are told once afterwards, not once per slot.
    for (auto slot : slots)
        lineRecord (slot).writeColour (colour);

    notifyListeners();
}

int MultiTarqaDat::setPatchName (int slot, juce::String name)            { return editResult (lineRecord (slot).writeName (name)); }
int MultiTarqaDat::setPatchDesigner (int slot, juce::String designer)    { return editResult (lineRecord (slot).writeDesigner (designer)); }
int MultiTarqaDat::setPatchCategory (int slot, std::string category)     { return editResult (lineRecord (slot).writeCategory (category)); }
juce::String MultiTarqaDat::getPatchName (int slot)                       { return lineRecord (slot).readName(); }
std::string MultiTarqaDat::getPatchCategory (int slot)                    { return lineRecord (slot).readCategory(); }
uint16_t MultiTarqaDat::getPatchColour (int slot)                         { return lineRecord (slot).readColour(); }
juce::String MultiTarqaDat::getPatchDesigner (int slot)                   { return lineRecord (slot).readDesigner(); }

int MultiTarqaDat::setTarqaMultiData (int slot, const void* data, int length)
{
    // An oversized length returns 0 without notifying; a null pointer or a length of 0 empties the
    // slot, notifies, and also returns 0 because the slot is no longer used.
    if (! isValidSlot (slot) || ! storeInSlot (tarqaMultiSlots[slot], data, length))
        return 0;

    notifyListeners();
    return tarqaMultiSlots[slot].used != 0 ? tarqaMultiSlots[slot].length : 0;
}

int MultiTarqaDat::setMordaMultiData (int slot, const void* data, int length)
{
    if (! isValidSlot (slot) || ! storeInSlot (mordaMultiSlots[slot], data, length))
        return 0;

    notifyListeners();
    return mordaMultiSlots[slot].used != 0 ? mordaMultiSlots[slot].length : 0;
}

int MultiTarqaDat::getTarqaMultiData (int slot, void* out)
{
    return isValidSlot (slot) ? readFromSlot (tarqaMultiSlots[slot], out) : 0;
}

int MultiTarqaDat::getMordaMultiData (int slot, void* out)
{
    return isValidSlot (slot) ? readFromSlot (mordaMultiSlots[slot], out) : 0;
}

int MultiTarqaDat::getMultiPatch (int slot, MultiPatchRecord* out)
{
    return readMulti (slot, out, LinePolicy::current());
}

int MultiTarqaDat::setMultiPatch (int slot, const MultiPatchRecord* in)
{
    return writeMulti (slot, in, LinePolicy::current());
}

int MultiTarqaDat::readMulti (int slot, MultiPatchRecord* out, const LinePolicy& line)
{
    if (! isValidSlot (slot) || out == nullptr)
        return 0;

    // Each piece is read into the current line's buffer of the record; the other line's buffers
    // keep what they held.
    out->upperLength = upperPart.getLinePatchData (slot, out->upperBytes (line), line);
    out->lowerLength = lowerPart.getLinePatchData (slot, out->lowerBytes (line), line);
    out->multiLength = getLineMultiData (slot, out->multiBytes (line), line);

    // Extensions are exchanged only on lines whose patches carry them; otherwise the record's
    // extension blocks are left as they were.
    if (line.patchesCarryExtensions())
    {
        upperPart.getPatchExtension (slot, &out->upperExtension);
        lowerPart.getPatchExtension (slot, &out->lowerExtension);
    }

    // A total only for a complete multi: for example 2786 + 2786 + 128 gives 5700, while any empty
    // piece gives 0 even though the other pieces were still copied.
    if (out->upperLength > 0 && out->lowerLength > 0 && out->multiLength > 0)
        return out->upperLength + out->lowerLength + out->multiLength;

    return 0;
}

int MultiTarqaDat::writeMulti (int slot, const MultiPatchRecord* in, const LinePolicy& line)
{
    if (! isValidSlot (slot) || in == nullptr)
        return 0;

    constexpr int partCapacities[2] { SlotSize::tarqaPatch, SlotSize::mordaPatch };
    constexpr int multiCapacities[2] { SlotSize::tarqaMulti, SlotSize::mordaMulti };
    const auto partCapacity = line.pick (partCapacities);
    const auto multiCapacity = line.pick (multiCapacities);

    // A record that cannot be stored whole is refused whole, not half written.
    if (in->upperLength > partCapacity || in->lowerLength > partCapacity || in->multiLength > multiCapacity)
        return 0;

    upperPart.setLinePatchData (slot, in->upperBytes (line), in->upperLength, line);
    lowerPart.setLinePatchData (slot, in->lowerBytes (line), in->lowerLength, line);
    setLineMultiData (slot, in->multiBytes (line), in->multiLength, line);

    if (line.patchesCarryExtensions())
    {
        upperPart.setPatchExtension (slot, &in->upperExtension);
        lowerPart.setPatchExtension (slot, &in->lowerExtension);
    }

    if (in->upperLength > 0 && in->lowerLength > 0 && in->multiLength > 0)
        return in->upperLength + in->lowerLength + in->multiLength;

    return 0;
}

void MultiTarqaDat::insertPatches (int target, juce::SparseSet<int> selection)
{
    SlotMoves::InsertPlan plan;

    // A refused or empty selection returns with nothing changed; a refusal has already been
    // reported by planInsertOrReport.
    if (! SlotMoves::planInsertOrReport (target, selection, plan))
        return;

    const auto& line = LinePolicy::current();

    // Every multi moves piece by piece (record, upper, lower; an absent piece
    // leaves its new slot empty), so an incomplete multi is neither lost nor
    // left behind as a stale copy.
    std::vector<MultiPatchRecord> moved (plan.sources.size());

    // All sources are read before any slot is written, because the span's slots are both sources
    // and targets; writing during the reads would copy multis that had already moved.
    for (size_t k = 0; k < moved.size(); ++k)
        readMulti (plan.sources[k], &moved[k], line);

    // sources is already in final order, so the k-th record lands at spanStart + k.
    for (size_t k = 0; k < moved.size(); ++k)
        writeMulti (plan.spanStart + (int) k, &moved[k], line);

    notifyListeners();
}

void MultiTarqaDat::swapPatches (int target, juce::SparseSet<int> selection)
{
    const auto exchanges = SlotMoves::planSwap (target, selection);

    if (exchanges.empty())
        return;

    const auto& line = LinePolicy::current();
    std::vector<MultiPatchRecord> pair (2);

    // Both multis of a pair are read before either slot is written, so they exchange instead of
    // one overwriting the other.
    for (auto [selected, other] : exchanges)
    {
        readMulti (selected, &pair[0], line);
        readMulti (other, &pair[1], line);
        writeMulti (selected, &pair[1], line);
        writeMulti (other, &pair[0], line);
    }
}

bool MultiTarqaDat::isFactory()
{
    return factoryFlag == 1;
}

int MultiTarqaDat::save()
{
    if (path.isEmpty())
        return -1;

    return saveToFile (path) ? 0 : -1;
}

TarqaDat* MultiTarqaDat::getPart (bool lower)
{
    return lower ? &lowerPart : &upperPart;
}

int MultiTarqaDat::renameWithParts (int slot, juce::StringArray names)
{
    // Nothing is renamed unless exactly three names are given and the multi's own name is written
    // first; a failed multi write leaves the parts untouched.
    if (names.size() != 3 || ! lineRecord (slot).writeName (names[0]))
        return -1;

    upperPart.setPatchName (slot, names[1]);
    lowerPart.setPatchName (slot, names[2]);
    notifyListeners();
    return 0;
}

void MultiTarqaDat::clear()
{
    ::clearSlots (tarqaMultiSlots);
    ::clearSlots (mordaMultiSlots);
    upperPart.clearSlots();
    lowerPart.clearSlots();
}

bool MultiTarqaDat::isFull()
{
    // Full means both part banks are full and all 128 slots hold a complete multi.
    return upperPart.isFull() && lowerPart.isFull() && countComplete() == SlotSize::slotsPerBank;
}

int MultiTarqaDat::countComplete()
{
    int count = 0;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        if (isComplete (slot))
            ++count;

    return count;
}

bool MultiTarqaDat::isComplete (int slot)
{
    if (! isValidSlot (slot))
        return false;

    const auto& line = LinePolicy::current();
    // Complete means the multi record and both part patches are used on the current line; the
    // other line's slots are not checked.
    return usedRecord (slot, line) != nullptr && upperPart.usedRecord (slot, line) != nullptr
               && lowerPart.usedRecord (slot, line) != nullptr;
}

void MultiTarqaDat::copyMulti (MultiTarqaDat& bank, int from, int to)
{
    if (! bank.isComplete (from) || ! isValidSlot (to))
        return;

    // The record holds about 16 KB of buffers (2 × 2808 + 2 × 5140 + 128 + 256 bytes), so it goes
    // on the heap.
    auto record = std::make_unique<MultiPatchRecord>();
    // Both the read and the write go through bank, so the copy stays within that bank.
    bank.getMultiPatch (from, record.get());
    bank.setMultiPatch (to, record.get());
}

void MultiTarqaDat::setMultiPatches (std::vector<MultiPatchRecord> records, int first)
{
    // Records go to consecutive slots starting at first, in vector order.
    for (size_t i = 0; i < records.size(); ++i)
        setMultiPatch (first + (int) i, &records[i]);
}

std::vector<MultiPatchRecord> MultiTarqaDat::getMultiPatches (juce::SparseSet<int> selection)
{
    std::vector<MultiPatchRecord> records;

    for (int i = 0; i < selection.size(); ++i)
    {
        const auto slot = selection[i];

        // Incomplete slots are skipped, so the result can be shorter than the selection and record
        // i need not come from the selection's i-th slot.
        if (isComplete (slot))
        {
            records.emplace_back();
            getMultiPatch (slot, &records.back());
        }
    }

    return records;
}
