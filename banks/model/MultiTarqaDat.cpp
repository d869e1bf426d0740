#include "banks/model/MultiTarqaDat.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"
#include "banks/state/SharedState.h"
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

uint8_t* MultiTarqaDat::usedRecord (int slot, bool morda)
{
    if (! isValidSlot (slot))
        return nullptr;

    if (morda)
        return mordaMultiSlots[slot].used != 0 ? mordaMultiSlots[slot].data : nullptr;

    return tarqaMultiSlots[slot].used != 0 ? tarqaMultiSlots[slot].data : nullptr;
}

void MultiTarqaDat::setPatchColour (std::set<int> slots, int colour)
{
    const bool morda = g_isMordaLine;

    for (auto slot : slots)
        if (auto* record = usedRecord (slot, morda))
            record[morda ? mordaColour : tarqaMultiColour] = (uint8_t) colour;

    notifyListeners();
}

bool MultiTarqaDat::writeMultiName (int slot, const juce::String& name, bool morda)
{
    auto* record = usedRecord (slot, morda);

    if (record == nullptr)
        return false;

    // Bounded so a long name never reaches the category byte (19) or the next field.
    if (morda)
        writeText (record + mordaName, name, mordaTextBytes);
    else
        writeText (record + tarqaMultiName, name, tarqaNameChars);

    return true;
}

int MultiTarqaDat::setPatchName (int slot, juce::String name)
{
    if (! writeMultiName (slot, name, g_isMordaLine))
        return -1;

    notifyListeners();
    return 0;
}

int MultiTarqaDat::setPatchDesigner (int slot, juce::String designer)
{
    if (! g_isMordaLine)
        return -1;

    auto* record = usedRecord (slot, true);

    if (record == nullptr)
        return -1;

    writeText (record + mordaDesigner, designer, mordaTextBytes);
    notifyListeners();
    return 0;
}

int MultiTarqaDat::setPatchCategory (int slot, std::string category)
{
    const bool morda = g_isMordaLine;
    auto* record = usedRecord (slot, morda);

    if (record == nullptr)
        return -1;

    if (morda)
    {
        // At most 19 bytes, so the colour at byte 65 stays.
        writeText (record + mordaCategory, juce::String (category), mordaTextBytes);
    }
    else
    {
        const auto index = g_tarqaMultiCategories.indexOf (juce::String (category), false);

        if (index >= 0)
            record[tarqaMultiCategory] = (uint8_t) index;
    }

    notifyListeners();
    return 0;
}

juce::String MultiTarqaDat::getPatchName (int slot)
{
    const bool morda = g_isMordaLine;
    auto* record = usedRecord (slot, morda);

    if (record == nullptr)
        return {};

    return morda ? readText (record + mordaName, mordaFieldBytes)
                 : readText (record + tarqaMultiName, tarqaNameChars);
}

std::string MultiTarqaDat::getPatchCategory (int slot)
{
    const bool morda = g_isMordaLine;
    auto* record = usedRecord (slot, morda);

    if (record == nullptr)
        return {};

    if (morda)
        return readText (record + mordaCategory, mordaFieldBytes).toStdString();

    const int index = record[tarqaMultiCategory];
    return index < g_tarqaMultiCategories.size() ? g_tarqaMultiCategories[index].toStdString() : std::string();
}

uint16_t MultiTarqaDat::getPatchColour (int slot)
{
    const bool morda = g_isMordaLine;
    auto* record = usedRecord (slot, morda);

    if (record == nullptr)
        return 0;

    return record[morda ? mordaColour : tarqaMultiColour];
}

juce::String MultiTarqaDat::getPatchDesigner (int slot)
{
    if (! g_isMordaLine)
        return {};

    auto* record = usedRecord (slot, true);
    return record != nullptr ? readMordaDesigner (record) : juce::String();
}

int MultiTarqaDat::setTarqaMultiData (int slot, const void* data, int length)
{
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
    return readMulti (slot, out, g_isMordaLine);
}

int MultiTarqaDat::setMultiPatch (int slot, const MultiPatchRecord* in)
{
    return writeMulti (slot, in, g_isMordaLine);
}

int MultiTarqaDat::readMulti (int slot, MultiPatchRecord* out, bool morda)
{
    if (! isValidSlot (slot) || out == nullptr)
        return 0;

    if (morda)
    {
        out->upperLength = upperPart.getMordaPatchData (slot, out->mordaUpper);
        out->lowerLength = lowerPart.getMordaPatchData (slot, out->mordaLower);
        out->multiLength = getMordaMultiData (slot, out->mordaMulti);
        upperPart.getPatchExtension (slot, &out->upperExtension);
        lowerPart.getPatchExtension (slot, &out->lowerExtension);
    }
    else
    {
        out->upperLength = upperPart.getTarqaPatchData (slot, out->tarqaUpper);
        out->lowerLength = lowerPart.getTarqaPatchData (slot, out->tarqaLower);
        out->multiLength = getTarqaMultiData (slot, out->tarqaMulti);
    }

    if (out->upperLength > 0 && out->lowerLength > 0 && out->multiLength > 0)
        return out->upperLength + out->lowerLength + out->multiLength;

    return 0;
}

