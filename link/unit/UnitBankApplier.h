#pragma once

#include "link/unit/InstrumentBankApplier.h"

/** Hands what the unit confirmed to the instrument-side banks (TarqaBank,
    MultiTarqaBank). A bank that no longer exists (its pane let go of it while
    the answer was on its way) gets nothing, and a copy's source that no longer
    exists gives no names.

    Install the one instance with MsgProc::setInstrumentBankApplier.
    Called on the message thread. */
class UnitBankApplier final : public InstrumentBankApplier
{
public:
    static UnitBankApplier& getInstance();

    void setPatchNames (TarqaBank& target, int bank, const juce::StringArray& names) override;
    void setPatchNames (MultiTarqaBank& target, int bank, const juce::StringArray& names) override;

    void updatePatchName (TarqaBank& target, int bank, int slot, const juce::String& name) override;
    void updatePatchName (MultiTarqaBank& target, int bank, int slot, const juce::String& name) override;

    void storeMordaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length) override;
    void storeTarqaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length) override;

    void setMordaMultiData (MultiTarqaBank& target, int slot, const void* data, int length) override;
    void setTarqaMultiData (MultiTarqaBank& target, int slot, const void* data, int length) override;

    void applyCopiedNames (TarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                           int sourceBank, const juce::SparseSet<int>& selection) override;
    void applyCopiedNames (MultiTarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                           int sourceBank, const juce::SparseSet<int>& selection) override;

    void applyInsertedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) override;
    void applyInsertedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) override;

    void applySwappedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) override;
    void applySwappedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) override;
};
