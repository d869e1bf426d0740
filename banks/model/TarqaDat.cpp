#include "banks/model/TarqaDat.h"
#include "banks/model/ConstantTables.h"
#include "banks/model/PatchFields.h"
#include "banks/state/SharedState.h"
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

void TarqaDat::setPatchColour (std::set<int> slots, int colour)
{
    const bool morda = g_isMordaLine;

    for (auto slot : slots)
    {
        if (! isValidSlot (slot))
            continue;

        if (morda)
        {
            if (mordaSlots[slot].used != 0)
                mordaSlots[slot].data[mordaColour] = (uint8_t) colour;
        }
        else if (tarqaSlots[slot].used != 0)
        {
            tarqaSlots[slot].data[tarqaColour] = (uint8_t) (colour & 0xff);
            tarqaSlots[slot].data[tarqaColour + 1] = (uint8_t) ((colour >> 8) & 0xff);
        }
    }

    notifyListeners();
}

int TarqaDat::setPatchName (int slot, juce::String name)
{
    if (! isValidSlot (slot))
        return -1;

    if (g_isMordaLine)
    {
        if (mordaSlots[slot].used == 0)
            return -1;

        clearAndWriteText (mordaSlots[slot].data + mordaName, mordaFieldBytes, name);
    }
    else
    {
        if (tarqaSlots[slot].used == 0)
            return -1;

        writeText (tarqaSlots[slot].data + tarqaName, name, tarqaNameChars);
    }

    notifyListeners();
    return 0;
}

int TarqaDat::setPatchDesigner (int slot, juce::String designer)
{
    // Only Mordatrone patches carry a designer.
    if (! isValidSlot (slot) || ! g_isMordaLine || mordaSlots[slot].used == 0)
        return -1;

    clearAndWriteText (mordaSlots[slot].data + mordaDesigner, mordaFieldBytes, designer);
    notifyListeners();
    return 0;
}

int TarqaDat::setPatchCategory (int slot, std::string category)
{
    if (! isValidSlot (slot))
        return -1;

    if (g_isMordaLine)
    {
        if (mordaSlots[slot].used == 0)
            return -1;

        clearAndWriteText (mordaSlots[slot].data + mordaCategory, mordaFieldBytes, juce::String (category));
    }
    else
    {
        if (tarqaSlots[slot].used == 0)
            return -1;

        // A text outside the list leaves the stored index as it was.
        const auto index = g_tarqaSingleCategories.indexOf (juce::String (category), false);

        if (index >= 0)
            tarqaSlots[slot].data[tarqaCategory] = (uint8_t) index;
    }

    notifyListeners();
    return 0;
}

juce::String TarqaDat::getPatchName (int slot)
{
    if (! isValidSlot (slot))
        return {};

    if (g_isMordaLine)
        return mordaSlots[slot].used != 0 ? readText (mordaSlots[slot].data + mordaName, mordaFieldBytes) : juce::String();

    return tarqaSlots[slot].used != 0 ? readText (tarqaSlots[slot].data + tarqaName, tarqaNameChars) : juce::String();
}

std::string TarqaDat::getPatchCategory (int slot)
{
    if (! isValidSlot (slot))
        return {};

    if (g_isMordaLine)
    {
        if (mordaSlots[slot].used == 0)
            return {};

        // The instrument stores the text as typed; show the list's spelling when it is one of them.
        const auto stored = readText (mordaSlots[slot].data + mordaCategory, mordaFieldBytes);

        for (auto& entry : g_mordaCategories)
            if (entry.equalsIgnoreCase (stored))
                return entry.toStdString();

        return stored.toStdString();
    }

    if (tarqaSlots[slot].used == 0)
        return {};

    const int index = tarqaSlots[slot].data[tarqaCategory];
    return index < g_tarqaSingleCategories.size() ? g_tarqaSingleCategories[index].toStdString() : std::string();
}

uint16_t TarqaDat::getPatchColour (int slot)
{
    if (! isValidSlot (slot))
        return 0;

    if (g_isMordaLine)
        return mordaSlots[slot].used != 0 ? mordaSlots[slot].data[mordaColour] : 0;

    if (tarqaSlots[slot].used == 0)
        return 0;

    return (uint16_t) (tarqaSlots[slot].data[tarqaColour] | (tarqaSlots[slot].data[tarqaColour + 1] << 8));
}

juce::String TarqaDat::getPatchDesigner (int slot)
{
    if (! isValidSlot (slot) || ! g_isMordaLine || mordaSlots[slot].used == 0)
        return {};

    return readMordaDesigner (mordaSlots[slot].data);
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
    copySlot (source, from, to, g_isMordaLine);
}

void TarqaDat::copySlot (TarqaDat& source, int from, int to, bool morda)
{
    if (! isValidSlot (from) || ! isValidSlot (to) || (&source == this && from == to))
        return;

    if (morda)
    {
        auto& slot = source.mordaSlots[from];
        setMordaPatchData (to, slot.data, readFromSlot (slot, nullptr));
        setPatchExtension (to, &source.extensions[from]);
    }
    else
    {
        auto& slot = source.tarqaSlots[from];
        setTarqaPatchData (to, slot.data, readFromSlot (slot, nullptr));
    }
}

void TarqaDat::insertPatches (int target, juce::SparseSet<int> selection)
{
    SlotMoves::InsertPlan plan;

    if (! SlotMoves::planInsertOrReport (target, selection, plan))
        return;

    const bool morda = g_isMordaLine;
    const auto spanLength = (int) plan.sources.size();

    // Every slot of the span is read before any is written, so nothing is overwritten early.
    auto moved = std::make_unique<TarqaDat>();

    for (int k = 0; k < spanLength; ++k)
        moved->copySlot (*this, plan.sources[(size_t) k], k, morda);

    for (int k = 0; k < spanLength; ++k)
        copySlot (*moved, k, plan.spanStart + k, morda);

    notifyListeners();
}

void TarqaDat::swapPatches (int target, juce::SparseSet<int> selection)
{
    const auto exchanges = SlotMoves::planSwap (target, selection);

    if (exchanges.empty())
        return;

    const bool morda = g_isMordaLine;
    auto pair = std::make_unique<TarqaDat>();

    // One after the other: where the ranges overlap, a later exchange sees what an earlier one left.
    for (auto [selected, other] : exchanges)
    {
        pair->copySlot (*this, selected, 0, morda);
        pair->copySlot (*this, other, 1, morda);
        copySlot (*pair, 1, selected, morda);
        copySlot (*pair, 0, other, morda);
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
    const bool morda = g_isMordaLine;
    int count = 0;

    for (int slot = 0; slot < SlotSize::slotsPerBank; ++slot)
        if ((morda ? mordaSlots[slot].used : tarqaSlots[slot].used) != 0)
            ++count;

    return count;
}

void TarqaDat::clearSlots()
{
    std::fill (std::begin (tarqaSlots), std::end (tarqaSlots), TarqaPatchSlot());
    std::fill (std::begin (mordaSlots), std::end (mordaSlots), MordaPatchSlot());

    for (auto& extension : extensions)
        extension = PatchExtension();
}