int MultiTarqaDat::writeMulti (int slot, const MultiPatchRecord* in, bool morda)
{
    if (! isValidSlot (slot) || in == nullptr)
        return 0;

    const auto partCapacity = morda ? SlotSize::mordaPatch : SlotSize::tarqaPatch;
    const auto multiCapacity = morda ? SlotSize::mordaMulti : SlotSize::tarqaMulti;

    // A record that cannot be stored whole is refused whole, not half written.
    if (in->upperLength > partCapacity || in->lowerLength > partCapacity || in->multiLength > multiCapacity)
        return 0;

    if (morda)
    {
        upperPart.setMordaPatchData (slot, in->mordaUpper, in->upperLength);
        lowerPart.setMordaPatchData (slot, in->mordaLower, in->lowerLength);
        setMordaMultiData (slot, in->mordaMulti, in->multiLength);
        upperPart.setPatchExtension (slot, &in->upperExtension);
        lowerPart.setPatchExtension (slot, &in->lowerExtension);
    }
    else
    {
        upperPart.setTarqaPatchData (slot, in->tarqaUpper, in->upperLength);
        lowerPart.setTarqaPatchData (slot, in->tarqaLower, in->lowerLength);
        setTarqaMultiData (slot, in->tarqaMulti, in->multiLength);
    }

    if (in->upperLength > 0 && in->lowerLength > 0 && in->multiLength > 0)
        return in->upperLength + in->lowerLength + in->multiLength;

    return 0;
}

void MultiTarqaDat::insertPatches (int target, juce::SparseSet<int> selection)
{
    SlotMoves::InsertPlan plan;

    if (! SlotMoves::planInsertOrReport (target, selection, plan))
        return;

    const bool morda = g_isMordaLine;

    // Every multi moves piece by piece (record, upper, lower; an absent piece
    // leaves its new slot empty), so an incomplete multi is neither lost nor
    // left behind as a stale copy.
    std::vector<MultiPatchRecord> moved (plan.sources.size());

    for (size_t k = 0; k < moved.size(); ++k)
        readMulti (plan.sources[k], &moved[k], morda);

    for (size_t k = 0; k < moved.size(); ++k)
        writeMulti (plan.spanStart + (int) k, &moved[k], morda);

    notifyListeners();
}

void MultiTarqaDat::swapPatches (int target, juce::SparseSet<int> selection)
{
    const auto exchanges = SlotMoves::planSwap (target, selection);

    if (exchanges.empty())
        return;

    const bool morda = g_isMordaLine;
    std::vector<MultiPatchRecord> pair (2);

    for (auto [selected, other] : exchanges)
    {
        readMulti (selected, &pair[0], morda);
        readMulti (other, &pair[1], morda);
        writeMulti (selected, &pair[1], morda);
        writeMulti (other, &pair[0], morda);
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
    if (names.size() != 3 || ! writeMultiName (slot, names[0], g_isMordaLine))
        return -1;

    upperPart.setPatchName (slot, names[1]);
    lowerPart.setPatchName (slot, names[2]);
    notifyListeners();
    return 0;
}

void MultiTarqaDat::clear()
{
    std::fill (std::begin (tarqaMultiSlots), std::end (tarqaMultiSlots), TarqaMultiSlot());
    std::fill (std::begin (mordaMultiSlots), std::end (mordaMultiSlots), MordaMultiSlot());
    upperPart.clearSlots();
    lowerPart.clearSlots();
}

bool MultiTarqaDat::isFull()
{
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

    if (g_isMordaLine)
        return mordaMultiSlots[slot].used != 0 && upperPart.mordaSlots[slot].used != 0
                   && lowerPart.mordaSlots[slot].used != 0;

    return tarqaMultiSlots[slot].used != 0 && upperPart.tarqaSlots[slot].used != 0
               && lowerPart.tarqaSlots[slot].used != 0;
}

void MultiTarqaDat::copyMulti (MultiTarqaDat& bank, int from, int to)
{
    if (! bank.isComplete (from) || ! isValidSlot (to))
        return;

    auto record = std::make_unique<MultiPatchRecord>();
    bank.getMultiPatch (from, record.get());
    bank.setMultiPatch (to, record.get());
}

void MultiTarqaDat::setMultiPatches (std::vector<MultiPatchRecord> records, int first)
{
    for (size_t i = 0; i < records.size(); ++i)
        setMultiPatch (first + (int) i, &records[i]);
}

std::vector<MultiPatchRecord> MultiTarqaDat::getMultiPatches (juce::SparseSet<int> selection)
{
    std::vector<MultiPatchRecord> records;

    for (int i = 0; i < selection.size(); ++i)
    {
        const auto slot = selection[i];

        if (isComplete (slot))
        {
            records.emplace_back();
            getMultiPatch (slot, &records.back());
        }
    }

    return records;
}
