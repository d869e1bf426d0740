#pragma once

#include <juce_core/juce_core.h>

class BankDatBase;
class TarqaBank;
class MultiTarqaBank;

/** Applies what the unit has confirmed to the bank objects that stand for its
    banks in the browser panes. The dispatcher calls it when a reply finishes a
    request that names such an object; the operations are those the
    instrument-side banks add to the bank model, and each acts only when the
    bank number given is the object's own. The main editor installs the one
    that forwards to the real banks.

    Called on the message thread. */
class InstrumentBankApplier
{
public:
    virtual ~InstrumentBankApplier() = default;

    /** Names of one patch list (bank as requested, multi records without bit 7). */
    virtual void setPatchNames (TarqaBank& target, int bank, const juce::StringArray& names) = 0;
    virtual void setPatchNames (MultiTarqaBank& target, int bank, const juce::StringArray& names) = 0;

    virtual void updatePatchName (TarqaBank& target, int bank, int slot, const juce::String& name) = 0;
    virtual void updatePatchName (MultiTarqaBank& target, int bank, int slot, const juce::String& name) = 0;

    /** A patch the unit has stored: the bytes of the line's form. */
    virtual void storeMordaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length) = 0;
    virtual void storeTarqaPatchData (TarqaBank& target, int bank, int slot, const void* data, int length) = 0;

    /** A multi record the unit has stored. */
    virtual void setMordaMultiData (MultiTarqaBank& target, int slot, const void* data, int length) = 0;
    virtual void setTarqaMultiData (MultiTarqaBank& target, int slot, const void* data, int length) = 0;

    virtual void applyCopiedNames (TarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                                   int sourceBank, const juce::SparseSet<int>& selection) = 0;
    virtual void applyCopiedNames (MultiTarqaBank& target, BankDatBase* source, int bank, int targetSlot,
                                   int sourceBank, const juce::SparseSet<int>& selection) = 0;

    virtual void applyInsertedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) = 0;
    virtual void applyInsertedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) = 0;

    virtual void applySwappedNames (TarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) = 0;
    virtual void applySwappedNames (MultiTarqaBank& target, int bank, int slot, const juce::SparseSet<int>& selection) = 0;
};
