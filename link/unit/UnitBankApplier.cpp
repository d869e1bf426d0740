/*
 * Forwards each confirmed unit result to a TarqaBank or MultiTarqaBank only while the registry
 * still lists that bank object. Every method has the same shape: it checks the target through the
 * registry, and it skips the call when the bank is gone. The two copy methods also check the
 * copy's source. When the source is no longer listed they pass null in its place, so the target
 * still gets the copy but has no source bank to read names from.
 */
#include "link/unit/UnitBankApplier.h"

#include "link/unit/MultiTarqaBank.h"
#include "link/unit/TarqaBank.h"
#include "link/unit/UnitBankRegistry.h"

namespace
{
// Looks the bank up in the registry by its BankDatBase address, which is the same address the
// registry lists it under.
bool exists (const BankDatBase& bank)
{
    return UnitBankRegistry::contains (&bank);
}

// A copy inside the unit always reads from an instrument-side bank.
BankDatBase* existingSource (BankDatBase* source)
{
    // An unlisted source turns into null rather than being dropped, so a copy whose source pane
    // has gone still reaches its target.
    return UnitBankRegistry::contains (source) ? source : nullptr;
}
}

UnitBankApplier& UnitBankApplier::getInstance()
{
    // A function-local static, so the one instance is built on first use.
    static UnitBankApplier applier;
    return applier;
}

void UnitBankApplier::setPatchNames (TarqaBank& target, int bank, const juce::StringArray& names)
{
    // A name list that arrives for a bank the pane has already let go of is dropped here without
    // being applied.
    if (exists (target))
        target.setPatchNames (bank, names);
}

void UnitBankApplier::setPatchNames (MultiTarqaBank& target, int bank, const juce::StringArray& names)
{
    if (exists (target))
        target.setPatchNames (bank, names);
}

void UnitBankApplier::updatePatchName (TarqaBank& target, int bank, int slot, const juce::String& name)
{
    if (exists (target))
        target.updatePatchName (bank, slot, name);
}

void UnitBankApplier::updatePatchName (MultiTarqaBank& target, int bank, int slot, const juce::String& name)
{
    if (exists (target))
        target.updatePatchName (bank, slot, name);
}

void UnitBankApplier::storeMordaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length)
{
    if (exists (target))
        target.storeMordaPatchData (bank, slot, data, length);
}

void UnitBankApplier::storeTarqaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length)
{
    if (exists (target))
        target.storeTarqaPatchData (bank, slot, data, length);
}

void UnitBankApplier::setMordaMultiData (MultiTarqaBank& target, int slot, const void* data, int length)
{
    if (exists (target))
        target.setMordaMultiData (slot, data, length);
}

void UnitBankApplier::setTarqaMultiData (MultiTarqaBank& target, int slot, const void* data, int length)
{
    if (exists (target))
        target.setTarqaMultiData (slot, data, length);
}

void UnitBankApplier::applyCopiedNames (TarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                                        int sourceBank, const juce::SparseSet<int>& selection)
{
    // The target is checked first; the source is only checked and replaced by null when the target
    // still exists.
    if (exists (target))
        target.applyCopiedNames (existingSource (source), bank, targetSlot, sourceBank, selection);
}

void UnitBankApplier::applyCopiedNames (MultiTarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                                        int sourceBank, const juce::SparseSet<int>& selection)
{
    if (exists (target))
        target.applyCopiedNames (existingSource (source), bank, targetSlot, sourceBank, selection);
}

void UnitBankApplier::applyInsertedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection)
{
    if (exists (target))
        target.applyInsertedNames (bank, slot, selection);
}

void UnitBankApplier::applyInsertedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection)
{
    if (exists (target))
        target.applyInsertedNames (bank, slot, selection);
}

void UnitBankApplier::applySwappedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection)
{
    if (exists (target))
        target.applySwappedNames (bank, slot, selection);
}

void UnitBankApplier::applySwappedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection)
{
    if (exists (target))
        target.applySwappedNames (bank, slot, selection);
}
