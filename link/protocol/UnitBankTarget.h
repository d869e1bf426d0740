#pragma once

#include <juce_core/juce_core.h>

class BankDatBase;

/** What a reply does to an instrument-side bank once the unit has confirmed
    a request: the one way the request messages change such a bank. Each
    operation acts only when the bank number given is one the bank shows.

    Called on the message thread. */
class UnitBankTarget
{
public:
    virtual ~UnitBankTarget() = default;

    /** Names of one patch list (bank as requested, multi records without bit 7). */
    virtual void setPatchNames (int bank, const juce::StringArray& names) = 0;
    virtual void updatePatchName (int bank, int slot, const juce::String& name) = 0;

    /** A patch the unit has stored: the bytes of the line's form. */
    virtual void storeMordaPatchData (int bank, int slot, const void* data, int length) = 0;
    virtual void storeTarqaPatchData (int bank, int slot, const void* data, int length) = 0;

    /** A multi record the unit has stored. */
    virtual void storeMordaMultiData (int slot, const void* data, int length) = 0;
    virtual void storeTarqaMultiData (int slot, const void* data, int length) = 0;

    /** The i-th selected slot of source (null when it is gone) went to slot target + i. */
    virtual void applyCopiedNames (BankDatBase* source, int bank, int target, int sourceBank,
                                   const juce::SparseSet<int>& selection) = 0;

    /** The selected slots moved as one block before the slot at target. */
    virtual void applyInsertedNames (int bank, int target, const juce::SparseSet<int>& selection) = 0;

    /** The i-th selected slot and slot target + i exchanged, in order. */
    virtual void applySwappedNames (int bank, int target, const juce::SparseSet<int>& selection) = 0;
};
