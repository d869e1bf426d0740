#include "banks/model/TarqaDat.h"
#include "banks/model/ConstantTables.h"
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
    const SlotView perLine[2] { viewOf (tarqaSlots[slot]), viewOf (mordaSlots[slot]) };
    return line.pick (perLine);
}

uint8_t* TarqaDat::usedRecord (int slot, const LinePolicy& line)
{
    if (! isValidSlot (slot))
        return nullptr;

    const auto view = lineSlot (slot, line);
    return view.isUsed() ? view.data : nullptr;
}

void TarqaDat::setPatchColour (std::set<int> slots, int colour)
{
    const auto& line = LinePolicy::current();
    const auto& layout = RecordLayout::single (line.recordSet());

    for (auto slot : slots)
        if (auto* record = usedRecord (slot, line))
            layout.writeColour (record, colour);

    notifyListeners();
}

int TarqaDat::setPatchName (int slot, juce::String name)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);

    if (record == nullptr)
        return -1;

    RecordLayout::single (line.recordSet()).writeName (record, name);
    notifyListeners();
    return 0;
}

int TarqaDat::setPatchDesigner (int slot, juce::String designer)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);

    // Only a line whose patches carry a designer has one to set.
    if (record == nullptr || ! RecordLayout::single (line.recordSet()).writeDesigner (record, designer))
        return -1;

    notifyListeners();
    return 0;
}

int TarqaDat::setPatchCategory (int slot, std::string category)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);

    if (record == nullptr)
        return -1;

    RecordLayout::single (line.recordSet()).writeCategory (record, category);
    notifyListeners();
    return 0;
}

juce::String TarqaDat::getPatchName (int slot)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);
    return record != nullptr ? RecordLayout::single (line.recordSet()).readName (record) : juce::String();
}

std::string TarqaDat::getPatchCategory (int slot)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);
    return record != nullptr ? RecordLayout::single (line.recordSet()).readCategory (record) : std::string();
}

uint16_t TarqaDat::getPatchColour (int slot)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);
    return record != nullptr ? RecordLayout::single (line.recordSet()).readColour (record) : (uint16_t) 0;
}

juce::String TarqaDat::getPatchDesigner (int slot)
{
    const auto& line = LinePolicy::current();
    auto* record = usedRecord (slot, line);
    return record != nullptr ? RecordLayout::single (line.recordSet()).readDesigner (record) : juce::String();
}

int TarqaDat::getMordaPatchData (int slot, void* out)
{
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

    if (target.used != 0)
    {
        // The three text fields always end in a zero.
        target.data[mordaName + mordaTextBytes] = 0;
        target.data[mordaDesigner + mordaTextBytes] = 0;
        target.data[mordaCategory + mordaTextBytes] = 0;
    }

    notifyListeners();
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
    if (! isValidSlot (from) || ! isValidSlot (to) || (&source == this && from == to))
        return;

    const auto slot = source.lineSlot (from, line);
    setLinePatchData (to, slot.data, source.getLinePatchData (from, nullptr, line), line);

    if (line.patchesCarryExtensions())
        setPatchExtension (to, &source.extensions[from]);
}

void TarqaDat::insertPatches (int target, juce::SparseSet<int> selection)
{
    SlotMoves::InsertPlan plan;

    if (! SlotMoves::planInsertOrReport (target, selection, plan))
        return;

    const auto& line = LinePolicy::current();
    const auto spanLength = (int) plan.sources.size();

    // Every slot of the span is read before any is written, so nothing is overwritten early.
    auto moved = std::make_unique<TarqaDat>();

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
    return factoryFlag == 1;
}

int TarqaDat::save()
{
    if (path.isEmpty())
        return -1;

    return saveToFile (path) ? 0 : -1;
}

uint32_t TarqaDat::getPatchExtension (int slot, PatchExtension* out)
{
    if (! isValidSlot (slot) || out == nullptr)
        return 0;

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

    if (in == &extension)
        return extension.isPresent() ? extension.blockLength : 0;

    extension.freeExtra();

    if (in == nullptr || ! in->isPresent())
        return 0;

    extension.copyFrom (*in);
    notifyListeners();
    return extension.blockLength;
}

bool TarqaDat::isFull()
{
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

    for (auto& extension : extensions)
        extension = PatchExtension();
}
