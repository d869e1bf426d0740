/*
 * The shared base of the unit banks. It registers a bank while the bank exists and turns a rename
 * into a posted request. It gives empty defaults for edits that a bank kind lacks. Confirmed
 * inserts and swaps are applied to every name field the derived class exposes through
 * nameFieldCount, readNameField and writeNameField.
 */
#include "link/unit/UnitBank.h"

#include "link/protocol/UnitNameFields.h"
#include "link/unit/UnitBankRegistry.h"
#include "banks/state/LinePolicy.h"
#include "banks/model/SlotMoves.h"

UnitBank::UnitBank()
{
    UnitBankRegistry::add (*this);
}

UnitBank::~UnitBank()
{
    UnitBankRegistry::remove (*this);
}

int UnitBank::setPatchName (int slot, juce::String name)
{
    // An invalid slot posts nothing and reports -1.
    if (! isSlot (slot))
        return -1;

    postRename (slot, std::move (name));
    return 0;
}

void UnitBank::writePatches (int, const juce::SparseSet<int>&, BankDatBase&, int, bool) {}
void UnitBank::pastePatches (int, const juce::SparseSet<int>&, BankDatBase&, int, int, bool) {}
void UnitBank::writeMultiPatches (int, const juce::SparseSet<int>&, MultiTarqaDat&, int, bool) {}
void UnitBank::pasteMultiPatches (int, const juce::SparseSet<int>&, MultiTarqaDat&, int, int, bool) {}
void UnitBank::requestMultiPatchLists (int) {}
void UnitBank::renameMultiPatchParts (int, int, const juce::StringArray&) {}

void UnitBank::storeMordaMultiData (int slot, const void* data, int length)
{
    setMordaMultiData (slot, data, length);
}

void UnitBank::storeTarqaMultiData (int slot, const void* data, int length)
{
    setTarqaMultiData (slot, data, length);
}

void UnitBank::applyInsertedNames (int bank, int target, const juce::SparseSet<int>& selection)
{
    if (bank != bankNumber)
        return;

    // The plan the unit follows.
    SlotMoves::InsertPlan plan;
    // Only a plan that moves slots changes names; every other result still sends the notice below.
    if (SlotMoves::planInsert (target, selection, plan) == SlotMoves::InsertCheck::move)
    {
        for (int field = 0; field < nameFieldCount(); ++field)
        {
            // Every source name is read before any is written, since the moved span can overlap
            // its sources.
            juce::StringArray before;
            for (auto from : plan.sources)
                before.add (readNameField (from, field));

            for (int k = 0; k < before.size(); ++k)
                writeNameField (plan.spanStart + k, field, before[k]);
        }
    }

    notifyListeners();
}

void UnitBank::applySwappedNames (int bank, int target, const juce::SparseSet<int>& selection)
{
    if (bank != bankNumber)
        return;

    // Pairs the i-th selected slot with target + i: selection {3, 4} with target 10 swaps 3 with
    // 10 and 4 with 11.
    const auto slots = slotsOf (selection);

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto a = slots[i];
        const auto b = target + (int) i;

        // A pair with either slot outside 0..127 is skipped, and the other pairs still swap.
        if (! isSlot (a) || ! isSlot (b))
            continue;

        for (int field = 0; field < nameFieldCount(); ++field)
        {
            const auto nameA = readNameField (a, field);
            writeNameField (a, field, readNameField (b, field));
            writeNameField (b, field, nameA);
        }
    }

    notifyListeners();
}

std::vector<int> UnitBank::slotsOf (const juce::SparseSet<int>& selection)
{
    std::vector<int> slots;
    for (int i = 0; i < selection.size(); ++i)
        slots.push_back (selection[i]);
    return slots;
}

std::string UnitBank::categoryOf (const uint8_t* mordaRecord, const uint8_t* tarqaRecord, int tarqaCategoryByte,
                                  const juce::StringArray& tarqaCategories)
{
    // The unit's own text, as it is: no list spelling is imposed here.
    if (LinePolicy::current().categoriesAreTexts())
        return UnitNameFields::read (mordaRecord, UnitNameFields::mordaCategory()).toStdString();

    // The byte is an index into tarqaCategories; an index out of range gives an empty string.
    const auto index = (int) tarqaRecord[tarqaCategoryByte];
    return juce::isPositiveAndBelow (index, tarqaCategories.size()) ? tarqaCategories[index].toStdString() : std::string();
}
