#include "link/unit/UnitBank.h"

#include "link/unit/UnitBankRegistry.h"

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

std::vector<int> UnitBank::slotsOf (const juce::SparseSet<int>& selection)
{
    std::vector<int> slots;
    for (int i = 0; i < selection.size(); ++i)
        slots.push_back (selection[i]);
    return slots;
}
